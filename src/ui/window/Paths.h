#pragma once

#include <QString>

namespace harvix {

// The executable's folder with its trailing "/".
QString ProgramFolder();

// help.html beside the executable, else the installed copy in the data folder.
QString HelpPagePath();

} // namespace harvix
