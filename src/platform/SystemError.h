#pragma once

#include <string>

namespace harvix {

// `Cannot open file "/path/x.log". No such file or directory`: what failed, the file, the reason.
std::string FileErrorMessage(const std::string& what, const std::string& path, int errorNumber);

} // namespace harvix
