#pragma once

// Access to HX.ini. Every call opens the file by path, reads it whole and lets it go again, so
// a hand edit or a second running copy is seen at once and nothing goes stale. Values are
// bytes: nothing is decoded, section and key names match without regard to ASCII case.

#include "core/platform/Expected.h"
#include "core/settings/SettingsPath.h"

#include <string>
#include <string_view>

namespace harvix {

class IniSettings
{
public:
    explicit IniSettings(std::string path);

    const std::string& Path() const { return m_path; }

    // The key's value, or `def` when the file, the section or the key is missing or the file
    // cannot be read. Only the first 1023 bytes of a value are seen. A key that occurs more
    // than once in a section gives its first value.
    std::string ReadText(std::string_view section, std::string_view key,
                         std::string_view def) const;

    // The value converted by ParseIniInteger, `def` when it is missing or does not convert.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;

    // Sets the key, creating the file, the section or the key as needed. Only the value's own
    // line changes: an existing key keeps its place, its spelling and the blanks around its
    // value; a new key goes after the last key of the section's first block, a new section at
    // the end of the text; either uses the file's own line breaks. Every other byte of the file
    // stays as it was, lines the reader skips (one that holds a NUL among them) included. A write
    // that changes nothing does not touch the file. The file is replaced atomically, keeping its
    // owner and mode; a read-only one is refused. The error names the settings file and the
    // reason.
    Expected<void> WriteText(std::string_view section, std::string_view key,
                             std::string_view value);

    // Writes the value in decimal.
    Expected<void> WriteInteger(std::string_view section, std::string_view key, int value);

private:
    std::string m_path;
};

// Integer text as the settings file holds it: text longer than two bytes that begins with "0x"
// or "0X" has those two replaced by "$"; then "$" followed by hexadecimal digits is read as a
// 32-bit pattern (so "$FFFFFFFF" is -1, more than 32 bits does not convert), anything else
// must be a decimal number with an optional "+" or "-" that fits in an int. The whole text must
// convert; blanks are not skipped (the file reader has trimmed them already). Else `def`.
int ParseIniInteger(std::string_view text, int def);

} // namespace harvix
