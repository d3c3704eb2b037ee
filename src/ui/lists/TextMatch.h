#pragma once

// What a list filter looks for in an item's texts: a piece of text, ignoring case, or a regular
// expression. Tested against the bytes of a million items per keystroke, so plain text is
// searched in the bytes themselves, without converting them, and so is a regular expression
// wherever the bytes are ASCII (the same engine as QRegularExpression, for 8-bit text: the same
// answers there, with no conversion and no match object per item).

#include <QRegularExpression>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace harvix {

class TextMatch
{
public:
    // The test for `text`, or nothing when `regex` is set and `text` is not a valid regular
    // expression. Both ignore case.
    static std::optional<TextMatch> Make(const QString& text, bool regex);

    bool Matches(std::string_view bytes) const;
    // Whether every text matches.
    bool Everything() const;

private:
    struct Plain
    {
        std::string needle; // ASCII, lower case
    };

    TextMatch() = default;
    bool PlainMatches(std::string_view bytes) const;

    // Shared: an item filter is copied, its test is not.
    std::shared_ptr<const Plain> m_plain;
    QString m_text; // non-ASCII text, compared after conversion
    // This thread's own copy of m_regex.
    const QRegularExpression& ThreadRegex() const;
    struct Compiled; // m_regex for ASCII bytes
    std::shared_ptr<const Compiled> m_compiled;

    QRegularExpression m_regex;
    std::uint64_t m_regexSerial = 0; // tells the thread's copy whose it is
    bool m_isRegex = false;
};

} // namespace harvix
