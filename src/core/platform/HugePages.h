#pragma once

// Memory for large arrays (a million list items, the blocks their texts live in). Pieces of
// 2 MiB and more are aligned to 2 MiB and marked for transparent huge pages: the first touch
// of fresh memory is what a million items cost most, and a huge page takes one page fault
// where small pages take 512. Smaller pieces come from malloc.

#include <cstddef>

namespace harvix {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Never null: throws std::bad_alloc when there is no memory.
void* AllocateHuge(std::size_t bytes);
// Takes what AllocateHuge, malloc or realloc gave.
void FreeHuge(void* p) noexcept;

// Gives the huge pages wholly inside [begin, begin + bytes) back to the system, for memory that
// will not be read again before it is freed (a part of a large array already consumed): reads
// there see zeros after. Only a hint.
void Discard(void* begin, std::size_t bytes) noexcept;

template <typename T> struct HugePageAllocator
{
    using value_type = T;
    HugePageAllocator() = default;
    template <typename U> HugePageAllocator(const HugePageAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateHuge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { FreeHuge(p); }
    friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) { return true; }
};

} // namespace harvix
