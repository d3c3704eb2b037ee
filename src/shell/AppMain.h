#pragma once

namespace harvix {

// Creates the application and the main window and runs the event loop.
int RunApp(int argc, char** argv);

} // namespace harvix
