#pragma once

// The window's command line, judged before the toolkit starts, so that a wrong option or
// --help needs no display. Qt's own options (-platform NAME, -style=NAME, ...) are passed
// over here and left to QApplication; the rest is parsed the GNU way (-hV, --version).

#include "core/platform/ProgramInfo.h"

#include <string>
#include <vector>

namespace harvix {

struct AppCommandLine
{
    CommandAction action = CommandAction::Run;
    std::vector<std::string> files;
};

AppCommandLine ParseAppCommandLine(int argc, char** argv);

// The text --help prints.
const char* AppUsageText();

} // namespace harvix
