#include "extract/UrlScanner.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace harvix {
namespace {

constexpr std::string_view kScheme = "http://";

constexpr std::array<bool, 256> MakeUrlTable()
{
    std::array<bool, 256> table{};
    auto range = [&](int from, int to) {
        for (int c = from; c <= to; ++c)
            table[static_cast<std::size_t>(c)] = true;
    };
    range(0x24, 0x26); // $ % &
    range(0x2D, 0x3A); // - . / 0-9 :
    range(0x3D, 0x3D); // =
    range(0x3F, 0x3F); // ?
    range(0x41, 0x5A); // A-Z
    range(0x5F, 0x5F); // _
    range(0x61, 0x7A); // a-z
    range(0x7C, 0x7C); // |
    range(0x7E, 0x7E); // ~
    return table;
}

constexpr std::array<bool, 256> kUrlTable = MakeUrlTable();

inline bool UrlByte(char c)
{
    return kUrlTable[static_cast<unsigned char>(c)];
}

#if defined(__SSE2__)
// Bytes of `v` that lie in [lo, hi], as unsigned numbers.
inline __m128i InRange(__m128i v, char lo, char hi)
{
    const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8(lo));
    return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(static_cast<char>(hi - lo))), d);
}

// The address bytes among 16, as a bit mask: the set is a few ranges and single bytes, and
// setting bit 5 folds A-Z onto a-z (nothing else lands there).
inline unsigned UrlByteMask(__m128i v)
{
    const __m128i letters = InRange(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z');
    const __m128i ranges = _mm_or_si128(InRange(v, 0x24, 0x26), InRange(v, 0x2D, 0x3A));
    const __m128i singles = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('=')), _mm_cmpeq_epi8(v, _mm_set1_epi8('?'))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')),
                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('|')),
                                  _mm_cmpeq_epi8(v, _mm_set1_epi8('~')))));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(letters, _mm_or_si128(ranges, singles))));
}
#endif

const char* UrlEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    while (end - p >= 16) {
        const unsigned outside =
            ~UrlByteMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) & 0xFFFFu;
        if (outside != 0)
            return p + __builtin_ctz(outside);
        p += 16;
    }
#endif
    while (p != end && UrlByte(*p))
        ++p;
    return p;
}

// First "http://" in [p, end), or end. The SSE2 path tests the first and last byte of the
// scheme 16 positions at a time and checks the middle only for those candidates, which keeps
// the scan close to memory speed on text that is full of 'h' and '/'.
const char* FindScheme(const char* p, const char* end)
{
    const std::size_t n = kScheme.size();
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8('h');
    const __m128i last = _mm_set1_epi8('/');
    while (end - p >= static_cast<std::ptrdiff_t>(16 + n - 1)) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(p + bit + 1, kScheme.data() + 1, n - 2) == 0)
                return p + bit;
            mask &= mask - 1;
        }
        p += 16;
    }
#endif
    if (end - p < static_cast<std::ptrdiff_t>(n))
        return end;
    const void* hit = memmem(p, static_cast<std::size_t>(end - p), kScheme.data(), n);
    return hit != nullptr ? static_cast<const char*>(hit) : end;
}

const char* FindLineEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(a, cr), _mm_cmpeq_epi8(a, lf)));
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p != end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// Length of the longest end of [p, end) that starts "http://" without completing it.
std::size_t PartialSchemeAtEnd(const char* p, const char* end)
{
    const std::size_t avail = static_cast<std::size_t>(end - p);
    for (std::size_t k = std::min(avail, kScheme.size() - 1); k > 0; --k) {
        if (std::memcmp(end - k, kScheme.data(), k) == 0)
            return k;
    }
    return 0;
}

} // namespace

bool IsUrlByte(unsigned char byte)
{
    return kUrlTable[byte];
}

std::string_view TakeUrl(std::string_view text)
{
    const char* end = UrlEnd(text.data(), text.data() + text.size());
    return text.substr(0, static_cast<std::size_t>(end - text.data()));
}

std::string_view FindUrlInLine(std::string_view line)
{
    const std::size_t at = line.find(kScheme);
    return at == std::string_view::npos ? std::string_view{} : TakeUrl(line.substr(at));
}

UrlScanner::UrlScanner(Sink sink) : m_sink(std::move(sink)) {}

bool UrlScanner::Feed(const char* data, std::size_t size)
{
    if (m_ended)
        return false;
    const char* end = data + size;
    if (const void* nul = std::memchr(data, '\0', size)) {
        ScanChunk(data, static_cast<const char*>(nul));
        Finish();
        return false;
    }
    ScanChunk(data, end);
    return true;
}

void UrlScanner::Finish()
{
    if (m_mode == Mode::InUrl)
        m_sink(m_url);
    m_url.clear();
    m_mode = Mode::Search;
    m_prefix = 0;
    m_ended = true;
}

void UrlScanner::ScanChunk(const char* p, const char* end)
{
    while (p != end) {
        switch (m_mode) {
        case Mode::Search:
            p = Search(p, end);
            break;
        case Mode::InUrl:
            p = ContinueUrl(p, end);
            break;
        case Mode::SkipLine:
            p = SkipLine(p, end);
            break;
        }
    }
}

const char* UrlScanner::Search(const char* p, const char* end)
{
    if (m_prefix > 0) {
        // "http://" has no proper suffix that is also its prefix, so a mismatch simply
        // resumes the search at the mismatching byte.
        while (p != end && m_prefix < kScheme.size() && *p == kScheme[m_prefix]) {
            ++m_prefix;
            ++p;
        }
        if (m_prefix == kScheme.size()) {
            m_prefix = 0;
            m_url.assign(kScheme);
            m_mode = Mode::InUrl;
            return p;
        }
        if (p == end)
            return p;
        m_prefix = 0;
    }
    const char* hit = FindScheme(p, end);
    if (hit == end) {
        m_prefix = PartialSchemeAtEnd(p, end);
        return end;
    }
    const char* urlEnd = UrlEnd(hit + kScheme.size(), end);
    if (urlEnd == end) {
        m_url.assign(hit, end);
        m_mode = Mode::InUrl;
        return end;
    }
    m_sink(std::string_view(hit, static_cast<std::size_t>(urlEnd - hit)));
    m_mode = Mode::SkipLine;
    return urlEnd;
}

const char* UrlScanner::ContinueUrl(const char* p, const char* end)
{
    const char* urlEnd = UrlEnd(p, end);
    m_url.append(p, urlEnd);
    if (urlEnd == end)
        return end;
    m_sink(m_url);
    m_url.clear();
    m_mode = Mode::SkipLine;
    return urlEnd;
}

const char* UrlScanner::SkipLine(const char* p, const char* end)
{
    const char* lineEnd = FindLineEnd(p, end);
    if (lineEnd == end)
        return end;
    // CR LF is one line end, but an empty line in between would add nothing either way.
    m_mode = Mode::Search;
    return lineEnd + 1;
}

} // namespace harvix
