#include "core/extract/UrlScanner.h"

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

constexpr std::string_view kHttps = "https://";

// The length of the scheme that starts at `p` ("http://", or with https on "https://"), or 0.
std::size_t SchemeAt(const char* p, const char* end, bool https)
{
    const auto left = static_cast<std::size_t>(end - p);
    if (left >= kScheme.size() && std::memcmp(p, kScheme.data(), kScheme.size()) == 0)
        return kScheme.size();
    if (https && left >= kHttps.size() && std::memcmp(p, kHttps.data(), kHttps.size()) == 0)
        return kHttps.size();
    return 0;
}

// First scheme in [p, end), or end; its length goes to `length`. The SSE2 paths test two bytes
// of the scheme 16 positions at a time and check the rest only for those candidates, which
// keeps the scan close to memory speed on text that is full of 'h' and '/'. "http://" is
// pinned by its 'h' and last '/'; with https on, by the 'h' and 'p' that both schemes share.
const char* FindScheme(const char* p, const char* end, bool https, std::size_t& length)
{
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8('h');
    const std::size_t second = https ? 3 : kScheme.size() - 1;
    const __m128i secondByte = _mm_set1_epi8(https ? 'p' : '/');
    const std::size_t longest = https ? kHttps.size() : kScheme.size();
    while (end - p >= static_cast<std::ptrdiff_t>(16 + longest - 1)) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + second));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, secondByte))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            length = SchemeAt(p + bit, end, https);
            if (length != 0)
                return p + bit;
            mask &= mask - 1;
        }
        p += 16;
    }
#endif
    while (p != end) {
        const void* h = std::memchr(p, 'h', static_cast<std::size_t>(end - p));
        if (h == nullptr)
            return end;
        p = static_cast<const char*>(h);
        length = SchemeAt(p, end, https);
        if (length != 0)
            return p;
        ++p;
    }
    return end;
}

// True when the `size` bytes at `p` begin a scheme (or are one).
bool IsSchemeStart(const char* p, std::size_t size, bool https)
{
    return (size <= kScheme.size() && std::memcmp(p, kScheme.data(), size) == 0) ||
           (https && size <= kHttps.size() && std::memcmp(p, kHttps.data(), size) == 0);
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

// Length of the longest end of [p, end) that starts a scheme without completing it. Both
// schemes hold a single 'h', their first byte, so such an end starts at the last 'h'.
std::size_t PartialSchemeAtEnd(const char* p, const char* end, bool https)
{
    const std::size_t longest = (https ? kHttps.size() : kScheme.size()) - 1;
    const char* from = end - std::min(static_cast<std::size_t>(end - p), longest);
    for (const char* q = end; q != from;) {
        --q;
        if (*q == 'h') {
            const auto size = static_cast<std::size_t>(end - q);
            return IsSchemeStart(q, size, https) ? size : 0;
        }
    }
    return 0;
}

// Line ends in [p, end): every CR and every LF, less each LF that follows a CR. `afterCr`
// carries a CR at the end of one piece over to the next.
std::uint64_t CountLineEnds(const char* p, const char* end, bool& afterCr)
{
    std::uint64_t count = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    unsigned carry = afterCr ? 1u : 0u;
    while (end - p >= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, cr)));
        const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, lf)));
        if ((crs | lfs) != 0) {
            const unsigned pairs = lfs & ((crs << 1) | carry);
            count += static_cast<std::uint64_t>(__builtin_popcount(crs) + __builtin_popcount(lfs) -
                                                __builtin_popcount(pairs));
        }
        carry = (crs >> 15) & 1u;
        p += 16;
    }
    afterCr = carry != 0;
#endif
    for (; p != end; ++p) {
        if (*p == '\n') {
            if (!afterCr)
                ++count;
            afterCr = false;
        } else {
            afterCr = *p == '\r';
            count += afterCr ? 1 : 0;
        }
    }
    return count;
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

std::string_view FindUrlInLine(std::string_view line, bool https)
{
    std::size_t length = 0;
    const char* end = line.data() + line.size();
    const char* hit = FindScheme(line.data(), end, https, length);
    return hit == end ? std::string_view{}
                      : TakeUrl(line.substr(static_cast<std::size_t>(hit - line.data())));
}

UrlScanner::UrlScanner(Sink sink, bool https) : m_sink(std::move(sink)), m_https(https) {}

UrlScanner::UrlScanner(LineSink sink, bool https)
    : m_lineSink(std::move(sink)), m_https(https), m_countLines(true)
{
}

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
        Emit(m_url);
    m_url.clear();
    m_mode = Mode::Search;
    m_partialSize = 0;
    m_ended = true;
}

void UrlScanner::Emit(std::string_view url)
{
    if (m_countLines)
        m_lineSink(url, m_urlLine);
    else
        m_sink(url);
}

void UrlScanner::CountLinesTo(const char* p)
{
    m_lineEnds += CountLineEnds(m_countedTo, p, m_afterCr);
    m_countedTo = p;
}

void UrlScanner::ScanChunk(const char* p, const char* end)
{
    m_countedTo = p;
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
    if (m_countLines)
        CountLinesTo(end);
}

const char* UrlScanner::Search(const char* p, const char* end)
{
    if (m_partialSize > 0) {
        // A scheme holds one 'h', its first byte, so a mismatch cannot start a scheme inside
        // what was kept: the search simply resumes at the mismatching byte.
        while (p != end) {
            m_partial[m_partialSize] = *p;
            if (!IsSchemeStart(m_partial.data(), m_partialSize + 1, m_https)) {
                m_partialSize = 0;
                break;
            }
            ++m_partialSize;
            ++p;
            const std::string_view seen(m_partial.data(), m_partialSize);
            if (seen == kScheme || (m_https && seen == kHttps)) {
                // It began in the previous chunk, after the last line end counted there.
                m_urlLine = m_lineEnds + 1;
                m_url.assign(seen);
                m_partialSize = 0;
                m_mode = Mode::InUrl;
                return p;
            }
        }
        if (p == end)
            return p;
    }
    std::size_t length = 0;
    const char* hit = FindScheme(p, end, m_https, length);
    if (hit == end) {
        m_partialSize = PartialSchemeAtEnd(p, end, m_https);
        std::memcpy(m_partial.data(), end - m_partialSize, m_partialSize);
        return end;
    }
    if (m_countLines) {
        CountLinesTo(hit);
        m_urlLine = m_lineEnds + 1;
    }
    const char* urlEnd = UrlEnd(hit + length, end);
    if (urlEnd == end) {
        m_url.assign(hit, end);
        m_mode = Mode::InUrl;
        return end;
    }
    Emit(std::string_view(hit, static_cast<std::size_t>(urlEnd - hit)));
    m_mode = Mode::SkipLine;
    return urlEnd;
}

const char* UrlScanner::ContinueUrl(const char* p, const char* end)
{
    const char* urlEnd = UrlEnd(p, end);
    m_url.append(p, urlEnd);
    if (urlEnd == end)
        return end;
    Emit(m_url);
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
