#include "ui/window/FrameRestorer.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace harvix {
namespace {

// A window manager frames a window within moments of its showing, or not at all.
constexpr int kSettleMs = 2000;

} // namespace

void FrameRestorer::Restore(const QRect& frame)
{
    m_frame = frame;
    Apply();
}

void FrameRestorer::Apply()
{
    // The frame's size and position are what is saved: the inside gets what the frame leaves.
    m_appliedMargins = m_window->frameGeometry().size() - m_window->size();
    QSize inside = m_frame.size() - m_appliedMargins;
    // At a fractional scale the inside and each side of the frame are rounded to the screen's
    // pixels apart, which can add a pixel: a frame that reaches the screen's edge gives up one
    // so that it stays on the screen.
    const qreal ratio = m_window->devicePixelRatioF();
    if (ratio != std::floor(ratio) && m_window->screen() != nullptr) {
        const QRect screen = m_window->screen()->availableGeometry();
        if (m_frame.right() >= screen.right())
            inside.rwidth() -= 1;
        if (m_frame.bottom() >= screen.bottom())
            inside.rheight() -= 1;
    }
    m_window->resize(std::max(1, inside.width()), std::max(1, inside.height()));
    m_window->move(m_frame.topLeft());
}

void FrameRestorer::Follow(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (!m_shown) {
            m_shown = true;
            m_settling = true;
            Apply();
            QTimer::singleShot(kSettleMs, m_window, [this] { m_settling = false; });
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        // Until the user acts, a frame that arrives (or changes) after the window was shown is
        // taken out of the restored size, so the outside is what was saved.
        if (m_settling && m_window->frameGeometry().size() - m_window->size() != m_appliedMargins)
            Apply();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::NonClientAreaMouseButtonPress:
        m_settling = false;
        break;
    default:
        break;
    }
}

} // namespace harvix
