// Sixty-four bytes a step, 128 in the search that runs over most of the text: byte compares give
// bit masks directly, and the second mark is compared only where the first holds.

#include "core/scan/Kernels.h"
#include "core/scan/MarkDispatch.h"
#include "core/scan/ScalarScan.h"

#include <algorithm>
#include <immintrin.h>

#define HARVIX_AVX512_TARGET gnu::target("avx512f,avx512bw,bmi,bmi2,popcnt")
#define HARVIX_AVX512 [[HARVIX_AVX512_TARGET, gnu::always_inline]] inline

namespace harvix::kernels {
namespace {

HARVIX_AVX512 __m512i Load(const char* p)
{
    return _mm512_loadu_si512(p);
}

// A nibble table in each of the four lanes that the byte shuffle looks up within.
constexpr std::array<std::uint8_t, 64> InLanes(const std::array<std::uint8_t, 16>& table)
{
    std::array<std::uint8_t, 64> lanes{};
    for (std::size_t i = 0; i < lanes.size(); ++i)
        lanes[i] = table[i % 16];
    return lanes;
}

constexpr std::array<std::uint8_t, 64> kUrlLow = InLanes(scalar::kUrlLow);
constexpr std::array<std::uint8_t, 64> kFullStopLow = InLanes(scalar::kFullStopLow);
constexpr std::array<std::uint8_t, 64> kHighBit = InLanes(scalar::kHighBit);

HARVIX_AVX512 __m512i Table(const std::array<std::uint8_t, 64>& table)
{
    return _mm512_loadu_si512(table.data());
}

// The bytes of `v` in the set whose low-nibble table is `low`: bytes of 0x80 and above are in
// none (the shuffle gives 0 for them).
HARVIX_AVX512 __mmask64 InSet(__m512i v, __m512i low, __m512i high)
{
    const __m512i highNibble = _mm512_and_si512(_mm512_srli_epi16(v, 4), _mm512_set1_epi8(0x0F));
    return _mm512_test_epi8_mask(_mm512_shuffle_epi8(low, v),
                                 _mm512_shuffle_epi8(high, highNibble));
}

template <bool kFold, bool kThird, bool kNul>
HARVIX_AVX512 __mmask64 Marks(const char* q, __m512i raw, const SchemeMark& mark, __m512i fold,
                              __m512i first, __m512i second, __m512i third)
{
    __m512i a = raw;
    if constexpr (kFold)
        a = _mm512_or_si512(a, fold);
    const __mmask64 firsts = _mm512_cmpeq_epi8_mask(a, first);
    __mmask64 marks = _mm512_mask_cmpeq_epi8_mask(firsts, Load(q + mark.secondAt), second);
    if constexpr (kThird)
        marks |= _mm512_mask_cmpeq_epi8_mask(firsts, Load(q + mark.thirdAt), third);
    if constexpr (kNul)
        marks |= _mm512_testn_epi8_mask(raw, raw);
    return marks;
}

// Adds the line ends among the bytes of `a` that `keep` holds (the first ones) to `count`, the
// byte before them a CR when `carry` is 1; gives the CRs' mask.
HARVIX_AVX512 std::uint64_t AddLineEnds(__m512i a, std::uint64_t carry, std::uint64_t& count,
                                        __mmask64 keep = ~__mmask64{0})
{
    const std::uint64_t crs = _mm512_mask_cmpeq_epi8_mask(keep, a, _mm512_set1_epi8('\r'));
    const std::uint64_t lfs = _mm512_mask_cmpeq_epi8_mask(keep, a, _mm512_set1_epi8('\n'));
    const std::uint64_t pairs = lfs & ((crs << 1) | carry);
    count += static_cast<std::uint64_t>(__builtin_popcountll(crs) + __builtin_popcountll(lfs) -
                                        __builtin_popcountll(pairs));
    return crs;
}

template <bool kFold, bool kThird, bool kNul> struct MarkSearch
{
    [[HARVIX_AVX512_TARGET]] static const char* Run(const char* p, const char* end,
                                                    const SchemeMark& mark)
    {
        const __m512i fold = _mm512_set1_epi8(mark.fold);
        const __m512i first = _mm512_set1_epi8(mark.first);
        const __m512i second = _mm512_set1_epi8(mark.second);
        const __m512i third = _mm512_set1_epi8(mark.third);
        const auto reach = static_cast<std::ptrdiff_t>(std::max(mark.secondAt, mark.thirdAt));
        while (end - p >= 128 + reach) {
            const __mmask64 x =
                Marks<kFold, kThird, kNul>(p, Load(p), mark, fold, first, second, third);
            const __mmask64 y =
                Marks<kFold, kThird, kNul>(p + 64, Load(p + 64), mark, fold, first, second, third);
            if ((x | y) != 0)
                return x != 0 ? p + __builtin_ctzll(x) : p + 64 + __builtin_ctzll(y);
            p += 128;
        }
        while (end - p >= 64 + reach) {
            if (const __mmask64 x =
                    Marks<kFold, kThird, kNul>(p, Load(p), mark, fold, first, second, third))
                return p + __builtin_ctzll(x);
            p += 64;
        }
        return scalar::FindMark(p, end, mark);
    }
};

[[HARVIX_AVX512_TARGET]] std::uint64_t CountLineEnds(const char* p, const char* end, bool& afterCr);

// The same search counting the line ends it passes, in the blocks it has loaded anyway.
template <bool kFold, bool kThird, bool kNul> struct CountingMarkSearch
{
    [[HARVIX_AVX512_TARGET]] static const char* Run(const char* p, const char* end,
                                                    const SchemeMark& mark, std::uint64_t& lineEnds,
                                                    bool& afterCr)
    {
        const __m512i fold = _mm512_set1_epi8(mark.fold);
        const __m512i first = _mm512_set1_epi8(mark.first);
        const __m512i second = _mm512_set1_epi8(mark.second);
        const __m512i third = _mm512_set1_epi8(mark.third);
        const auto reach = static_cast<std::ptrdiff_t>(std::max(mark.secondAt, mark.thirdAt));
        std::uint64_t count = 0;
        std::uint64_t carry = afterCr ? 1u : 0u;
        while (end - p >= 64 + reach) {
            const __m512i raw = Load(p);
            const __mmask64 x =
                Marks<kFold, kThird, kNul>(p, raw, mark, fold, first, second, third);
            if (x != 0) {
                const unsigned before = static_cast<unsigned>(__builtin_ctzll(x));
                if (before != 0)
                    carry = AddLineEnds(raw, carry, count, _bzhi_u64(~std::uint64_t{0}, before)) >>
                                (before - 1) &
                            1;
                afterCr = carry != 0;
                lineEnds += count;
                return p + before;
            }
            carry = AddLineEnds(raw, carry, count) >> 63;
            p += 64;
        }
        const char* hit = scalar::FindMark(p, end, mark);
        afterCr = carry != 0;
        lineEnds += count + CountLineEnds(p, hit, afterCr);
        return hit;
    }
};

[[HARVIX_AVX512_TARGET]] const char* UrlEnd(const char* p, const char* end)
{
    const __m512i low = Table(kUrlLow);
    const __m512i high = Table(kHighBit);
    while (end - p >= 64) {
        if (const __mmask64 outside = ~InSet(Load(p), low, high))
            return p + __builtin_ctzll(outside);
        p += 64;
    }
    return scalar::UrlEnd(p, end);
}

[[HARVIX_AVX512_TARGET]] const char* FullUrlEnd(const char* p, const char* end)
{
    const __m512i low = Table(kFullStopLow);
    const __m512i high = Table(kHighBit);
    while (end - p >= 64) {
        if (const __mmask64 stops = InSet(Load(p), low, high))
            return p + __builtin_ctzll(stops);
        p += 64;
    }
    return scalar::FullUrlEnd(p, end);
}

template <bool kNul>
[[HARVIX_AVX512_TARGET]] const char* LineEndWith(const char* p, const char* end)
{
    const __m512i cr = _mm512_set1_epi8('\r');
    const __m512i lf = _mm512_set1_epi8('\n');
    while (end - p >= 64) {
        const __m512i a = Load(p);
        __mmask64 mask = _mm512_cmpeq_epi8_mask(a, cr) | _mm512_cmpeq_epi8_mask(a, lf);
        if constexpr (kNul)
            mask |= _mm512_testn_epi8_mask(a, a);
        if (mask != 0)
            return p + __builtin_ctzll(mask);
        p += 64;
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
// chunk's end), so the last piece is counted with a load that leaves out what lies past its end
// rather than byte by byte (which took over half of the counting).
[[HARVIX_AVX512_TARGET]] std::uint64_t CountLineEnds(const char* p, const char* end, bool& afterCr)
{
    std::uint64_t count = 0;
    std::uint64_t carry = afterCr ? 1u : 0u;
    while (end - p >= 64) {
        carry = AddLineEnds(Load(p), carry, count) >> 63;
        p += 64;
    }
    if (p != end) {
        // The bytes left out read as 0, which is neither CR nor LF.
        const auto left = static_cast<unsigned>(end - p);
        const __m512i a = _mm512_maskz_loadu_epi8(_bzhi_u64(~std::uint64_t{0}, left), p);
        carry = AddLineEnds(a, carry, count) >> (left - 1) & 1;
    }
    afterCr = carry != 0;
    return count;
}

bool Supported()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
}

} // namespace

const ScanKernel kAvx512{"avx512",
                         Supported,
                         FindMarkBy<MarkSearch>,
                         FindMarkCountingBy<CountingMarkSearch>,
                         UrlEnd,
                         FullUrlEnd,
                         LineEnd,
                         LineOrNulEnd,
                         CountLineEnds};

} // namespace harvix::kernels
