#pragma once

// The collected list: addresses in first-seen order, each kept once. Look-ups go through a
// hash table, so a million addresses cost a million hash probes, never a comparison of pairs.
//
// The bytes live back to back in large blocks, each address behind its length and before a NUL,
// and the table holds part of the hash and the address's place in the list per slot (open
// addressing, linear probing): eight bytes. A probe thus touches one slot and, when the hashes
// agree, the list's entry and one record: no node and no allocation per address, and growing the
// table never reads an address again. The blocks are those SharedText can refer to (SharedAt), so a
// list made from the addresses takes them without a copy.
//
// Once the table outgrows the caches, each look-up waits on memory twice (slot, then record).
// Queue() gathers addresses and looks them up in groups, fetching the slots and records of a
// whole group before comparing, so the waits overlap instead of adding up.
//
// A tallying collector also keeps, per address, how many times it was added and where it was
// first seen (source and line), beside the records rather than in them: the records may outlive
// the collector in a list, which has no use for them.

#include "core/extract/UrlBytes.h"
#include "core/lists/SharedText.h"
#include "core/platform/HugePages.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace harvix {

namespace detail {

// Gives the collector's reference to a block back; texts of it in a list keep it. It goes by
// FreeHuge, so that a block may also come from malloc or realloc (UrlBytes).
struct BlockRelease
{
    void operator()(char* p) const noexcept { SharedText::DropBlock(p); }
};

} // namespace detail

// How often an address was seen and where first: a source index (see AddSource) and a line
// counted from 1 (0: not known).
struct Tally
{
    std::uint64_t count = 0;
    std::uint32_t source = 0;
    std::uint64_t line = 0;
};

// The hash the list looks addresses up by.
std::uint64_t HashUrlBytes(std::string_view url);

class UrlCollector
{
public:
    explicit UrlCollector(bool tally = false);
    UrlCollector(const UrlCollector&) = delete;
    UrlCollector& operator=(const UrlCollector&) = delete;
    UrlCollector(UrlCollector&&) = default;
    UrlCollector& operator=(UrlCollector&&) = default;

    // Adds `url` unless an equal one (same bytes) is already there; true when it was new.
    // Whatever is queued is added first, so the order stays that of the calls.
    // A tallying collector counts it either way and keeps `line` of the current source for a
    // new one.
    bool Add(std::string_view url, std::uint64_t line = 0);
    // Adds `url` as if seen `tally.count` times, first at `tally`'s place when it is new.
    bool Add(std::string_view url, const Tally& tally);
    // Adds the first `size` bytes of `bytes` as the above does. When they are new, long, and
    // `bytes` keeps RecordHeader() bytes of room in front, the list takes its buffer instead of a
    // copy, and `bytes` is left empty: a huge address then costs its length once.
    bool Add(UrlBytes& bytes, std::size_t size, const Tally& tally);
    // What a block of a single record keeps in front of its address.
    static constexpr std::size_t RecordHeader() { return SharedText::kBlockHeader + kSizeBytes; }
    using Block = std::unique_ptr<char[], detail::BlockRelease>;
    // The same for a buffer from malloc or realloc (as UrlBytes::Release gives) that holds
    // RecordHeader() bytes of room, then the address and one byte more: kept as the address's
    // block when it is new and long (a short one is copied, and the buffer goes).
    bool Adopt(Block block, std::size_t size, const Tally& tally);

    // Without tallies: takes over blocks, each made by SharedText::StartBlock and of the size
    // given, that hold records laid out as this list's own: an address's size (std::size_t),
    // its bytes and a NUL, anywhere after the block's header.
    void TakeBlocks(std::vector<std::pair<Block, std::size_t>> blocks);
    // Lists such a record, which stays where it is, unless an equal address is listed already;
    // `hash` is its HashUrlBytes. True when it was new.
    bool AddRecord(const char* record, std::uint64_t hash);
    // The same for many, in order, looked up in groups (as Flush does).
    struct MadeRecord
    {
        const char* record;
        std::uint64_t hash;
    };
    void AddRecords(const MadeRecord* records, std::size_t count);

    // The look-ups of a split read's thread that owns these addresses (PartitionedUrlSet): each
    // of `count` addresses with its HashUrlBytes, looked up in a group (as Flush does) and added
    // when new; `index[i]` is then its place in this list. Without tallies.
    void LookUpGroup(const std::string_view* urls, const std::uint64_t* hashes, std::size_t count,
                     std::uint32_t* index);
    // The record of the i-th address, as ListNew and AddRecords take it.
    const char* RecordAt(std::size_t i) const { return m_order[i]; }
    // Takes over all of `other`'s blocks with the records in them. `other` still reads them
    // (At, RecordAt) until it is cleared, but adds nothing more.
    void TakeBlocksOf(UrlCollector& other);
    // Lists records in blocks this list holds, in order, each new here and none equal to
    // another, without looking them up: the table takes them in when something is looked up
    // next. Without tallies. `more`: how many are still to come, so that room is made once.
    void ListNew(const char* const* records, std::size_t count, std::size_t more = 0);

    // Adds `url` later, in order, at the latest on Flush. The bytes are copied, so `url` may
    // point into a buffer that is reused right after the call.
    void Queue(std::string_view url, std::uint64_t line = 0);
    // The same for Add with a tally.
    void Queue(std::string_view url, const Tally& tally);
    // Adds `count` addresses, in order, as Add does (after whatever is queued), looked up in
    // groups as Flush does but where they lie, without a copy; `lines` (when given) are their
    // lines, as Add takes them.
    void AddGroup(const std::string_view* urls, std::size_t count,
                  const std::uint64_t* lines = nullptr);
    // Adds everything queued.
    void Flush();
    // Makes room for `count` more addresses, so that adding them grows nothing.
    void Reserve(std::size_t count);

