#include "core/extract/PartitionedUrlSet.h"

#include "core/platform/VectorRoom.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace harvix {
namespace {

constexpr std::size_t kGroupSize = 64;       // addresses handed over at a time
constexpr std::size_t kGroupBytes = 8 << 10; // or fewer, when they are long
// Groups on their way from one thread to another: enough that a thread held up for a while (a
// fresh page of memory can take milliseconds here) seldom stops those that hand over to it,
// and fewer for each with many threads, so that what they hold stays bounded.
constexpr std::size_t kMostRingGroups = 32;
constexpr std::size_t kLeastRingGroups = 8;
constexpr std::size_t kGroupsToOne = 96; // from all the others, at most (unless at the least)
constexpr unsigned kPlaceBits = 40;      // a place: the piece above these bits, its order below
constexpr auto kWaitSlice = std::chrono::milliseconds(50);
using Clock = std::chrono::steady_clock;

} // namespace

// Groups from one thread to another, written by the one and read by the other only.
struct PartitionedUrlSet::Ring
{
    explicit Ring(std::size_t size) : groups(size) {}
    std::vector<Group> groups;
    alignas(64) std::atomic<std::size_t> head{0}; // taken in so far
    alignas(64) std::atomic<std::size_t> tail{0}; // handed over so far
};

PartitionedUrlSet::PartitionedUrlSet(std::size_t threads, std::size_t pieces,
                                     std::size_t firstShared, std::atomic<bool>& stop)
    : m_threads(std::max<std::size_t>(threads, 1)), m_stop(stop), m_pieces(pieces),
      m_nextPiece(firstShared)
{
    const std::size_t groups = m_threads > 1 ? std::clamp(kGroupsToOne / (m_threads - 1),
                                                          kLeastRingGroups, kMostRingGroups)
                                             : kLeastRingGroups;
    m_rings.resize(m_threads * m_threads);
    for (std::size_t from = 0; from < m_threads; ++from) {
        for (std::size_t to = 0; to < m_threads; ++to) {
            if (from != to)
                m_rings[from * m_threads + to] = std::make_unique<Ring>(groups);
        }
    }
    for (std::size_t k = 0; k < m_threads; ++k)
        m_keepers.push_back(std::make_unique<Keeper>(*this, k));
}

PartitionedUrlSet::~PartitionedUrlSet() = default;

bool PartitionedUrlSet::NextPiece(std::size_t& piece)
{
    piece = m_nextPiece.fetch_add(1, std::memory_order_relaxed);
    return piece < m_pieces.size();
}

void PartitionedUrlSet::Stop()
{
    m_stop.store(true);
    WakeAll();
}

void PartitionedUrlSet::Wake(std::size_t thread)
{
    Keeper& keeper = *m_keepers[thread];
    // Against the sleeper's fence between telling that it sleeps and looking once more: either
    // it sees what was handed over, or this sees it asleep.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (keeper.m_sleeping.load(std::memory_order_relaxed)) {
        const std::lock_guard lock(keeper.m_sleepMutex);
        keeper.m_wake.notify_one();
    }
}

void PartitionedUrlSet::WakeAll()
{
    for (std::size_t k = 0; k < m_threads; ++k)
        Wake(k);
}

PartitionedUrlSet::Keeper::Keeper(PartitionedUrlSet& set, std::size_t index)
    : m_set(set), m_index(index), m_out(set.m_threads)
{
}

void PartitionedUrlSet::Keeper::StartPiece(std::size_t piece)
{
    EndPiece();
    m_piece = piece;
    m_first = std::uint64_t{piece} << kPlaceBits;
    m_count = 0;
}

void PartitionedUrlSet::Keeper::EndPiece()
{
    if (m_piece < m_set.m_pieces.size())
        m_set.m_pieces[m_piece].count = m_count;
}

void PartitionedUrlSet::Keeper::Add(std::string_view url)
{
    const std::uint64_t place = m_first + m_count++;
    const std::uint64_t hash = HashUrlBytes(url);
    const std::size_t to = m_set.OwnerOf(hash);
    Group& group = m_out[to];
    group.entries.push_back({hash, place, group.bytes.size(), url.size()});
    group.bytes.append(url);
    if (group.entries.size() == kGroupSize || group.bytes.size() >= kGroupBytes)
        Send(to);
}

void PartitionedUrlSet::Keeper::Adopt(UrlBytes& bytes, std::size_t size)
{
    const std::uint64_t place = m_first + m_count++;
    std::vector<Large>& large = m_set.m_pieces[m_piece].large;
    RoomForOneMore(large);
    if (bytes.Capacity() <= size)
        bytes.Reserve(size + 1); // the list ends it with a NUL
    UrlCollector::Block block(bytes.Release());
    SharedText::StartBlock(block.get(), size); // so that it goes as a block whatever happens
    large.push_back({place, size, std::move(block)});
}

