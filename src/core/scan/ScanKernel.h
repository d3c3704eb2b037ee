#pragma once

// The scanner's byte searches, one set for each level of the processor's vector instructions
// (as a fast JSON parser keeps its implementations). The widest set this processor runs is
// chosen once, when first asked for; HARVIX_SCAN_KERNEL=generic|sse2|avx2|avx512 in the
// environment picks another (a name the processor cannot run, or does not know, is ignored).
// Every set gives the same answers: only how many bytes a step it looks at differs.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace harvix {

// What marks a possible scheme: `first` at the candidate (compared after OR-ing `fold`, so
// 0x20 takes either case of a letter) and `second` `secondAt` bytes later, or, when `thirdAt`
// is not 0, `third` that many bytes later. A candidate still has to be checked. With `nul`, a
// NUL byte is a candidate too, so that the search that ends the text there needs no pass of its
// own.
struct SchemeMark
{
    char first = 'h';
    char fold = 0;
    std::size_t secondAt = 4;
    char second = ':';
    std::size_t thirdAt = 0;
    char third = 0;
    bool nul = false;
};

struct ScanKernel
{
    std::string_view name;
    // Whether this processor runs it.
    bool (*supported)();
    // The first candidate in [p, end), or end. Near the end, a candidate whose later marks
    // would lie past it counts as one, so that nothing that may start a scheme is passed over.
    const char* (*findMark)(const char* p, const char* end, const SchemeMark& mark);
    // findMark's answer, with the line ends before it added to `lineEnds` as countLineEnds
    // counts them: the scanner counts lines in the same pass as it searches.
    const char* (*findMarkCounting)(const char* p, const char* end, const SchemeMark& mark,
                                    std::uint64_t& lineEnds, bool& afterCr);
    // The first byte in [p, end) that an address may not hold, or end: the plain rule.
    const char* (*urlEnd)(const char* p, const char* end);
    // The same for full addresses.
    const char* (*fullUrlEnd)(const char* p, const char* end);
    // The first CR or LF in [p, end), or end.
    const char* (*lineEnd)(const char* p, const char* end);
    // The first CR, LF or NUL in [p, end), or end.
    const char* (*lineOrNulEnd)(const char* p, const char* end);
    // Line ends in [p, end): every CR and every LF, less each LF right after a CR; `afterCr`
    // carries a CR at the end of one piece over to the next.
    std::uint64_t (*countLineEnds)(const char* p, const char* end, bool& afterCr);
};

// Every set built into the program, narrowest first, whether this processor runs it or not.
std::span<const ScanKernel* const> ScanKernels();

// The set in use.
const ScanKernel& ActiveScanKernel();

// The set named `name`, when it is built in and this processor runs it; null otherwise.
const ScanKernel* SupportedScanKernel(std::string_view name);

} // namespace harvix
