#include "ui/window/FrameRestorer.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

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
    m_window->resize(std::max(1, m_frame.width() - m_appliedMargins.width()),
                     std::max(1, m_frame.height() - m_appliedMargins.height()));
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
