#pragma once

#include <QIcon>

namespace harvix {

// Handles --help and --version without a display, then creates the application and the main
// window and runs the event loop. Returns the exit status.
int RunApp(int argc, char** argv);

// Names the application and gives it its icon, as the program starts it.
void ConfigureApplication();

// The window's texts in the user's language (German, Japanese), with Qt's own texts (standard
// buttons and dialogs) in the same; in English, or a language without a translation, the texts
// stay as written. Called once the application exists, before any window is made.
void InstallTranslations();

// The program's icon: the icon theme's, else the one built in.
QIcon AppIcon();

} // namespace harvix
