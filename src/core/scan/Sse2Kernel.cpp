// Sixteen bytes a step: the baseline of every x86-64 processor.

#include "core/scan/Kernels.h"
#include "core/scan/ScalarScan.h"

#include <algorithm>
#include <emmintrin.h>

namespace harvix::kernels {
namespace {

// The address needs no alignment, but all sixteen bytes are read, so callers check that many
// remain.
inline __m128i Load(const char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Bit i is the top bit of byte i, so after a comparison the lowest set bit belongs to the earliest
// match and its index is the offset from p.
inline unsigned Mask(__m128i v)
{
    return static_cast<unsigned>(_mm_movemask_epi8(v));
}

// Bytes of `v` that lie in [lo, hi], as unsigned numbers.
inline __m128i InRange(__m128i v, char lo, char hi)
{
    // The subtraction wraps, so bytes below `lo` become large and one unsigned test of d <= hi -
    // lo covers both bounds. For 0x2D to 0x3A the width is 13: 0x30 gives 3 and passes, 0x2C gives
    // 0xFF and fails.
    const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8(lo));
    return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(static_cast<char>(hi - lo))), d);
}

inline __m128i Is(__m128i v, char c)
{
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(c));
}

// Without a byte shuffle the sets are tested as a few ranges and single bytes; setting bit 5
// folds A-Z onto a-z (nothing else lands there).
inline unsigned UrlByteMask(__m128i v)
{
    const __m128i letters = InRange(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z');
    const __m128i ranges = _mm_or_si128(InRange(v, 0x24, 0x26), InRange(v, 0x2D, 0x3A));
    const __m128i singles =
        _mm_or_si128(_mm_or_si128(Is(v, '='), Is(v, '?')),
                     _mm_or_si128(Is(v, '_'), _mm_or_si128(Is(v, '|'), Is(v, '~'))));
    // This must accept exactly the bytes of scalar::kUrlTable, since the tail of UrlEnd goes by
    // that table.
    return Mask(_mm_or_si128(letters, _mm_or_si128(ranges, singles)));
}

inline unsigned FullStopMask(__m128i v)
{
    // Equal to the minimum means v <= 0x20 unsigned, so bytes of 0x80 and above are not taken for
    // control bytes.
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x20)), v);
    const __m128i a =
        _mm_or_si128(_mm_or_si128(low, Is(v, 0x7F)), _mm_or_si128(Is(v, '"'), Is(v, '<')));
    const __m128i b =
        _mm_or_si128(_mm_or_si128(Is(v, '>'), Is(v, '\\')), _mm_or_si128(Is(v, '^'), Is(v, '`')));
    const __m128i c = _mm_or_si128(_mm_or_si128(Is(v, '{'), Is(v, '|')), Is(v, '}'));
    return Mask(_mm_or_si128(_mm_or_si128(a, b), c));
}

const char* FindMark(const char* p, const char* end, const SchemeMark& mark)
{
    const __m128i fold = _mm_set1_epi8(mark.fold);
    const __m128i first = _mm_set1_epi8(mark.first);
    const __m128i second = _mm_set1_epi8(mark.second);
    const __m128i third = _mm_set1_epi8(mark.third);
    const std::size_t reach = std::max(mark.secondAt, mark.thirdAt);
    // The loads at the later marks must also stay before `end`. With secondAt 4 and no third mark,
    // 20 bytes are needed, as the second load covers p[4] to p[19].
    while (end - p >= static_cast<std::ptrdiff_t>(16 + reach)) {
        // Loading at the mark's distance lines the bytes up: lane i of `b` tells about the
        // candidate at p + i.
        __m128i b = _mm_cmpeq_epi8(Load(p + mark.secondAt), second);
        if (mark.thirdAt != 0)
            b = _mm_or_si128(b, _mm_cmpeq_epi8(Load(p + mark.thirdAt), third));
        const __m128i a = Load(p);
        __m128i marks = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, fold), first), b);
        // Joined after the AND, because a NUL counts whatever follows it.
        if (mark.nul)
            marks = _mm_or_si128(marks, _mm_cmpeq_epi8(a, _mm_setzero_si128()));
        const unsigned mask = Mask(marks);
        if (mask != 0)
            return p + __builtin_ctz(mask);
        p += 16;
    }
    // The tail also accepts candidates whose later marks would lie past `end`, which the loop
    // never has to consider.
    return scalar::FindMark(p, end, mark);
}