void PartitionedUrlSet::Keeper::Send(std::size_t to)
{
    Group& group = m_out[to];
    if (to == m_index) {
        LookUp(group);
        group.Clear();
        return;
    }
    Ring& ring = m_set.RingOf(m_index, to);
    const std::size_t tail = ring.tail.load(std::memory_order_relaxed);
    const auto hasRoom = [&] {
        return tail - ring.head.load(std::memory_order_acquire) < ring.groups.size();
    };
    // A full ring waits for its reader, which may itself wait for room here: so this thread
    // takes in while it waits, and no two threads can wait on each other.
    while (!hasRoom()) {
        if (TakeIn())
            continue;
        if (!Sleep([&] { return hasRoom() || Waiting(); }, Clock::time_point::max())) {
            group.Clear(); // stopped: nothing more counts
            return;
        }
    }
    std::swap(ring.groups[tail % ring.groups.size()], group);
    ring.tail.store(tail + 1, std::memory_order_release);
    m_set.Wake(to);
    TakeIn();
}

bool PartitionedUrlSet::Keeper::Waiting() const
{
    for (std::size_t from = 0; from < m_set.m_threads; ++from) {
        if (from == m_index)
            continue;
        const Ring& ring = m_set.RingOf(from, m_index);
        if (ring.head.load(std::memory_order_relaxed) != ring.tail.load(std::memory_order_acquire))
            return true;
    }
    return false;
}

bool PartitionedUrlSet::Keeper::TakeIn()
{
    bool took = false;
    // Starting after itself, so that no thread's ring is always taken in last.
    for (std::size_t step = 1; step < m_set.m_threads; ++step) {
        const std::size_t from = (m_index + step) % m_set.m_threads;
        Ring& ring = m_set.RingOf(from, m_index);
        std::size_t head = ring.head.load(std::memory_order_relaxed);
        const std::size_t tail = ring.tail.load(std::memory_order_acquire);
        if (head == tail)
            continue;
        for (; head != tail; ++head) {
            Group& group = ring.groups[head % ring.groups.size()];
            LookUp(group);
            group.Clear(); // keeps its room for the writer's next group
            ring.head.store(head + 1, std::memory_order_release);
        }
        m_set.Wake(from);
        took = true;
    }
    return took;
}

void PartitionedUrlSet::Keeper::LookUp(const Group& group)
{
    const std::size_t count = group.entries.size();
    if (count == 0)
        return;
    std::array<std::string_view, kGroupSize> urls;
    std::array<std::uint64_t, kGroupSize> hashes;
    std::array<std::uint32_t, kGroupSize> indexes;
    for (std::size_t i = 0; i < count; ++i) {
        const Entry& entry = group.entries[i];
        urls[i] = {group.bytes.data() + entry.offset, entry.size};
        hashes[i] = entry.hash;
    }
    if (m_places.capacity() < m_places.size() + count)
        m_places.reserve(std::max(2 * m_places.capacity(), m_places.size() + count));
    m_kept.LookUpGroup(urls.data(), hashes.data(), count, indexes.data());
    // The new ones are numbered in the group's order, so the first of each is the new one.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t place = group.entries[i].place;
        if (indexes[i] == m_places.size()) {
            m_places.push_back(place);
        } else if (std::uint64_t& first = m_places[indexes[i]]; place < first) {
            first = place;
        }
    }
}

bool PartitionedUrlSet::Keeper::Sleep(const std::function<bool()>& ready, Clock::time_point until)
{
    std::unique_lock lock(m_sleepMutex);
    m_sleeping.store(true, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst); // see Wake
    if (!m_set.m_stop.load() && !ready()) {
        if (until != Clock::time_point::max())
            m_wake.wait_until(lock, until);
        else
            m_wake.wait(lock);
    }
    m_sleeping.store(false, std::memory_order_relaxed);
    return !m_set.m_stop.load();
}

// Counts this thread in `count`, then waits for all the others to be counted, taking in
// meanwhile.
bool PartitionedUrlSet::Keeper::WaitForAll(std::atomic<std::size_t>& count,
                                           const std::function<bool()>& keepWaiting)
{
    count.fetch_add(1, std::memory_order_acq_rel);
    m_set.WakeAll();
    const auto all = [&] { return count.load(std::memory_order_acquire) == m_set.m_threads; };
    Clock::time_point ask = keepWaiting ? Clock::now() + kWaitSlice : Clock::time_point::max();
    for (;;) {
        if (m_set.m_stop.load())
            return false;
        TakeIn();
        if (all())
            return true;
        if (keepWaiting && Clock::now() >= ask) {
            if (!keepWaiting()) {
                m_set.Stop();
                return false;
            }
            ask = Clock::now() + kWaitSlice;
        }
        if (!Sleep([&] { return Waiting() || all(); }, ask))
            return false;
    }
}

