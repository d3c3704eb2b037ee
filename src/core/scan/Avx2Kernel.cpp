// Thirty-two bytes a step, sixty-four in the search that runs over most of the text; the sets of
// address bytes are looked up by nibble with the byte shuffle.

#include "core/scan/Kernels.h"
#include "core/scan/MarkDispatch.h"
#include "core/scan/ScalarScan.h"

#include <algorithm>
#include <immintrin.h>

// Searches text for scheme marks and for the ends of addresses and lines, and counts line ends,
// with AVX2 instructions. The loops load whole blocks while enough bytes remain, turn compares
// into a bit mask whose lowest set bit is the earliest place, and hand the remainder to the scalar
// functions. Counting carries whether the last byte was a CR from block to block, and through
// `afterCr` from call to call, so stretches must be counted in text order. The kAvx2 table gives
// out these functions; its Supported entry has to be true before the others run, since a processor
// without these instructions would fault.
#define HARVIX_AVX2_TARGET gnu::target("avx2,bmi,bmi2,popcnt")
// Helpers name the same target as their callers, because the compiler refuses to inline a function
// whose target features the caller lacks.
#define HARVIX_AVX2 [[HARVIX_AVX2_TARGET, gnu::always_inline]] inline

namespace harvix::kernels {
namespace {

HARVIX_AVX2 __m256i Load(const char* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

HARVIX_AVX2 std::uint32_t Mask(__m256i v)
{
    // Bit i stands for byte i. The cast to unsigned keeps a set bit 31 from being sign-extended
    // when a caller widens the mask to 64 bits.
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}

HARVIX_AVX2 __m256i Is(__m256i v, char c)
{
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c));
}

HARVIX_AVX2 __m256i Table(const std::array<std::uint8_t, 16>& table)
{
    // The byte shuffle looks up within each 128-bit half on its own, so both halves need the same
    // table.
    return _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

// The bytes of `v` in the set whose low-nibble table is `low`, as a bit mask: bytes of 0x80 and
// above are in none (the shuffle gives 0 for them).
HARVIX_AVX2 std::uint32_t InSet(__m256i v, __m256i low, __m256i high)
{
    // There is no shift for single bytes: the 16-bit one pulls in bits of the neighbouring byte,
    // which the 0x0F mask clears.
    const __m256i highNibble = _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
    // A byte is in the set when its two table entries share a bit: 0x3A looks up low[10] and
    // high[3]. `v` can index `low` directly, as the shuffle uses only the low four bits of a byte
    // below 0x80.
    const __m256i both =
        _mm256_and_si256(_mm256_shuffle_epi8(low, v), _mm256_shuffle_epi8(high, highNibble));
    return ~Mask(_mm256_cmpeq_epi8(both, _mm256_setzero_si256()));
}

// The candidates among the 32 places from `q`.
template <bool kFold, bool kThird, bool kNul>
HARVIX_AVX2 __m256i Marks(const char* q, const SchemeMark& mark, __m256i fold, __m256i first,
                          __m256i second, __m256i third)
{
    const __m256i raw = Load(q);
    __m256i a = raw;
    if constexpr (kFold)
        a = _mm256_or_si256(a, fold);
    // Compared at an offset from `q`, so a set bit marks the place of the first byte, not of the
    // second. The load reads up to `secondAt` bytes past the 32 places, which callers must leave
    // room for.
    __m256i b = _mm256_cmpeq_epi8(Load(q + mark.secondAt), second);
    if constexpr (kThird)
        b = _mm256_or_si256(b, _mm256_cmpeq_epi8(Load(q + mark.thirdAt), third));
    const __m256i marks = _mm256_and_si256(_mm256_cmpeq_epi8(a, first), b);
    if constexpr (kNul)
        return _mm256_or_si256(marks, _mm256_cmpeq_epi8(raw, _mm256_setzero_si256()));
    return marks;
}

// Adds the line ends among bytes whose CRs and LFs are the bit masks `crs` and `lfs` to `count`,
// the byte before them a CR when `carry` is 1.
HARVIX_AVX2 void AddLineEnds(std::uint64_t crs, std::uint64_t lfs, std::uint64_t carry,
                             std::uint64_t& count)
{
    // An LF right after a CR belongs to the same line end. For a CR LF b LF, crs is 00010, lfs
    // 10100 and pairs 00100, so 1 + 2 - 1 = 2 line ends. An LF opening a block after a CR adds 0 +
    // 1 - 1 = 0, as its CR was counted with the block before.
    const std::uint64_t pairs = lfs & ((crs << 1) | carry);
    count += static_cast<std::uint64_t>(__builtin_popcountll(crs) + __builtin_popcountll(lfs) -
                                        __builtin_popcountll(pairs));
}

// The bytes equal to `c` among the 64 of `a` and `b`, or the 16 of `a`, as a bit mask.
HARVIX_AVX2 std::uint64_t Bits64(__m256i a, __m256i b, char c)
{
    // The second mask is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    return Mask(Is(a, c)) | std::uint64_t{Mask(Is(b, c))} << 32;
}

HARVIX_AVX2 std::uint64_t Bits16(__m128i a, char c)
{
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8(c))));
}

