#pragma once

#include <string>
#include <string_view>

namespace harvix {

// `Cannot open file "/path/x.log". No such file or directory`: what failed, the file, the reason.
std::string FileErrorMessage(const std::string& what, const std::string& path, int errorNumber);
// The same with a reason of the program's own: `Cannot read file "x.gz". Compressed data is
// damaged`.
std::string FileErrorMessage(const std::string& what, const std::string& path,
                             const std::string& reason);

// The file and the reason of a message made by FileErrorMessage, for tools that report in the
// Unix form "FILE: reason". False, with nothing changed, for any other text.
bool SplitFileErrorMessage(std::string_view message, std::string& path, std::string& reason);

} // namespace harvix