bool PartitionedUrlSet::Keeper::Finish(const std::function<bool()>& keepWaiting)
{
    EndPiece();
    for (std::size_t to = 0; to < m_set.m_threads; ++to) {
        if (!m_out[to].entries.empty())
            Send(to);
    }
    if (!WaitForAll(m_set.m_done, keepWaiting))
        return false;
    // Everything the others handed over came before they counted themselves done.
    TakeIn();
    m_kept.DropIndex();
    if (!WaitForAll(m_set.m_lookedUp, keepWaiting))
        return false;
    for (std::size_t piece = 0; (piece = m_set.m_nextMerge.fetch_add(
                                     1, std::memory_order_relaxed)) < m_set.m_pieces.size();)
        Merge(piece);
    return !m_set.m_stop.load();
}

// The addresses first seen in `piece`, in order: each one's order in the piece numbers its
// place in a table as long as the piece's addresses, from every keeper, and the table read in
// order lists them. (A merge of the keepers' lists compared places, and which list came next
// was a branch no processor could foretell.) The huge ones read in the piece go between them.
void PartitionedUrlSet::Keeper::Merge(std::size_t piece)
{
    Piece& merged = m_set.m_pieces[piece];
    const std::uint64_t first = std::uint64_t{piece} << kPlaceBits;
    constexpr std::uint64_t kOrder = (std::uint64_t{1} << kPlaceBits) - 1;
    // Every keeper's places are read through, those of other pieces written to the slot past
    // the end: no branch to foretell, and nothing kept to find a piece's own.
    m_table.assign(merged.count + 1, nullptr);
    std::size_t total = 0;
    for (const auto& keeper : m_set.m_keepers) {
        const std::uint64_t* places = keeper->m_places.data();
        for (std::size_t i = 0; i < keeper->m_places.size(); ++i) {
            const std::uint64_t order = places[i] - first; // wraps round below the piece
            const bool here = order < merged.count;
            m_table[here ? order : merged.count] = keeper->m_kept.RecordAt(i);
            total += here ? 1 : 0;
        }
    }
    m_table.pop_back();
    merged.records.resize(total + 1); // the last one written may be a gap's

    merged.largeAt.reserve(merged.large.size());
    auto nextLarge = merged.large.begin();
    std::size_t n = 0;
    for (std::uint64_t order = 0; order < merged.count; ++order) {
        if (nextLarge != merged.large.end() && (nextLarge->place & kOrder) == order) {
            merged.largeAt.push_back(n);
            ++nextLarge;
        }
        const char* record = m_table[order];
        merged.records[n] = record;
        n += record != nullptr ? 1 : 0;
    }
    merged.records.pop_back();
    m_table = {};
}

void PartitionedUrlSet::MoveInto(UrlCollector& collected, std::size_t lastPiece)
{
    const std::size_t pieces = std::min(lastPiece + 1, m_pieces.size());
    std::size_t total = 0;
    bool large = false;
    for (std::size_t p = 0; p < pieces; ++p) {
        total += m_pieces[p].records.size();
        large = large || !m_pieces[p].large.empty();
    }
    // Each address is new to the others; to the list too when it was empty. Then it lists them
    // as they are, and looks them up only when something is added after.
    collected.Flush();
    const bool fresh = collected.Empty() && !large;
    for (const auto& keeper : m_keepers)
        collected.TakeBlocksOf(keeper->m_kept);
    // What the keepers held for the merge is not needed any more.
    for (const auto& keeper : m_keepers) {
        keeper->m_kept.Clear();
        keeper->m_places = {};
    }

    std::size_t handed = 0;
    std::vector<UrlCollector::MadeRecord> made;
    const auto hand = [&](const char* const* records, std::size_t count) {
        if (fresh) {
            handed += count;
            collected.ListNew(records, count, total - handed);
            return;
        }
        constexpr std::size_t kAtOnce = 4096;
        for (std::size_t from = 0; from < count; from += kAtOnce) {
            made.clear();
            for (std::size_t i = from; i < std::min(count, from + kAtOnce); ++i) {
                std::size_t size;
                std::memcpy(&size, records[i], sizeof size);
                made.push_back({records[i], HashUrlBytes({records[i] + sizeof size, size})});
            }
            collected.AddRecords(made.data(), made.size());
        }
    };
    // The same address may be both huge in one piece and not in another (a chunk larger than a
    // huge address); added in order, the later one is then no new address.
    const Tally once{1, collected.CurrentSource(), 0};
    for (std::size_t p = 0; p < pieces; ++p) {
        Piece& piece = m_pieces[p];
        std::size_t from = 0;
        for (std::size_t j = 0; j < piece.large.size(); ++j) {
            hand(piece.records.data() + from, piece.largeAt[j] - from);
            from = piece.largeAt[j];
            collected.Adopt(std::move(piece.large[j].block), piece.large[j].size, once);
        }
        hand(piece.records.data() + from, piece.records.size() - from);
        piece = {};
    }
    m_pieces.clear();
}

} // namespace harvix
