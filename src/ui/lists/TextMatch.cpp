#include "ui/lists/TextMatch.h"

#include <algorithm>
#include <limits>

namespace harvix {

namespace {

constexpr std::array<std::uint8_t, 256> kFold = [] {
    std::array<std::uint8_t, 256> fold{};
    for (int c = 0; c < 256; ++c)
        fold[static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return fold;
}();

std::uint8_t Fold(char c)
{
    return kFold[static_cast<unsigned char>(c)];
}

// The bytes as text; ASCII is widened in a reused buffer, which spares an allocation per item.
QStringView AsText(std::string_view bytes, QString& buffer)
{
    buffer.resize(static_cast<qsizetype>(bytes.size()));
    QChar* out = buffer.data();
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            buffer = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
            return buffer;
        }
        *out++ = QLatin1Char(c);
    }
    return buffer;
}

} // namespace

std::optional<TextMatch> TextMatch::Make(const QString& text, bool regex)
{
    TextMatch match;
    if (regex) {
        match.m_isRegex = true;
        match.m_regex = QRegularExpression(text, QRegularExpression::CaseInsensitiveOption);
        if (!match.m_regex.isValid())
            return std::nullopt;
        match.m_regex.optimize();
        return match;
    }
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        match.m_text = text;
        return match;
    }
    auto plain = std::make_shared<Plain>();
    for (const QChar c : text)
        plain->needle += static_cast<char>(Fold(static_cast<char>(c.unicode())));
    // Horspool's skips over folded bytes: a mismatch moves on by up to the needle's length.
    const std::size_t length = plain->needle.size();
    const std::size_t most =
        std::min<std::size_t>(length, std::numeric_limits<std::uint8_t>::max());
    plain->skip.fill(static_cast<std::uint8_t>(most));
    for (std::size_t i = 0; i + 1 < length; ++i)
        plain->skip[Fold(plain->needle[i])] =
            static_cast<std::uint8_t>(std::min(length - 1 - i, most));
    for (int c = 'A'; c <= 'Z'; ++c)
        plain->skip[static_cast<std::size_t>(c)] = plain->skip[Fold(static_cast<char>(c))];
    match.m_plain = std::move(plain);
    return match;
}

bool TextMatch::Everything() const
{
    return m_isRegex ? m_regex.pattern().isEmpty() : m_plain && m_plain->needle.empty();
}

bool TextMatch::Matches(std::string_view bytes) const
{
    if (m_plain)
        return PlainMatches(bytes);
    static thread_local QString buffer;
    const QStringView text = AsText(bytes, buffer);
    if (m_isRegex)
        return m_regex.match(text).hasMatch();
    return text.contains(m_text, Qt::CaseInsensitive);
}

bool TextMatch::PlainMatches(std::string_view bytes) const
{
    const std::string& needle = m_plain->needle;
    const std::size_t length = needle.size();
    if (length == 0)
        return true;
    if (bytes.size() < length)
        return false;
    const char* text = bytes.data();
    const std::size_t last = bytes.size() - length;
    for (std::size_t at = 0; at <= last;) {
        std::size_t j = length - 1;
        while (Fold(text[at + j]) == static_cast<std::uint8_t>(needle[j])) {
            if (j == 0)
                return true;
            --j;
        }
        at += m_plain->skip[static_cast<unsigned char>(text[at + length - 1])];
    }
    return false;
}

} // namespace harvix