template <bool kFold, bool kThird, bool kNul> struct MarkSearch
{
    [[HARVIX_AVX2_TARGET]] static const char* Run(const char* p, const char* end,
                                                  const SchemeMark& mark)
    {
        const __m256i fold = _mm256_set1_epi8(mark.fold);
        const __m256i first = _mm256_set1_epi8(mark.first);
        const __m256i second = _mm256_set1_epi8(mark.second);
        const __m256i third = _mm256_set1_epi8(mark.third);
        // Keeps the offset loads inside the text: with an offset of 3, the block at p + 32 reads
        // up to p + 67, which is why the loop asks for 64 + 3 bytes.
        const auto reach = static_cast<std::ptrdiff_t>(std::max(mark.secondAt, mark.thirdAt));
        while (end - p >= 64 + reach) {
            const __m256i x = Marks<kFold, kThird, kNul>(p, mark, fold, first, second, third);
            const __m256i y = Marks<kFold, kThird, kNul>(p + 32, mark, fold, first, second, third);
            // One test covers both halves, so bit masks are built only once there is a hit.
            if (!_mm256_testz_si256(_mm256_or_si256(x, y), _mm256_set1_epi8(-1))) {
                const std::uint64_t mask = Mask(x) | std::uint64_t{Mask(y)} << 32;
                return p + __builtin_ctzll(mask);
            }
            p += 64;
        }
        // Fewer than 64 + reach bytes are left, so this takes at most one step.
        while (end - p >= 32 + reach) {
            if (const std::uint32_t mask =
                    Mask(Marks<kFold, kThird, kNul>(p, mark, fold, first, second, third)))
                return p + __builtin_ctz(mask);
            p += 32;
        }
        return scalar::FindMark(p, end, mark);
    }
};

// Declared ahead because the counting search uses it for the stretch its own loop leaves.
[[HARVIX_AVX2_TARGET]] std::uint64_t CountLineEnds(const char* p, const char* end, bool& afterCr);

// The same search counting the line ends it passes, in the blocks it has loaded anyway.
template <bool kFold, bool kThird, bool kNul> struct CountingMarkSearch
{
    [[HARVIX_AVX2_TARGET]] static const char* Run(const char* p, const char* end,
                                                  const SchemeMark& mark, std::uint64_t& lineEnds,
                                                  bool& afterCr)
    {
        const __m256i fold = _mm256_set1_epi8(mark.fold);
        const __m256i first = _mm256_set1_epi8(mark.first);
        const __m256i second = _mm256_set1_epi8(mark.second);
        const __m256i third = _mm256_set1_epi8(mark.third);
        const auto reach = static_cast<std::ptrdiff_t>(std::max(mark.secondAt, mark.thirdAt));
        std::uint64_t count = 0;
        std::uint64_t carry = afterCr ? 1u : 0u;
        while (end - p >= 64 + reach) {
            const __m256i a = Load(p);
            const __m256i b = Load(p + 32);
            const std::uint64_t crs = Bits64(a, b, '\r');
            const std::uint64_t lfs = Bits64(a, b, '\n');
            const std::uint64_t marks =
                Mask(Marks<kFold, kThird, kNul>(p, mark, fold, first, second, third)) |
                std::uint64_t{
                    Mask(Marks<kFold, kThird, kNul>(p + 32, mark, fold, first, second, third))}
                    << 32;
            if (marks != 0) {
                const unsigned before = static_cast<unsigned>(__builtin_ctzll(marks));
                // With a mark at the very first byte nothing is passed: `carry` stays as it was,
                // and the shift by before - 1 below would be undefined.
                if (before != 0) {
                    // Keeps the lowest `before` bits, so line ends at or after the mark are left
                    // for a later count; before = 5 gives 11111.
                    const std::uint64_t keep = _bzhi_u64(~std::uint64_t{0}, before);
                    AddLineEnds(crs & keep, lfs & keep, carry, count);
                    carry = crs >> (before - 1) & 1;
                }
                afterCr = carry != 0;
                lineEnds += count;
                return p + before;
            }
            AddLineEnds(crs, lfs, carry, count);
            carry = crs >> 63;
            p += 64;
        }
        const char* hit = MarkSearch<kFold, kThird, kNul>::Run(p, end, mark);
        // Has to be set before the call below, which reads it as its starting state and overwrites
        // it with the final one.
        afterCr = carry != 0;
        // `hit` bounds the stretch to count, so the search must give a pointer from `p` to `end`
        // even when it finds nothing. `lineEnds` is added to, never reset.
        lineEnds += count + CountLineEnds(p, hit, afterCr);
        return hit;
    }
};

