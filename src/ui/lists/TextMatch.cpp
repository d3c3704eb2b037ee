#include "ui/lists/TextMatch.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <pcre2.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

bool IsAscii(std::string_view bytes)
{
    unsigned char any = 0;
    for (const char c : bytes) // without an early exit, vectorised
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// Room for one match's place, one per thread: it serves every expression.
pcre2_match_data* ThreadMatchData()
{
    struct Local
    {
        pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
        ~Local() { pcre2_match_data_free(data); }
    };
    static thread_local Local local;
    return local.data;
}

} // namespace

struct TextMatch::Compiled
{
    pcre2_code* code = nullptr;
    ~Compiled() { pcre2_code_free(code); }
};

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
        // The options QRegularExpression gives its engine for this one.
        const QByteArray pattern = text.toUtf8();
        int error = 0;
        PCRE2_SIZE at = 0;
        auto compiled = std::make_shared<Compiled>();
        compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()),
                                       static_cast<PCRE2_SIZE>(pattern.size()),
                                       PCRE2_UTF | PCRE2_CASELESS, &error, &at, nullptr);
        if (compiled->code != nullptr) {
            pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE); // else it is interpreted
            match.m_compiled = std::move(compiled);
        }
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
    if (m_compiled && IsAscii(bytes)) {
        const int found = pcre2_match(m_compiled->code, reinterpret_cast<PCRE2_SPTR>(bytes.data()),
                                      bytes.size(), 0, 0, ThreadMatchData(), nullptr);
        if (found >= 0 || found == PCRE2_ERROR_NOMATCH)
            return found >= 0;
        // A limit of the engine's (its stack, say): asked again the other way.
    }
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
    const char* const data = bytes.data();
    const std::size_t starts = bytes.size() - length + 1; // places the needle can start at
    const auto follows = [&](const char* at) {
        for (std::size_t i = 1; i < length; ++i) {
            if (Fold(at[i]) != static_cast<std::uint8_t>(needle[i]))
                return false;
        }
        return true;
    };
    std::size_t at = 0;
#if defined(__SSE2__)
    // Sixteen places a step: the needle's first two bytes are compared at each, in either case
    // at once (a letter's case bit set on both sides), so a one-letter word costs one pass
    // and few places are looked at further.
    const std::size_t second = length > 1 ? 1 : 0;
    const auto caseBit = [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? 0x20 : 0); };
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i firstCase = _mm_set1_epi8(caseBit(needle[0]));
    const __m128i next = _mm_set1_epi8(needle[second]);
    const __m128i nextCase = _mm_set1_epi8(caseBit(needle[second]));
    // The places of the sixteen from `from` whose first two bytes are the needle's, up to the
    // last place the needle can start at.
    const auto places = [&](std::size_t from) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + second));
        auto found = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstCase), first),
                                            _mm_cmpeq_epi8(_mm_or_si128(b, nextCase), next))));
        if (starts - from < 16)
            found &= (1u << (starts - from)) - 1;
        return found;
    };
    const auto anyFollows = [&](std::size_t from, unsigned found) {
        for (; found != 0; found &= found - 1) {
            if (follows(data + from + static_cast<std::size_t>(std::countr_zero(found))))
                return true;
        }
        return false;
    };
    if (bytes.size() >= second + 16) {
        // Loads reach `second` bytes past the sixteen places; the last step goes back to end at
        // the last byte, over places already looked at, instead of a byte at a time.
        const std::size_t lastLoad = bytes.size() - second - 16;
        for (; at < lastLoad && at < starts; at += 16) {
            if (anyFollows(at, places(at)))
                return true;
        }
        if (at >= starts)
            return false;
        return anyFollows(lastLoad, places(lastLoad) >> (at - lastLoad) << (at - lastLoad));
    }
#endif
    for (; at < starts; ++at) {
        if (Fold(data[at]) == static_cast<std::uint8_t>(needle[0]) && follows(data + at))
            return true;
    }
    return false;
}

} // namespace harvix
