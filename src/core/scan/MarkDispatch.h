#pragma once

// The wide kernels build their scheme search once for each combination of a mark's options,
// so that none of them is tested at every step; this picks the build for a mark. Internal to
// the kernels: `Search<kFold, kThird, kNul>::Find` is each kernel's own loop.

#include "core/scan/ScanKernel.h"

namespace harvix::kernels {
// Each kernel's file has its own copy, as of its loops (the linker must not merge them).
namespace {

template <template <bool, bool, bool> class Search, bool kNul>
const char* FindMarkOf(const char* p, const char* end, const SchemeMark& mark)
{
    if (mark.fold != 0)
        return mark.thirdAt != 0 ? Search<true, true, kNul>::Find(p, end, mark)
                                 : Search<true, false, kNul>::Find(p, end, mark);
    return mark.thirdAt != 0 ? Search<false, true, kNul>::Find(p, end, mark)
                             : Search<false, false, kNul>::Find(p, end, mark);
}

template <template <bool, bool, bool> class Search>
const char* FindMarkBy(const char* p, const char* end, const SchemeMark& mark)
{
    return mark.nul ? FindMarkOf<Search, true>(p, end, mark)
                    : FindMarkOf<Search, false>(p, end, mark);
}

} // namespace
} // namespace harvix::kernels
