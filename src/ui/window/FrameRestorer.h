#pragma once

// Puts a window's frame (title bar and borders included) where and how big it was saved. The
// frame's decorations are known only once the window manager has framed the shown window, so
// the inside is sized again when they arrive, until the user first acts or the window manager
// has had its moments.

#include <QRect>
#include <QSize>

class QEvent;
class QWidget;

namespace harvix {

class FrameRestorer
{
public:
    explicit FrameRestorer(QWidget* window) : m_window(window) {}

    // The frame to restore; applied at once and again when the window is first shown.
    void Restore(const QRect& frame);
    // To be called with each event after the window has handled it.
    void Follow(const QEvent* event);

private:
    void Apply();

    QWidget* m_window;
    QRect m_frame;
    QSize m_appliedMargins;  // the frame's margins when the restored size was applied
    bool m_shown = false;    // shown once
    bool m_settling = false; // the window manager may still be framing the window
};

} // namespace harvix
