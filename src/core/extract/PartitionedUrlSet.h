#pragma once

// The distinct addresses of one file that several threads read at once, piece by piece, each
// address kept by the one thread its hash falls to. A thread hands the addresses it reads that
// belong to another over in groups, through a small ring from each thread to each other one,
// and looks up those that come to it in a list of its own: no lock, and no slot or record that
// two threads write. (A table that all threads shared had each of them miss in a table of
// millions that all wrote to, and grow it under a lock that stopped them all; a list per thread
// had one thread look up nearly every address again at the end.)
//
// Each address keeps the earliest place it was seen: its piece of the file, then its order in
// the piece. The file's list is the addresses in that order, which is the order one thread
// reading the whole file would have listed them in: once all look-ups are done, the threads put
// them in order piece by piece. (A split read gives each thread one piece, so that the thread
// that reads where the file is cut meanwhile reads on up to there; more pieces than threads,
// taken in turn, did not pay.)

#include "core/extract/UrlBytes.h"
#include "core/extract/UrlCollector.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace harvix {

class PartitionedUrlSet
{
    struct Entry
    {
        std::uint64_t hash;
        std::uint64_t place;
        std::size_t offset; // into the group's bytes
        std::size_t size;
    };
    struct Group
    {
        std::vector<Entry> entries;
        std::string bytes;
        void Clear()
        {
            entries.clear();
            bytes.clear();
        }
    };
    struct Ring;
    struct Large
    {
        std::uint64_t place;
        std::size_t size;
        UrlCollector::Block block;
    };
    // What a piece of the file lists, once merged.
    struct Piece
    {
        std::uint64_t count = 0;          // addresses read in it
        std::vector<const char*> records; // first seen in the piece, in order
        std::vector<Large> large;         // the huge ones read in it, in order
        std::vector<std::size_t> largeAt; // where among the records each goes
    };

public:
    // `threads` read into it at once, each through Thread(k), the file's `pieces` between them:
    // those before `firstShared` read by threads the caller chooses, the others handed out by
    // NextPiece. `stop` ends every wait once set by Stop (a thread that failed or was
    // cancelled); the reading threads may watch it too.
    PartitionedUrlSet(std::size_t threads, std::size_t pieces, std::size_t firstShared,
                      std::atomic<bool>& stop);
    ~PartitionedUrlSet();
    PartitionedUrlSet(const PartitionedUrlSet&) = delete;
    PartitionedUrlSet& operator=(const PartitionedUrlSet&) = delete;

    // The next piece of the file for a thread to read, in turn; false when none is left.
    bool NextPiece(std::size_t& piece);

    // One thread's way in: the addresses of the pieces it reads, in their order, and the keeper
    // of the addresses whose hash falls to it.
    class Keeper
    {
    public:
        Keeper(PartitionedUrlSet& set, std::size_t index);
        Keeper(const Keeper&) = delete;
        Keeper& operator=(const Keeper&) = delete;

        // The addresses added from now on are those of `piece`, in order.
        void StartPiece(std::size_t piece);
        // Looks `url` up later, by the thread it falls to; the bytes are copied.
        void Add(std::string_view url);
        // A huge address built in `bytes` (with `room` bytes in front, see UrlScanner), kept in
        // its own buffer instead of a copy, and looked up only at the end.
        void Adopt(UrlBytes& bytes, std::size_t size);
        // Hands over what is left, then takes in what the others hand over until every thread
        // has done so, and once all have, puts pieces in order in turn.
        // `keepWaiting`, when given, is asked every 50 ms while it waits: false stops every
        // thread. False when stopped.
        bool Finish(const std::function<bool()>& keepWaiting = {});

    private:
        friend class PartitionedUrlSet;

        void Send(std::size_t to);
        // Looks up the groups the other threads handed over; true when there were any.
        bool TakeIn();
        void LookUp(const Group& group);
        bool Waiting() const; // something has come in
        // Sleeps until another thread wakes it, or until `until`, unless `ready`. False once
        // stopped.
        bool Sleep(const std::function<bool()>& ready, std::chrono::steady_clock::time_point until);
        bool WaitForAll(std::atomic<std::size_t>& count, const std::function<bool()>& keepWaiting);
        void EndPiece();
        void Merge(std::size_t piece);

        PartitionedUrlSet& m_set;
        std::size_t m_index;
        std::size_t m_piece = SIZE_MAX; // being read
        std::uint64_t m_first = 0;      // the place of the piece's first address
        std::uint64_t m_count = 0;
        std::vector<Group> m_out; // being filled, one for each thread it goes to
        // What this thread keeps: the addresses in the order they came, and each one's earliest
        // place.
        UrlCollector m_kept;
        std::vector<std::uint64_t> m_places;
        // The table Merge orders a piece in.
        std::vector<const char*> m_table;
        std::mutex m_sleepMutex;
        std::condition_variable m_wake;
        std::atomic<bool> m_sleeping{false};
    };

    Keeper& Thread(std::size_t k) { return *m_keepers[k]; }
    // Ends every thread's waits; what is handed over after is dropped.
    void Stop();

    // Once every thread has finished and is joined: adds to `collected` (a list without
    // tallies), in the order of their first places, the addresses first seen in pieces 0 to
    // `lastPiece`. The list takes the threads' blocks, records and all, rather than copies, and
    // the huge addresses in their own buffers (built with its RecordHeader() room in front).
    void MoveInto(UrlCollector& collected, std::size_t lastPiece);

private:
    Ring& RingOf(std::size_t from, std::size_t to) { return *m_rings[from * m_threads + to]; }
    std::size_t OwnerOf(std::uint64_t hash) const
    {
        return static_cast<std::size_t>(((hash >> 32) * m_threads) >> 32);
    }
    void Wake(std::size_t thread);
    void WakeAll();

    std::size_t m_threads;
    std::atomic<bool>& m_stop;
    std::vector<std::unique_ptr<Ring>> m_rings; // from each thread to each other one
    std::vector<std::unique_ptr<Keeper>> m_keepers;
    std::vector<Piece> m_pieces;
    std::atomic<std::size_t> m_nextPiece{0};
    std::atomic<std::size_t> m_nextMerge{0};
    std::atomic<std::size_t> m_done{0};     // threads that handed over everything
    std::atomic<std::size_t> m_lookedUp{0}; // threads whose look-ups are all done
};

} // namespace harvix
