#include "ui/common/WindowPlacement.h"

#include <QGuiApplication>

namespace harvix {

bool CanPlaceWindows()
{
    // "wayland", "wayland-egl", "wayland-xcomposite-glx" ...
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace harvix
