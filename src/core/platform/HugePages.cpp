/*
 * Chooses between aligned and plain allocation by size; both come from the C heap, so one free
 * serves them.
 */
#include "core/platform/HugePages.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace harvix {

void* AllocateHuge(std::size_t bytes)
{
    void* p = nullptr;
    if (bytes >= kHugePage) {
        // Rounds up to whole huge pages: 3 MiB becomes 4 MiB.
        bytes = (bytes + kHugePage - 1) & ~(kHugePage - 1);
        p = std::aligned_alloc(kHugePage, bytes);
#if defined(MADV_HUGEPAGE)
        if (p != nullptr)
            ::madvise(p, bytes, MADV_HUGEPAGE); // only a hint: without it, small pages
#endif
    } else {
        // malloc(0) may return null, which would pass for exhausted memory below.
        p = std::malloc(bytes > 0 ? bytes : 1);
    }
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void FreeHuge(void* p) noexcept
{
    std::free(p);
}

} // namespace harvix