[[HARVIX_AVX2_TARGET]] const char* UrlEnd(const char* p, const char* end)
{
    const __m256i low = Table(scalar::kUrlLow);
    const __m256i high = Table(scalar::kHighBit);
    while (end - p >= 32) {
        // The table lists the bytes that may belong to an address, so the first one outside it
        // ends the address; a byte of 0x80 or above does so too.
        if (const std::uint32_t outside = ~InSet(Load(p), low, high))
            return p + __builtin_ctz(outside);
        p += 32;
    }
    return scalar::UrlEnd(p, end);
}

[[HARVIX_AVX2_TARGET]] const char* FullUrlEnd(const char* p, const char* end)
{
    const __m256i low = Table(scalar::kFullStopLow);
    const __m256i high = Table(scalar::kHighBit);
    while (end - p >= 32) {
        // The reverse of UrlEnd: this table lists the bytes that stop, so bytes of 0x80 and above
        // are passed over here.
        if (const std::uint32_t stops = InSet(Load(p), low, high))
            return p + __builtin_ctz(stops);
        p += 32;
    }
    return scalar::FullUrlEnd(p, end);
}

template <bool kNul> [[HARVIX_AVX2_TARGET]] const char* LineEndWith(const char* p, const char* end)
{
    while (end - p >= 32) {
        const __m256i a = Load(p);
        __m256i ends = _mm256_or_si256(Is(a, '\r'), Is(a, '\n'));
        // Decided at compile time, so the search without NUL pays nothing for the third compare.
        if constexpr (kNul)
            ends = _mm256_or_si256(ends, Is(a, '\0'));
        if (const std::uint32_t mask = Mask(ends))
            return p + __builtin_ctz(mask);
        p += 32;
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

// Many stretches counted are short (the end of a counting search, the rest of a line at a
// chunk's end): the last piece goes 32 and 16 bytes a step too before the byte-at-a-time count
// takes the rest.
[[HARVIX_AVX2_TARGET]] std::uint64_t CountLineEnds(const char* p, const char* end, bool& afterCr)
{
    std::uint64_t count = 0;
    std::uint64_t carry = afterCr ? 1u : 0u;
    while (end - p >= 64) {
        const __m256i a = Load(p);
        const __m256i b = Load(p + 32);
        const std::uint64_t crs = Bits64(a, b, '\r');
        AddLineEnds(crs, Bits64(a, b, '\n'), carry, count);
        carry = crs >> 63;
        p += 64;
    }
    // Under 64 bytes remain, so one step of 32 and one of 16 are enough: 119 bytes go as 64 + 32 +
    // 16, with 7 for the scalar count.
    if (end - p >= 32) {
        const __m256i a = Load(p);
        const std::uint64_t crs = Mask(Is(a, '\r'));
        AddLineEnds(crs, Mask(Is(a, '\n')), carry, count);
        // The shift is always the block's width less one, which picks out its last byte: 63, 31 or
        // 15.
        carry = crs >> 31;
        p += 32;
    }
    if (end - p >= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const std::uint64_t crs = Bits16(a, '\r');
        AddLineEnds(crs, Bits16(a, '\n'), carry, count);
        carry = crs >> 15;
        p += 16;
    }
    // The scalar count starts from this, so an LF first in the remainder still joins a CR that
    // ended the last block.
    afterCr = carry != 0;
    return count + scalar::CountLineEnds(p, end, afterCr);
}

bool Supported()
{
    __builtin_cpu_init();
    // Matches the features in HARVIX_AVX2_TARGET one for one; a feature added there needs its
    // check here.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

} // namespace

// Filled by position: the four end searches share one signature, so swapping two of them would
// still compile.
const ScanKernel kAvx2{"avx2",
                       Supported,
                       FindMarkBy<MarkSearch>,
                       FindMarkCountingBy<CountingMarkSearch>,
                       UrlEnd,
                       FullUrlEnd,
                       LineEnd,
                       LineOrNulEnd,
                       CountLineEnds};

} // namespace harvix::kernels
