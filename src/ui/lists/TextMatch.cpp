#include "ui/lists/TextMatch.h"

#include <algorithm>
#include <atomic>
#include <cstring>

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
        static std::atomic<std::uint64_t> serial{0};
        match.m_isRegex = true;
        match.m_regexSerial = ++serial;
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
    const char first = plain->needle.empty() ? '\0' : plain->needle[0];
    plain->upperFirst = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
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
        return ThreadRegex().match(text).hasMatch();
    return text.contains(m_text, Qt::CaseInsensitive);
}

const QRegularExpression& TextMatch::ThreadRegex() const
{
    // Copies of an expression share its compiled form, and matching it takes a lock: a list
    // tested on two threads would wait on it. Each thread compiles an expression of its own.
    struct Local
    {
        std::uint64_t serial = 0;
        QRegularExpression regex;
    };
    static thread_local Local local;
    if (local.serial != m_regexSerial) {
        local.regex = QRegularExpression(m_regex.pattern(), m_regex.patternOptions());
        local.regex.optimize();
        local.serial = m_regexSerial;
    }
    return local.regex;
}

bool TextMatch::PlainMatches(std::string_view bytes) const
{
    const std::string& needle = m_plain->needle;
    const std::size_t length = needle.size();
    if (length == 0)
        return true;
    if (bytes.size() < length)
        return false;
    // Places where the needle's first byte is, in either case, are found by memchr, many bytes
    // a step; each case is looked up again only once passed, so no byte is scanned twice.
    const char* const last = bytes.data() + (bytes.size() - length); // the last possible start
    const auto find = [last](const char* from, char c) -> const char* {
        return from <= last ? static_cast<const char*>(
                                  std::memchr(from, c, static_cast<std::size_t>(last - from) + 1))
                            : nullptr;
    };
    const char lower = needle[0];
    const char upper = m_plain->upperFirst;
    const char* nextLower = find(bytes.data(), lower);
    const char* nextUpper = upper != lower ? find(bytes.data(), upper) : nullptr;
    while (nextLower != nullptr || nextUpper != nullptr) {
        const bool lowerFirst =
            nextUpper == nullptr || (nextLower != nullptr && nextLower < nextUpper);
        const char* at = lowerFirst ? nextLower : nextUpper;
        std::size_t i = 1;
        while (i < length && Fold(at[i]) == static_cast<std::uint8_t>(needle[i]))
            ++i;
        if (i == length)
            return true;
        if (lowerFirst)
            nextLower = find(at + 1, lower);
        else
            nextUpper = find(at + 1, upper);
    }
    return false;
}

} // namespace harvix
