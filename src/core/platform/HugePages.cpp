#include "core/platform/HugePages.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unordered_map>

namespace harvix {
namespace {

// Large pieces are mapped by themselves rather than taken from malloc's pools: given back, they
// leave at once. From a pool they often stayed, since memory freed in one thread's pool is not
// taken again by another, so a read on two threads kept both threads' memory.
std::mutex g_mappedMutex;

std::unordered_map<void*, std::size_t>& Mapped()
{
    static auto* mapped = new std::unordered_map<void*, std::size_t>; // freed into at exit too
    return *mapped;
}

void* MapHuge(std::size_t bytes)
{
    // Mapped with a huge page to spare, then cut to a 2 MiB boundary at both ends.
    const std::size_t span = bytes + kHugePage;
    void* mapped =
        ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto base = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (base + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
    if (start > base)
        ::munmap(mapped, start - base);
    if (base + span > start + bytes)
        ::munmap(reinterpret_cast<void*>(start + bytes), base + span - (start + bytes));
    void* p = reinterpret_cast<void*>(start);
#if defined(MADV_HUGEPAGE)
    ::madvise(p, bytes, MADV_HUGEPAGE); // only a hint: without it, small pages
#endif
    try {
        const std::lock_guard lock(g_mappedMutex);
        Mapped().emplace(p, bytes);
    } catch (...) {
        ::munmap(p, bytes);
        throw std::bad_alloc();
    }
    return p;
}

// madvise takes whole pages: those of `page` bytes wholly inside the range.
void AdviseWholePages(void* begin, std::size_t bytes, std::uintptr_t page, int advice) noexcept
{
    const auto from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(begin) + bytes) & ~(page - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, advice);
}

} // namespace

void* AllocateHuge(std::size_t bytes)
{
    if (bytes >= kHugePage)
        return MapHuge((bytes + kHugePage - 1) & ~(kHugePage - 1));
    void* p = std::malloc(bytes > 0 ? bytes : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void FreeHuge(void* p) noexcept
{
    if (p == nullptr)
        return;
    std::size_t bytes = 0;
    {
        const std::lock_guard lock(g_mappedMutex);
        const auto it = Mapped().find(p);
        if (it != Mapped().end()) {
            bytes = it->second;
            Mapped().erase(it);
        }
    }
    if (bytes > 0)
        ::munmap(p, bytes);
    else
        std::free(p);
}

void Discard(void* begin, std::size_t bytes) noexcept
{
    // Whole huge pages only: part of one would split it.
    AdviseWholePages(begin, bytes, kHugePage, MADV_DONTNEED);
}

} // namespace harvix
