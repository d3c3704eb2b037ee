#include "core/extract/UrlCollector.h"

#include "core/platform/VectorRoom.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <new>

namespace harvix {
namespace {

// Gives freed memory back to the system. The parts of a split read finish together, and the C
// library sets its allocator up on the first trim where nothing else has used it (as under
// AddressSanitizer, which brings its own): two first trims at once then raced in that set-up
// and one walked the heap for ever. One trim at a time.
void TrimHeap()
{
    static std::mutex trimming;
    const std::lock_guard lock(trimming);
    ::malloc_trim(0);
}

constexpr std::size_t kFirstBlock = 64 << 10;
constexpr std::size_t kLargestBlock = 4 << 20;
constexpr std::size_t kFirstSlots = 1024;

// The table grows past three quarters full: with eight-byte slots a probe's run mostly stays in
// one cache line, and at half full the table was a quarter of a large list's memory.
constexpr bool TooFull(std::size_t addresses, std::size_t slots)
{
    return addresses * 4 > slots * 3;
}
constexpr std::size_t kGroup = 32;             // addresses looked up together
constexpr std::size_t kLongestQueued = 4096;   // longer ones skip the queue
constexpr std::size_t kQueueFromSlots = 16384; // smaller tables skip it too

std::uint64_t Load64(const char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint64_t Load32(const char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Multiplies to 128 bits and folds the halves: every input bit reaches every output bit.
std::uint64_t Mix(std::uint64_t a, std::uint64_t b)
{
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

// A fast hash for short byte strings (16 bytes per multiply). Not keyed: the input is the
// user's own file, not an adversary's.
std::uint64_t HashBytes(const char* p, std::size_t n)
{
    constexpr std::uint64_t k0 = 0xa0761d6478bd642fULL;
    constexpr std::uint64_t k1 = 0xe7037ed1a0b428dbULL;
    constexpr std::uint64_t k2 = 0x8ebc6af09c88c6e3ULL;
    std::uint64_t seed = k0 ^ n;
    std::size_t left = n;
    while (left > 16) {
        seed = Mix(Load64(p) ^ k1, Load64(p + 8) ^ seed);
        p += 16;
        left -= 16;
    }
    // The last 1 to 16 bytes, read as two words that may overlap; the length is in the seed.
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (left >= 8) {
        a = Load64(p);
        b = Load64(p + left - 8);
    } else if (left >= 4) {
        a = Load32(p);
        b = Load32(p + left - 4);
    } else if (left > 0) {
        a = (std::uint64_t{static_cast<unsigned char>(p[0])} << 16) |
            (std::uint64_t{static_cast<unsigned char>(p[left / 2])} << 8) |
            static_cast<unsigned char>(p[left - 1]);
    }
    return Mix(k2 ^ n, Mix(a ^ k1, b ^ seed));
}

} // namespace

std::uint64_t HashUrlBytes(std::string_view url)
{
    return HashBytes(url.data(), url.size());
}

UrlCollector::UrlCollector(bool tally) : m_tally(tally) {}

std::string_view UrlCollector::View(const char* record) const
{
    std::size_t size;
    std::memcpy(&size, record, sizeof size);
    return {record + kSizeBytes, size};
}

SharedText UrlCollector::SharedAt(std::size_t i) const
{
    const char* record = m_order[i];
    char* block = m_blocks[SpanOf(record).block].get();
    return SharedText::InBlock(block, static_cast<std::size_t>(record - block) + kSizeBytes,
                               View(record).size());
}

Tally UrlCollector::TallyAt(std::size_t i) const
{
    const Counted& counted = m_counted[i];
    return {counted.count, counted.source, counted.line};
}

std::uint32_t UrlCollector::AddSource(std::string name)
{
    m_sources.push_back(std::move(name));
    m_source = static_cast<std::uint32_t>(m_sources.size() - 1);
    return m_source;
}

bool UrlCollector::Add(std::string_view url, std::uint64_t line)
{
    Flush();
    return Insert(url, HashBytes(url.data(), url.size()), {1, m_source, line});
}

bool UrlCollector::Add(std::string_view url, const Tally& tally)
{
    Flush();
    return Insert(url, HashBytes(url.data(), url.size()), tally);
}

bool UrlCollector::Add(UrlBytes& bytes, std::size_t size, const Tally& tally)
{
    // Only a long address has a block of its own (see Store), and a record ends in a NUL.
    if (bytes.Room() != RecordHeader() || RecordHeader() + size + 1 <= kLargestBlock / 4)
        return Add(std::string_view(bytes.Data(), size), tally);
    if (bytes.Capacity() <= size)
        bytes.Reserve(size + 1);
    return Adopt(Block(bytes.Release()), size, tally);
}

bool UrlCollector::Adopt(Block block, std::size_t size, const Tally& tally)
{
    // Made a block first, so that it goes as one whichever way this ends.
    SharedText::StartBlock(block.get(), size);
    const std::string_view url(block.get() + RecordHeader(), size);
    if (RecordHeader() + size + 1 <= kLargestBlock / 4)
        return Add(url, tally); // too short for a block of its own: copied, and the buffer goes
    block[RecordHeader() + size] = '\0';
    Flush();
    // An address already listed frees the block on the way out.
    return Insert(url, HashBytes(url.data(), url.size()), tally, &block);
}

template <bool kRecordsToo, typename HashAt, typename Each>
void UrlCollector::LookUpInGroups(std::size_t from, std::size_t to, HashAt hashAt, Each each)
{
    std::array<std::uint64_t, kGroup> hashes;
    for (std::size_t start = from; start < to; start += kGroup) {
        const std::size_t end = std::min(to, start + kGroup);
        // A small table stays in the caches: nothing to fetch ahead. The mask is taken again
        // for each group: an insert may have grown the table.
        const bool ahead = m_slots.size() >= kQueueFromSlots;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = start; i < end; ++i) {
            hashes[i - start] = hashAt(i);
            if (ahead)
                __builtin_prefetch(&m_slots[hashes[i - start] & mask]);
        }
        if (kRecordsToo && ahead) {
            for (std::size_t i = start; i < end; ++i)
                FetchEntry(m_slots[hashes[i - start] & mask]);
            for (std::size_t i = start; i < end; ++i)
                FetchRecord(m_slots[hashes[i - start] & mask]);
        }
        for (std::size_t i = start; i < end; ++i)
            each(i, hashes[i - start]);
    }
}

bool UrlCollector::Append(UrlCollector& later, std::uint64_t lineOffset,
                          const std::function<bool()>& between)
{
    constexpr std::size_t kBetweenEvery = 16384;
    Flush();
    IndexRest(); // an earlier part appended before: its addresses are looked up too
    // The later part's look-ups are done: its table goes first, and each of its blocks as soon
    // as its addresses are across, so that the two never take all their memory at once.
    later.DropIndex();
    // Its addresses are distinct, so each is looked up here but not entered: the table stays
    // as it is unless more is added after (IndexRest), which a read's last part never is.
    const std::size_t count = later.Size();
    m_order.reserve(m_order.size() + count);
    if (m_tally)
        m_counted.reserve(m_counted.size() + count);
    if (m_slots.empty())
        m_slots.resize(kFirstSlots);
    const bool tallies = later.Tallies() && Tallies();
    const Span* shared = nullptr; // where the later part's block being read lies
    const auto append = [&](std::size_t i, std::uint64_t hash) {
        Tally tally{1, m_source, 0};
        if (tallies) {
            tally = later.TallyAt(i);
            tally.source = m_source;
            tally.line += lineOffset;
        }
        const char* record = later.m_order[i];
        const std::string_view url = later.View(record);
        // So long a record has a block of its own (see Store and Keep), which moves over.
        if (RecordHeader() + url.size() + 1 > kLargestBlock / 4) {
            Block whole = std::move(later.m_blocks[later.SpanOf(record).block]);
            if (!Known(url, hash, tally))
                ListUnindexed(Keep(whole, url.size()), tally);
            return;
        }
        // Shared blocks fill one after another: one left behind holds nothing more to read.
        if (shared == nullptr || std::less<>()(record, shared->start) ||
            !std::less<>()(record, shared->start + shared->size)) {
            if (shared != nullptr)
                later.m_blocks[shared->block].reset();
            shared = &later.SpanOf(record);
        }
        if (!Known(url, hash, tally))
            ListUnindexed(Store(url), tally);
    };
    for (std::size_t from = 0; from < count; from += kBetweenEvery) {
        const std::size_t to = std::min(count, from + kBetweenEvery);
        LookUpInGroups<true>(
            from, to,
            [&](std::size_t i) {
                const std::string_view url = later.View(later.m_order[i]);
                return HashBytes(url.data(), url.size());
            },
            append);
        if (to < count) {
            // What of the later list is across needs no memory any more.
            Discard(later.m_order.data(), to * sizeof(later.m_order[0]));
            if (tallies)
                Discard(later.m_counted.data(), to * sizeof(later.m_counted[0]));
            if (between && !between()) {
                later.Clear();
                return false;
            }
        }
    }
    later.Clear();
    return true;
}

bool UrlCollector::Known(std::string_view url, std::uint64_t hash, const Tally& tally)
{
    const std::size_t mask = m_slots.size() - 1;
    const auto low = static_cast<std::uint32_t>(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.place == 0)
            return false;
        if (slot.hash == low && View(m_order[slot.place - 1]) == url) {
            SeenAgain(slot.place - 1, tally);
            return true;
        }
    }
}

void UrlCollector::SeenAgain(std::uint32_t index, const Tally& tally)
{
    if (!m_tally)
        return;
    Counted& counted = m_counted[index];
    // An address listed without a count (edited by hand) takes its place from the first time
    // it is seen again.
    if (counted.count == 0) {
        counted.line = tally.line;
        counted.source = tally.source;
    }
    counted.count += tally.count;
}

void UrlCollector::ListUnindexed(const char* record, const Tally& tally)
{
    if (m_order.size() >= UINT32_MAX)
        throw std::bad_alloc(); // more than a slot can number
    if (!m_partlyIndexed) {
        m_indexed = m_order.size();
        m_partlyIndexed = true;
    }
    Listed(record, tally);
}

void UrlCollector::IndexRest()
{
    if (!m_partlyIndexed)
        return;
    std::size_t slots = std::max(m_slots.size(), kFirstSlots);
    while (TooFull(m_order.size(), slots))
        slots *= 2;
    if (slots != m_slots.size())
        Rehash(slots);
    for (std::size_t n = m_indexed; n < m_order.size(); ++n) {
        const std::string_view url = View(m_order[n]);
        Place(m_slots, {static_cast<std::uint32_t>(HashBytes(url.data(), url.size())),
                        static_cast<std::uint32_t>(n + 1)});
    }
    m_partlyIndexed = false;
}

void UrlCollector::Queue(std::string_view url, std::uint64_t line)
{
    Queue(url, Tally{1, m_source, line});
}

void UrlCollector::Queue(std::string_view url, const Tally& tally)
{
    // A small table stays in the caches, so a look-up has nothing to wait for; and copying a
    // long address twice would cost more than a wait on memory saves.
    if (m_slots.size() < kQueueFromSlots || url.size() > kLongestQueued) {
        Add(url, tally);
        return;
    }
    m_queue.push_back({m_queueBytes.size(), url.size(), tally});
    m_queueBytes.append(url);
    if (m_queue.size() == kGroup)
        Flush();
}

void UrlCollector::Flush()
{
    if (m_queue.empty())
        return;
    if (m_slots.empty())
        m_slots.resize(kFirstSlots);
    // The prefetches are only hints: an insert that grows the table in between costs speed,
    // never correctness.
    const char* bytes = m_queueBytes.data();
    LookUpInGroups<true>(
        0, m_queue.size(),
        [&](std::size_t i) { return HashBytes(bytes + m_queue[i].offset, m_queue[i].size); },
        [&](std::size_t i, std::uint64_t hash) {
            const Pending& p = m_queue[i];
            Insert({bytes + p.offset, p.size}, hash, p.tally);
        });
    m_queue.clear();
    m_queueBytes.clear();
}

void UrlCollector::AddGroup(const std::string_view* urls, std::size_t count,
                            const std::uint64_t* lines)
{
    Flush();
    if (m_slots.empty())
        m_slots.resize(kFirstSlots);
    LookUpInGroups<true>(
        0, count, [&](std::size_t i) { return HashBytes(urls[i].data(), urls[i].size()); },
        [&](std::size_t i, std::uint64_t hash) {
            Insert(urls[i], hash, Tally{1, m_source, lines ? lines[i] : 0});
        });
}

void UrlCollector::TakeBlocks(std::vector<std::pair<Block, std::size_t>> blocks)
{
    for (auto& [block, size] : blocks)
        AddBlock(std::move(block), size);
}

bool UrlCollector::AddRecord(const char* record, std::uint64_t hash)
{
    Flush();
    return Insert(View(record), hash, Tally{}, nullptr, record);
}

void UrlCollector::AddRecords(const MadeRecord* records, std::size_t count)
{
    Flush();
    if (m_slots.empty())
        m_slots.resize(kFirstSlots);
    // A new record is not read at all, so fetching the slots ahead is what there is to win.
    LookUpInGroups<false>(
        0, count, [&](std::size_t i) { return records[i].hash; },
        [&](std::size_t i, std::uint64_t hash) {
            Insert(View(records[i].record), hash, Tally{}, nullptr, records[i].record);
        });
}

void UrlCollector::LookUpGroup(const std::string_view* urls, const std::uint64_t* hashes,
                               std::size_t count, std::uint32_t* index)
{
    Flush();
    if (m_partlyIndexed)
        IndexRest();
    if (m_slots.empty())
        m_slots.resize(kFirstSlots);
    LookUpInGroups<true>(
        0, count, [&](std::size_t i) { return hashes[i]; },
        [&](std::size_t i, std::uint64_t hash) { index[i] = InsertAt(urls[i], hash); });
}

// Insert without tallies, for LookUpGroup: where the address is in the list.
std::uint32_t UrlCollector::InsertAt(std::string_view url, std::uint64_t hash)
{
    const std::size_t mask = m_slots.size() - 1;
    const auto low = static_cast<std::uint32_t>(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (slot.place == 0) {
            if (m_order.size() >= UINT32_MAX)
                throw std::bad_alloc(); // more than a slot can number
            Listed(Store(url), Tally{});
            slot = {low, static_cast<std::uint32_t>(m_order.size())};
            if (TooFull(m_order.size(), m_slots.size()))
                Grow();
            return static_cast<std::uint32_t>(m_order.size() - 1);
        }
        if (slot.hash == low && View(m_order[slot.place - 1]) == url)
            return slot.place - 1;
    }
}

void UrlCollector::TakeBlocksOf(UrlCollector& other)
{
    std::vector<std::size_t> sizes(other.m_blocks.size());
    for (const Span& span : other.m_spans)
        sizes[span.block] = span.size;
    for (std::size_t i = 0; i < other.m_blocks.size(); ++i) {
        if (other.m_blocks[i])
            AddBlock(std::move(other.m_blocks[i]), sizes[i]);
    }
    other.m_blocks.clear();
    other.m_spans.clear();
    other.m_free = nullptr;
    other.m_freeSize = 0;
}

void UrlCollector::ListNew(const char* const* records, std::size_t count, std::size_t more)
{
    Flush();
    if (count == 0)
        return;
    if (m_order.size() + count + more >= UINT32_MAX)
        throw std::bad_alloc(); // more than a slot can number
    if (m_order.capacity() < m_order.size() + count)
        m_order.reserve(m_order.size() + count + more);
    if (!m_partlyIndexed) {
        m_indexed = m_order.size();
        m_partlyIndexed = true;
    }
    m_order.insert(m_order.end(), records, records + count);
}

bool UrlCollector::Insert(std::string_view url, std::uint64_t hash, const Tally& tally,
                          Block* whole, const char* made)
{
    if (m_partlyIndexed) [[unlikely]]
        IndexRest();
    if (m_slots.empty())
        m_slots.resize(kFirstSlots);
    const std::size_t mask = m_slots.size() - 1;
    const auto low = static_cast<std::uint32_t>(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (slot.place == 0) {
            if (m_order.size() >= UINT32_MAX)
                throw std::bad_alloc(); // more than a slot can number
            // Stored and listed before the slot points to it: running out of memory on the
            // way leaves the list as it was.
            const char* record = made != nullptr    ? made
                                 : whole != nullptr ? Keep(*whole, url.size())
                                                    : Store(url);
            Listed(record, tally);
            slot = {low, static_cast<std::uint32_t>(m_order.size())};
            if (TooFull(m_order.size(), m_slots.size()))
                Grow();
            return true;
        }
        if (slot.hash == low && View(m_order[slot.place - 1]) == url) {
            SeenAgain(slot.place - 1, tally);
            return false;
        }
    }
}

void UrlCollector::Listed(const char* record, const Tally& tally)
{
    // Room first, so that a failure leaves the lists of equal length.
    RoomForOneMore(m_order);
    if (m_tally)
        RoomForOneMore(m_counted);
    m_order.push_back(record);
    if (m_tally)
        m_counted.push_back({tally.count, tally.line, tally.source});
}

const char* UrlCollector::Store(std::string_view url)
{
    const std::size_t need = kSizeBytes + url.size() + 1;
    char* record;
    if (need <= m_freeSize) {
        record = m_free;
        m_free += need;
        m_freeSize -= need;
    } else {
        // Blocks double up to a limit: small lists stay small, large ones allocate rarely.
        // A long address gets a block of its own, and the current block stays in use.
        const std::size_t smaller =
            m_blockSize == 0 ? kFirstBlock : std::min(kLargestBlock, 2 * m_blockSize);
        const bool own = SharedText::kBlockHeader + need > kLargestBlock / 4;
        const std::size_t block = need > smaller / 4 ? kLargestBlock : smaller;
        // A shared block's header is part of its size: a huge page more would be touched for it.
        const std::size_t bytes = own ? SharedText::kBlockHeader + need : block;
        Block memory(static_cast<char*>(AllocateHuge(bytes)));
        SharedText::StartBlock(memory.get(), own ? url.size() : 0);
        record = memory.get() + SharedText::kBlockHeader;
        AddBlock(std::move(memory), bytes);
        if (!own) {
            m_blockSize = block;
            m_free = record + need;
            m_freeSize = block - SharedText::kBlockHeader - need;
        }
    }
    const std::size_t size = url.size();
    std::memcpy(record, &size, sizeof size);
    if (!url.empty())
        std::memcpy(record + kSizeBytes, url.data(), url.size());
    record[kSizeBytes + size] = '\0';
    return record;
}

const char* UrlCollector::Keep(Block& whole, std::size_t size)
{
    char* record = whole.get() + SharedText::kBlockHeader;
    AddBlock(std::move(whole), RecordHeader() + size + 1);
    std::memcpy(record, &size, sizeof size);
    return record;
}

std::uint32_t UrlCollector::AddBlock(Block memory, std::size_t size)
{
    RoomForOneMore(m_blocks);
    RoomForOneMore(m_spans);
    const auto block = static_cast<std::uint32_t>(m_blocks.size());
    const Span span{memory.get(), size, block};
    m_spans.insert(std::upper_bound(m_spans.begin(), m_spans.end(), span,
                                    [](const Span& a, const Span& b) {
                                        return std::less<>()(a.start, b.start);
                                    }),
                   span);
    m_blocks.push_back(std::move(memory));
    return block;
}

const UrlCollector::Span& UrlCollector::SpanOf(const char* record) const
{
    const auto after =
        std::upper_bound(m_spans.begin(), m_spans.end(), record,
                         [](const char* r, const Span& s) { return std::less<>()(r, s.start); });
    return *std::prev(after);
}

void UrlCollector::Reserve(std::size_t count)
{
    Flush();
    IndexRest();
    const std::size_t total = m_order.size() + count;
    std::size_t slots = std::max(m_slots.size(), kFirstSlots);
    while (TooFull(total, slots))
        slots *= 2;
    if (slots > m_slots.size())
        Rehash(slots);
    m_order.reserve(total);
    if (m_tally)
        m_counted.reserve(total);
}

void UrlCollector::Place(LargeVector<Slot>& slots, const Slot& slot)
{
    const std::size_t mask = slots.size() - 1;
    std::size_t i = slot.hash & mask;
    while (slots[i].place != 0)
        i = (i + 1) & mask;
    slots[i] = slot;
}

// The stages of a group's look-ups ahead of them, each a pass over the group, so that the
// waits on memory overlap: the list's entry of an occupied slot, then its record.
void UrlCollector::FetchEntry(const Slot& slot) const
{
    if (slot.place != 0) {
        __builtin_prefetch(&m_order[slot.place - 1]);
        if (m_tally)
            __builtin_prefetch(&m_counted[slot.place - 1], 1);
    }
}

void UrlCollector::FetchRecord(const Slot& slot) const
{
    if (slot.place != 0) {
        const char* record = m_order[slot.place - 1];
        __builtin_prefetch(record);
        __builtin_prefetch(record + 64); // an address often runs into a second line
    }
}

void UrlCollector::Grow()
{
    Rehash(m_slots.size() * 2);
}

void UrlCollector::Rehash(std::size_t size)
{
    LargeVector<Slot> slots(size);
    for (const Slot& slot : m_slots) {
        if (slot.place != 0)
            Place(slots, slot);
    }
    m_slots = std::move(slots);
}

std::vector<std::string> UrlCollector::Take()
{
    Flush();
    std::vector<std::string> out;
    out.reserve(m_order.size());
    for (const char* record : m_order)
        out.emplace_back(View(record));
    Clear();
    return out;
}

void UrlCollector::DropIndex()
{
    Flush();
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_partlyIndexed = false;
    TrimHeap();
}

void UrlCollector::Clear()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_free = nullptr;
    m_freeSize = 0;
    m_blockSize = 0;
    m_order.clear();
    m_order.shrink_to_fit();
    m_spans.clear();
    m_counted.clear();
    m_counted.shrink_to_fit();
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_partlyIndexed = false;
    m_queue.clear();
    m_queueBytes.clear();
    m_sources.clear();
    m_source = 0;
    // The allocator keeps freed memory for the process; a million addresses are worth
    // handing back to the system at once.
    TrimHeap();
}

} // namespace harvix
