#pragma once

// The collected list: addresses in first-seen order, each kept once. Look-ups go through a
// hash table, so a million addresses cost a million hash probes, never a comparison of pairs.
//
// The bytes live back to back in large blocks, each address behind its length, and the table
// holds a pointer and the full hash per slot (open addressing, linear probing). A probe thus
// touches one slot and, when the hashes agree, one record: no node and no allocation per
// address, and growing the table never reads an address again.
//
// Once the table outgrows the caches, each look-up waits on memory twice (slot, then record).
// Queue() gathers addresses and looks them up in groups, fetching the slots and records of a
// whole group before comparing, so the waits overlap instead of adding up.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace harvix {

namespace detail {

// Memory for the collector's large arrays. Pieces of 2 MiB and more are aligned to 2 MiB and
// marked for transparent huge pages: the first touch of fresh memory is what a million
// addresses cost most, and a huge page takes one page fault where small pages take 512.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* p) noexcept;

template <typename T> struct LargeAllocator
{
    using value_type = T;
    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { FreeLarge(p); }
    friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }
};

struct LargeDeleter
{
    void operator()(char* p) const noexcept { FreeLarge(p); }
};

} // namespace detail

class UrlCollector
{
public:
    UrlCollector() = default;
    UrlCollector(const UrlCollector&) = delete;
    UrlCollector& operator=(const UrlCollector&) = delete;
    UrlCollector(UrlCollector&&) = default;
    UrlCollector& operator=(UrlCollector&&) = default;

    // Adds `url` unless an equal one (same bytes) is already there; true when it was new.
    // Whatever is queued is added first, so the order stays that of the calls.
    bool Add(std::string_view url);

    // Adds `url` later, in order, at the latest on Flush. The bytes are copied, so `url` may
    // point into a buffer that is reused right after the call.
    void Queue(std::string_view url);
    // Adds everything queued.
    void Flush();

    // Size, Empty and At see the addresses added so far, not those still queued.
    std::size_t Size() const { return m_order.size(); }
    bool Empty() const { return m_order.empty(); }
    // The i-th address in first-seen order; valid until Take or Clear.
    std::string_view At(std::size_t i) const { return View(m_order[i]); }

    // Hands the addresses over in order (queued ones included) and leaves the collector empty.
    std::vector<std::string> Take();
    // Forgets everything and gives the memory back.
    void Clear();

private:
    struct Slot
    {
        const char* record = nullptr; // null: empty slot
        std::uint64_t hash = 0;
    };
    struct Pending
    {
        std::size_t offset; // into m_queueBytes
        std::size_t size;
        std::uint64_t hash;
    };

    static std::string_view View(const char* record);
    bool Insert(std::string_view url, std::uint64_t hash);
    const char* Store(std::string_view url);
    void Grow();

    template <typename T> using LargeVector = std::vector<T, detail::LargeAllocator<T>>;

    std::vector<std::unique_ptr<char[], detail::LargeDeleter>> m_blocks;
    char* m_free = nullptr; // unused end of the newest shared block
    std::size_t m_freeSize = 0;
    std::size_t m_blockSize = 0;
    LargeVector<const char*> m_order; // records in first-seen order
    LargeVector<Slot> m_slots;        // power-of-two size, at most half full
    std::string m_queueBytes;
    std::vector<Pending> m_queue;
};

} // namespace harvix
