#pragma once

// The wide kernels build their scheme searches once for each combination of a mark's options,
// so that none of them is tested at every step; this picks the build for a mark. Internal to
// the kernels: `Search<kFold, kThird, kNul>::Run` is each kernel's own loop.

#include "core/scan/ScanKernel.h"

#include <cstdint>

namespace harvix::kernels {
// Each kernel's file has its own copy, as of its loops (the linker must not merge them).
namespace {

template <template <bool, bool, bool> class Search, bool kNul, typename... Args>
const char* RunOf(const SchemeMark& mark, Args&... args)
{
    if (mark.fold != 0)
        return mark.thirdAt != 0 ? Search<true, true, kNul>::Run(args...)
                                 : Search<true, false, kNul>::Run(args...);
    return mark.thirdAt != 0 ? Search<false, true, kNul>::Run(args...)
                             : Search<false, false, kNul>::Run(args...);
}

template <template <bool, bool, bool> class Search, typename... Args>
const char* RunFor(const SchemeMark& mark, Args&... args)
{
    return mark.nul ? RunOf<Search, true>(mark, args...) : RunOf<Search, false>(mark, args...);
}

template <template <bool, bool, bool> class Search>
const char* FindMarkBy(const char* p, const char* end, const SchemeMark& mark)
{
    return RunFor<Search>(mark, p, end, mark);
}

template <template <bool, bool, bool> class Search>
const char* FindMarkCountingBy(const char* p, const char* end, const SchemeMark& mark,
                               std::uint64_t& lineEnds, bool& afterCr)
{
    return RunFor<Search>(mark, p, end, mark, lineEnds, afterCr);
}

} // namespace
} // namespace harvix::kernels
