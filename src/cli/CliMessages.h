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

// "harvix-cli: FILE: reason"; the file "-" is named "(standard input)".
void ReportFile(std::string_view file, std::string_view reason);

// "harvix-cli: FILE: reason" for a failure of the core.
void ReportError(const Error& error);

} // namespace harvix
