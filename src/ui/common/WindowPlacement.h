#pragma once

// Whether the program may put its own windows where it wants on the screen. Wayland gives a
// client no say: its compositor places a box over the window it belongs to (the box's
// transient parent), so there a box keeps the place the compositor gives it.

class QWidget;

namespace harvix {

bool CanPlaceWindows();

// Puts `box` over the middle of `main`, frame and all (a box not shown yet will get a frame
// like the main window's); where the program may not place windows, the compositor does.
void CenterOver(QWidget& box, const QWidget& main);

} // namespace harvix
