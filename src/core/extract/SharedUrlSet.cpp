#include "core/extract/SharedUrlSet.h"

#include "core/platform/VectorRoom.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace harvix {
namespace {

constexpr std::size_t kGroup = 32;               // look-ups under one shared lock
constexpr std::size_t kLongestQueued = 4096;     // longer ones are looked up in place
constexpr std::size_t kFirstBlock = 64 << 10;    // a part's blocks of records double from here
constexpr std::size_t kLargestBlock = kHugePage; // to here: 15 parts waste little at their ends
constexpr std::size_t kFirstSlots = 1 << 14;
constexpr unsigned kPlaceBits = 40; // a place: the part above these bits, its order below

std::size_t RoundUp(std::size_t n)
{
    return (n + 7) & ~std::size_t{7};
}

} // namespace

struct SharedUrlSet::Record
{
    std::uint64_t hash;
    std::atomic<std::uint64_t> first;
    std::size_t size;
};

SharedUrlSet::SharedUrlSet(std::size_t parts) : m_parts(std::max<std::size_t>(parts, 1))
{
    // A group of look-ups may add up to kGroup addresses from each part before the next
    // check for room, so the table keeps that much free besides its half.
    m_slotCount = std::max(kFirstSlots, std::bit_ceil(8 * m_parts * kGroup));
    m_slots = MakeSlots(m_slotCount);
}

SharedUrlSet::Slots SharedUrlSet::MakeSlots(std::size_t count)
{
    auto* table = static_cast<Slot*>(AllocateHuge(count * sizeof(Slot)));
    for (std::size_t i = 0; i < count; ++i)
        new (&table[i]) Slot{{nullptr}, {0}};
    return Slots(table);
}

std::string_view SharedUrlSet::View(const Record* record)
{
    return {reinterpret_cast<const char*>(record + 1), record->size};
}

bool SharedUrlSet::NeedsRoom() const
{
    return 2 * (m_used.load(std::memory_order_relaxed) + m_parts * kGroup) > m_slotCount;
}

void SharedUrlSet::Grow()
{
    const std::unique_lock lock(m_mutex);
    if (!NeedsRoom())
        return; // another part grew it meanwhile
    const std::size_t count = m_slotCount * 2;
    Slots table = MakeSlots(count);
    const std::size_t mask = count - 1;
    for (std::size_t i = 0; i < m_slotCount; ++i) {
        Record* record = m_slots[i].record.load(std::memory_order_relaxed);
        if (record == nullptr)
            continue;
        std::size_t at = record->hash & mask;
        while (table[at].record.load(std::memory_order_relaxed) != nullptr)
            at = (at + 1) & mask;
        table[at].record.store(record, std::memory_order_relaxed);
        table[at].hash.store(record->hash, std::memory_order_relaxed);
    }
    m_slots = std::move(table);
    m_slotCount = count;
}

SharedUrlSet::Part::Part(SharedUrlSet& set, std::size_t index)
    : m_set(set), m_first(std::uint64_t{index} << kPlaceBits)
{
}

void SharedUrlSet::Part::Add(std::string_view url)
{
    const std::uint64_t place = NextPlace();
    if (url.size() > kLongestQueued) {
        Flush();
        const std::uint64_t hash = HashUrlBytes(url);
        for (;;) {
            std::shared_lock lock(m_set.m_mutex);
            if (!m_set.NeedsRoom()) {
                LookUp(url, hash, place);
                m_set.m_used.fetch_add(std::exchange(m_stored, 0), std::memory_order_relaxed);
                return;
            }
            lock.unlock();
            m_set.Grow();
        }
    }
    m_queue.push_back({m_queueBytes.size(), url.size(), 0, place});
    m_queueBytes.append(url);
    if (m_queue.size() == kGroup)
        Flush();
}

void SharedUrlSet::Part::Adopt(UrlBytes& bytes, std::size_t size)
{
    const std::uint64_t place = NextPlace();
    RoomForOneMore(m_large);
    if (bytes.Capacity() <= size)
        bytes.Reserve(size + 1); // the list ends it with a NUL
    UrlCollector::Block block(bytes.Release());
    SharedText::StartBlock(block.get(), size); // so that it goes as a block whatever happens
    m_large.push_back({place, size, std::move(block)});
}

