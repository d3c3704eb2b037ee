#pragma once

// The distinct addresses of one file that several threads read in parts at once, kept in one
// table that all of them look up in. Each part keeping a list of its own, as a split read of a
// tallying list still does, costs a copy of nearly every distinct address per part, and the
// parts' lists must then be looked up again one by one on one thread.
//
// Each address keeps the earliest place it was seen: its part, then its order in the part. The
// file's list is the addresses in that order, which is the order one thread reading the whole
// file would have listed them in.
//
// Look-ups take a shared lock (a group of them at a time), growing the table an exclusive one;
// a new address is stored in its own thread's blocks, and after that only its earliest place
// changes, by a compare-and-swap.

#include "core/extract/UrlBytes.h"
#include "core/extract/UrlCollector.h"
#include "core/platform/HugePages.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harvix {

class SharedUrlSet
{
    // The address's hash, its earliest place and its size, then its bytes and a NUL: from its
    // size on, a record of UrlCollector's own, which the list takes as it is, in blocks that
    // begin as the list's own do (SharedText::StartBlock).
    struct Record;

public:
    // `parts`: how many threads read into it at once (each through a Part of its own).
    explicit SharedUrlSet(std::size_t parts);
    SharedUrlSet(const SharedUrlSet&) = delete;
    SharedUrlSet& operator=(const SharedUrlSet&) = delete;

    // One thread's way in: the addresses of part `index` of the file, in their order.
    class Part
    {
    public:
        Part(SharedUrlSet& set, std::size_t index);
        Part(const Part&) = delete;
        Part& operator=(const Part&) = delete;

        // Looks `url` up later, in a group; the bytes are copied.
        void Add(std::string_view url);
        // A huge address built in `bytes` (with `room` bytes in front, see UrlScanner), kept in
        // its own buffer instead of a copy.
        void Adopt(UrlBytes& bytes, std::size_t size);
        // Looks up everything added so far.
        void Flush();

    private:
        friend class SharedUrlSet;
        struct Pending
        {
            std::size_t offset; // into m_queueBytes
            std::size_t size;
            std::uint64_t hash;
            std::uint64_t place;
        };
        struct Large
        {
            std::uint64_t place;
            std::size_t size;
            UrlCollector::Block block;
        };

        std::uint64_t NextPlace() { return m_first + m_count++; }
        void LookUp(std::string_view url, std::uint64_t hash, std::uint64_t place);
        // Room for a record of `need` bytes in this part's blocks, taken only by Commit; the
        // next Reserve gives back what was not taken.
        char* Reserve(std::size_t need);
        void Commit(const char* record, std::size_t need);

        SharedUrlSet& m_set;
        // The records this part stored and their places then, in order.
        std::vector<std::pair<std::uint64_t, const Record*>> m_made;
        std::uint64_t m_first; // the place of this part's first address
        std::uint64_t m_count = 0;
        // Stored and not yet counted in the set's m_used: counted once a group, since every
        // part counting each one in the same place would make them all wait on it.
        std::size_t m_stored = 0;
        std::string m_queueBytes;
        std::vector<Pending> m_queue;
        using Block = UrlCollector::Block;
        std::vector<std::pair<Block, std::size_t>> m_blocks; // and their sizes
        char* m_free = nullptr;
        std::size_t m_freeSize = 0;
        std::size_t m_blockSize = 0;
        Block m_own; // a reserved record too long for a shared block
        std::size_t m_ownSize = 0;
        std::vector<Large> m_large;
    };

    // Once every part has flushed and its thread is joined: adds to `collected` (a list without
    // tallies), in the order of their first places, the addresses first seen in parts 0 to
    // `lastPart`. The list takes the parts' blocks, records and all, rather than copies, and
    // the huge addresses in their own buffers (built with its RecordHeader() room in front).
    // The set is left empty.
    void MoveInto(UrlCollector& collected, std::size_t lastPart, std::vector<Part*> parts);

private:
    // The hash is set by the part that filled the slot, just after: until then (0) the record
    // itself is compared. With it, a look-up reads only the records that may match.
    struct Slot
    {
        std::atomic<Record*> record;
        std::atomic<std::uint64_t> hash;
    };

    static std::string_view View(const Record* record);
    bool NeedsRoom() const;
    void Grow();

    std::size_t m_parts;
    struct SlotsDeleter
    {
        void operator()(Slot* table) const noexcept { FreeHuge(table); }
    };
    using Slots = std::unique_ptr<Slot[], SlotsDeleter>;
    // Fresh memory costs a page fault per page touched, which 2 MiB pages (HugePages.h) spare.
    static Slots MakeSlots(std::size_t count);

    mutable std::shared_mutex m_mutex;
    Slots m_slots;
    std::size_t m_slotCount = 0; // a power of two; changed only under the exclusive lock
    std::atomic<std::size_t> m_used{0};
};

} // namespace harvix
