#pragma once

// harvix-cli's messages on standard error, in the Unix form "harvix-cli: FILE: reason".

#include "core/platform/Error.h"

#include <string>
#include <string_view>

namespace harvix {

// A file name as a message shows it: unchanged, unless it holds a control byte that could fake
// a second message or move the cursor; then quoted for the shell as GNU tools quote it, so that
// 'a'$'\n''b' both shows the name and, pasted into a shell, names the file.
std::string QuoteName(std::string_view name);

// "harvix-cli: FILE: reason"; the file "-" is named "(standard input)", except for an output
// target (`output`), where "-" is just a file of that name.
void ReportFile(std::string_view file, std::string_view reason, bool output = false);

// "harvix-cli: FILE: reason" for a failure of the core (`output` as for ReportFile).
void ReportError(const Error& error, bool output = false);

} // namespace harvix
