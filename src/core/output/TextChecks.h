#pragma once

// Checks on names and addresses before they go into a file format that has rules for them.

#include <string>
#include <string_view>

namespace harvix {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points beyond
// U+10FFFF).
bool IsValidUtf8(std::string_view text);

// True when `text` holds a byte below 0x20 (line breaks, tab, NUL ...) or DEL.
bool HasControlCharacter(std::string_view text);

// `url` with each byte of 0x80 and above written %XX (upper-case hex), as a browser sends an
// address and as desktop links hold one.
std::string PercentEncodeNonAscii(std::string_view url);

} // namespace harvix
