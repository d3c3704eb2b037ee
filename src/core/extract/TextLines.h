#pragma once

// The reading rule for text files: a line ends at CR, LF or CR LF (one end, not two), the last
// line needs no end, and a NUL byte ends the text.

#include <string_view>
#include <vector>

namespace harvix {

// The text up to (not including) its first NUL byte.
std::string_view TextBeforeNul(std::string_view bytes);

// Splits `bytes` into lines by the reading rule; the views point into `bytes`.
std::vector<std::string_view> SplitLines(std::string_view bytes);

} // namespace harvix