void SharedUrlSet::Part::Flush()
{
    if (m_queue.empty())
        return;
    const char* bytes = m_queueBytes.data();
    for (Pending& p : m_queue)
        p.hash = HashUrlBytes({bytes + p.offset, p.size});
    for (;;) {
        std::shared_lock lock(m_set.m_mutex);
        if (m_set.NeedsRoom()) {
            lock.unlock();
            m_set.Grow();
            continue;
        }
        // Fetch the slots, then the records they point to, then compare, with both already
        // on the way (as UrlCollector::Flush does).
        const std::size_t mask = m_set.m_slotCount - 1;
        for (const Pending& p : m_queue)
            __builtin_prefetch(&m_set.m_slots[p.hash & mask]);
        for (const Pending& p : m_queue) {
            if (const Record* record =
                    m_set.m_slots[p.hash & mask].record.load(std::memory_order_relaxed)) {
                __builtin_prefetch(record);
                __builtin_prefetch(reinterpret_cast<const char*>(record) + 64);
            }
        }
        for (const Pending& p : m_queue)
            LookUp({bytes + p.offset, p.size}, p.hash, p.place);
        // What this group stored is at most kGroup, which every other part's check allows for.
        m_set.m_used.fetch_add(std::exchange(m_stored, 0), std::memory_order_relaxed);
        break;
    }
    m_queue.clear();
    m_queueBytes.clear();
}

// Under the shared lock.
void SharedUrlSet::Part::LookUp(std::string_view url, std::uint64_t hash, std::uint64_t place)
{
    const std::size_t need = sizeof(Record) + url.size() + 1;
    Record* mine = nullptr;
    RoomForOneMore(m_made);
    const std::size_t mask = m_set.m_slotCount - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_set.m_slots[i];
        Record* record = slot.record.load(std::memory_order_acquire);
        if (record == nullptr) {
            if (mine == nullptr) {
                // Written whole before it is shown to the other parts.
                mine = new (Reserve(need)) Record{hash, {place}, url.size()};
                if (!url.empty())
                    std::memcpy(reinterpret_cast<char*>(mine + 1), url.data(), url.size());
                reinterpret_cast<char*>(mine + 1)[url.size()] = '\0';
            }
            if (slot.record.compare_exchange_strong(record, mine, std::memory_order_acq_rel,
                                                    std::memory_order_acquire)) {
                slot.hash.store(hash, std::memory_order_relaxed);
                Commit(reinterpret_cast<const char*>(mine), need);
                m_made.emplace_back(place, mine); // cannot throw: room was made above
                ++m_stored;
                return;
            }
            // Another part took the slot first: `record` is what it put there.
        }
        const std::uint64_t seen = slot.hash.load(std::memory_order_relaxed);
        if ((seen == 0 || seen == hash) && record->hash == hash && View(record) == url) {
            std::uint64_t first = record->first.load(std::memory_order_relaxed);
            while (place < first &&
                   !record->first.compare_exchange_weak(first, place, std::memory_order_relaxed)) {
            }
            return; // what was reserved stays free for the next one
        }
    }
}

char* SharedUrlSet::Part::Reserve(std::size_t need)
{
    m_own.reset(); // a long one reserved before and not taken
    const std::size_t text = need - sizeof(Record) - 1;
    need = RoundUp(need);
    if (need <= m_freeSize)
        return m_free;
    const std::size_t block =
        m_blockSize == 0 ? kFirstBlock : std::min(kLargestBlock, 2 * m_blockSize);
    // Room for it in the list first: once shown to the other parts, it must be kept.
    RoomForOneMore(m_blocks);
    if (need > block / 4) {
        m_ownSize = SharedText::kBlockHeader + need;
        m_own.reset(static_cast<char*>(AllocateHuge(m_ownSize)));
        SharedText::StartBlock(m_own.get(), text);
        return m_own.get() + SharedText::kBlockHeader;
    }
    Block fresh(static_cast<char*>(AllocateHuge(block)));
    SharedText::StartBlock(fresh.get());
    m_blocks.emplace_back(std::move(fresh), block);
    m_blockSize = block;
    m_free = m_blocks.back().first.get() + SharedText::kBlockHeader;
    m_freeSize = block - SharedText::kBlockHeader;
    return m_free;
}

