#pragma once

// Whether the program may put its own windows where it wants on the screen. Wayland gives a
// client no say: its compositor places a box over the window it belongs to (the box's
// transient parent), so there a box keeps the place the compositor gives it.

namespace harvix {

bool CanPlaceWindows();

} // namespace harvix