const char* UrlEnd(const char* p, const char* end)
{
    while (end - p >= 16) {
        // The complement sets the upper sixteen bits too; unless they are cleared, a block wholly
        // inside the set would look like a hit at offset 16.
        const unsigned outside = ~UrlByteMask(Load(p)) & 0xFFFFu;
        if (outside != 0)
            return p + __builtin_ctz(outside);
        p += 16;
    }
    return scalar::UrlEnd(p, end);
}

const char* FullUrlEnd(const char* p, const char* end)
{
    while (end - p >= 16) {
        if (const unsigned stops = FullStopMask(Load(p)); stops != 0)
            return p + __builtin_ctz(stops);
        p += 16;
    }
    return scalar::FullUrlEnd(p, end);
}

template <bool kNul> const char* LineEndWith(const char* p, const char* end)
{
    while (end - p >= 16) {
        const __m128i a = Load(p);
        __m128i ends = _mm_or_si128(Is(a, '\r'), Is(a, '\n'));
        if constexpr (kNul)
            ends = _mm_or_si128(ends, Is(a, '\0'));
        if (const unsigned mask = Mask(ends); mask != 0)
            return p + __builtin_ctz(mask);
        p += 16;
    }
    return kNul ? scalar::LineOrNulEnd(p, end) : scalar::LineEnd(p, end);
}

const char* LineEnd(const char* p, const char* end)
{
    return LineEndWith<false>(p, end);
}

const char* LineOrNulEnd(const char* p, const char* end)
{
    return LineEndWith<true>(p, end);
}

// The baseline instruction set has no population count, and a library call for each block
// took about a quarter of the counting: the processor's own is taken where it has one.
[[gnu::target_clones("popcnt", "default")]] std::uint64_t
CountLineEnds(const char* p, const char* end, bool& afterCr)
{
    std::uint64_t count = 0;
    unsigned carry = afterCr ? 1u : 0u;
    while (end - p >= 16) {
        const __m128i a = Load(p);
        const unsigned crs = Mask(Is(a, '\r'));
        const unsigned lfs = Mask(Is(a, '\n'));
        // Blocks without line ends skip the counting, but the carry below is still renewed: a CR
        // before such a block must not pair with an LF after it.
        if ((crs | lfs) != 0) {
            // Shifting moves each CR onto the byte after it, and `carry` stands for a CR just
            // before the block. For "a\r\n\n", crs is 0010 and lfs 1100, so pairs is 0100 and the
            // count 1 + 2 - 1 = 2.
            const unsigned pairs = lfs & ((crs << 1) | carry);
            count += static_cast<std::uint64_t>(__builtin_popcount(crs) + __builtin_popcount(lfs) -
                                                __builtin_popcount(pairs));
        }
        carry = (crs >> 15) & 1u;
        p += 16;
    }
    // Stored before the tail runs, which reads it as its starting state and leaves the final one
    // in its place.
    afterCr = carry != 0;
    return count + scalar::CountLineEnds(p, end, afterCr);
}

const char* FindMarkCounting(const char* p, const char* end, const SchemeMark& mark,
                             std::uint64_t& lineEnds, bool& afterCr)
{
    // Counting stops short of the hit, so a caller that resumes there with the same `afterCr`
    // counts no byte twice.
    const char* hit = FindMark(p, end, mark);
    lineEnds += CountLineEnds(p, hit, afterCr);
    return hit;
}

bool Supported()
{
    return true;
}

} // namespace

// The initialisers go by position, and several searches share a signature, so two swapped entries
// would still compile.
const ScanKernel kSse2{"sse2",     Supported, FindMark,     FindMarkCounting, UrlEnd,
                       FullUrlEnd, LineEnd,   LineOrNulEnd, CountLineEnds};

} // namespace harvix::kernels