void SharedUrlSet::Part::Commit(const char* record, std::size_t need)
{
    need = RoundUp(need);
    if (m_own && record == m_own.get() + SharedText::kBlockHeader) {
        m_blocks.emplace_back(std::move(m_own), m_ownSize); // cannot throw: Reserve made room
        return;
    }
    m_free += need;
    m_freeSize -= need;
}

void SharedUrlSet::MoveInto(UrlCollector& collected, std::size_t lastPart, std::vector<Part*> parts)
{
    using Entry = std::pair<std::uint64_t, const Record*>; // a first place and its record
    const auto byPlace = [](const Entry& a, const Entry& b) { return a.first < b.first; };
    const std::uint64_t end = (std::uint64_t{lastPart} + 1) << kPlaceBits;
    // The records that kept the place they were stored with are in order already, part after
    // part; only those an earlier part saw first need sorting, and then merging in.
    std::vector<Entry> entries;
    entries.reserve(m_used.load());
    std::vector<Entry> seenBefore;
    for (Part* part : parts) {
        for (const auto& [place, record] : part->m_made) {
            const std::uint64_t first = record->first.load(std::memory_order_relaxed);
            if (first >= end)
                continue;
            if (first == place)
                entries.emplace_back(first, record);
            else
                seenBefore.emplace_back(first, record);
        }
        part->m_made.clear();
        part->m_made.shrink_to_fit();
    }
    m_slots.reset();
    m_slotCount = 0;
    m_used = 0;
    // Room in the list for all of them at once, rather than growing it step by step.
    collected.Reserve(entries.size() + seenBefore.size());
    std::sort(seenBefore.begin(), seenBefore.end(), byPlace);
    const auto inOrder = static_cast<std::ptrdiff_t>(entries.size());
    entries.insert(entries.end(), seenBefore.begin(), seenBefore.end());
    seenBefore.clear();
    seenBefore.shrink_to_fit();
    std::inplace_merge(entries.begin(), entries.begin() + inOrder, entries.end(), byPlace);

    std::vector<Part::Large*> large;
    for (Part* part : parts) {
        for (Part::Large& address : part->m_large) {
            if (address.place < end)
                large.push_back(&address);
        }
    }
    std::sort(large.begin(), large.end(),
              [](const Part::Large* a, const Part::Large* b) { return a->place < b->place; });

    for (Part* part : parts) {
        collected.TakeBlocks(std::move(part->m_blocks));
        part->m_blocks.clear();
        part->m_free = nullptr;
        part->m_freeSize = 0;
    }
    // Handed over a few thousand at a time, between the huge ones in their places.
    std::vector<UrlCollector::MadeRecord> made;
    made.reserve(std::min<std::size_t>(entries.size(), 4096));
    // The same address may be both huge in one part and not in another (a chunk larger than
    // a huge address); added in order, the later one is then no new address.
    const Tally once{1, collected.CurrentSource(), 0};
    auto next = large.begin();
    const auto addMade = [&] {
        collected.AddRecords(made.data(), made.size());
        made.clear();
    };
    for (const Entry& entry : entries) {
        if (next != large.end() && (*next)->place < entry.first) {
            addMade();
            for (; next != large.end() && (*next)->place < entry.first; ++next)
                collected.Adopt(std::move((*next)->block), (*next)->size, once);
        }
        made.push_back({reinterpret_cast<const char*>(&entry.second->size), entry.second->hash});
        if (made.size() == made.capacity())
            addMade();
    }
    addMade();
    for (; next != large.end(); ++next)
        collected.Adopt(std::move((*next)->block), (*next)->size, once);
    for (Part* part : parts)
        part->m_large.clear();
}

} // namespace harvix
