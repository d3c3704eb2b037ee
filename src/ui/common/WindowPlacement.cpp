/*
 * Centers a box over the main window by their outer frames, except on Wayland, where it leaves the
 * box alone.
 */
#include "ui/common/WindowPlacement.h"

#include <QGuiApplication>
#include <QWidget>

namespace harvix {

bool CanPlaceWindows()
{
    // "wayland", "wayland-egl", "wayland-xcomposite-glx" ...
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void CenterOver(QWidget& box, const QWidget& main)
{
    if (!CanPlaceWindows())
        return;
    const QRect frame = main.frameGeometry();
    // A hidden box borrows the main window's borders: an 800x600 window framed as 810x640 adds
    // 10x40.
    const QSize size =
        box.isVisible() ? box.frameGeometry().size() : box.size() + (frame.size() - main.size());
    box.move((frame.width() - size.width()) / 2 + frame.left(),
             (frame.height() - size.height()) / 2 + frame.top());
}

} // namespace harvix