    // Size, Empty and At see the addresses added so far, not those still queued.
    std::size_t Size() const { return m_order.size(); }
    bool Empty() const { return m_order.empty(); }
    // The i-th address in first-seen order; valid until Take or Clear.
    std::string_view At(std::size_t i) const { return View(m_order[i]); }
    // The same as a text that refers to the collector's block: it stays when the collector goes.
    // It may be taken on one thread while texts of the same blocks are copied or dropped on
    // another, but not while this collector is changed.
    SharedText SharedAt(std::size_t i) const;

    bool Tallies() const { return m_tally; }
    // Tallies only: the count and first place of the i-th address.
    Tally TallyAt(std::size_t i) const;
    // Tallies only: names a source (a file) and makes it the one later addresses come from.
    std::uint32_t AddSource(std::string name);
    const std::string& SourceName(std::uint32_t source) const { return m_sources[source]; }
    const std::vector<std::string>& Sources() const { return m_sources; }
    std::uint32_t CurrentSource() const { return m_source; }

    // Adds everything `later` collected, as if it had been added here after what is here now:
    // `later` read the text that follows, and its lines count on from `lineOffset`. Its
    // addresses come from the current source. `later` is left empty: a long address moves
    // over in its own block rather than as a copy. Every so many addresses, with all so far
    // added, `between` is called, as a read calls its progress between chunks, so that what is
    // listed can be taken on meanwhile; false stops there (then false is returned).
    bool Append(UrlCollector& later, std::uint64_t lineOffset,
                const std::function<bool()>& between = {});

    // Hands the addresses over in order (queued ones included) and leaves the collector empty.
    std::vector<std::string> Take();
    // Forgets everything and gives the memory back.
    void Clear();
    // Gives back the memory of the look-ups; the addresses stay readable by At, but nothing
    // can be added after.
    void DropIndex();

private:
    static constexpr std::size_t kSizeBytes = sizeof(std::size_t); // a record's header

    // Eight bytes: the record is found through m_order, which a look-up reads only when the
    // hash bits agree.
    struct Slot
    {
        std::uint32_t hash = 0;  // its low bits
        std::uint32_t place = 0; // its place in m_order, plus one; 0: empty slot
    };
    // Where a block lies, so that the block of a record can be found from the record.
    struct Span
    {
        const char* start;
        std::size_t size;
        std::uint32_t block; // its place in m_blocks
    };
    struct [[gnu::packed]] Counted // 20 bytes: a million of them are kept during a read
    {
        std::uint64_t count;
        std::uint64_t line;
        std::uint32_t source;
    };
    struct Pending
    {
        std::size_t offset; // into m_queueBytes
        std::size_t size;
        Tally tally;
    };

    std::string_view View(const char* record) const;
    // With `whole`: a block that begins with room for the header and then holds `url`, kept
    // as the record when `url` is new; with `made`, a record already made in a taken block.
    bool Insert(std::string_view url, std::uint64_t hash, const Tally& tally,
                Block* whole = nullptr, const char* made = nullptr);
    std::uint32_t InsertAt(std::string_view url, std::uint64_t hash);
    const char* Store(std::string_view url);
    // Rare: kept out of the look-up's own code.
    [[gnu::noinline]] const char* Keep(Block& whole, std::size_t size);
    void Listed(const char* record, const Tally& tally);
    // Whether `url` is listed; if so, it counts as seen again.
    bool Known(std::string_view url, std::uint64_t hash, const Tally& tally);
    void SeenAgain(std::uint32_t index, const Tally& tally);
    // Lists a record without entering it in the table (Append), and enters all such ones.
    void ListUnindexed(const char* record, const Tally& tally);
    void IndexRest();
    // Takes `memory` of `size` bytes as a block of its own; its place in m_blocks.
    std::uint32_t AddBlock(Block memory, std::size_t size);
    const Span& SpanOf(const char* record) const;
    void Grow();
    void Rehash(std::size_t slots);
    void FetchEntry(const Slot& slot) const;
    void FetchRecord(const Slot& slot) const;
    // Calls `each(i, hashAt(i))` for i in [from, to), in groups whose slots (and, with
    // kRecordsToo, the entries and records they point to) are fetched ahead first, so that the
    // look-ups find them on the way.
    template <bool kRecordsToo, typename HashAt, typename Each>
    void LookUpInGroups(std::size_t from, std::size_t to, HashAt hashAt, Each each);

    template <typename T> using LargeVector = std::vector<T, HugePageAllocator<T>>;
    // Enters a slot in a table that has room and does not hold its record yet.
    static void Place(LargeVector<Slot>& slots, const Slot& slot);

    std::vector<Block> m_blocks;
    char* m_free = nullptr; // unused end of the newest shared block
    std::size_t m_freeSize = 0;
    std::size_t m_blockSize = 0;
    std::vector<Span> m_spans;        // of m_blocks, by where they lie
    LargeVector<const char*> m_order; // records in first-seen order
    LargeVector<Counted> m_counted;   // tallying only: by place in m_order
    LargeVector<Slot> m_slots;        // power-of-two size, at most three quarters full
    // Records of m_order from m_indexed on are not in m_slots yet (see Append).
    bool m_partlyIndexed = false;
    std::size_t m_indexed = 0;
    std::string m_queueBytes;
    std::vector<Pending> m_queue;
    bool m_tally = false;
    std::vector<std::string> m_sources;
    std::uint32_t m_source = 0;
};

} // namespace harvix
