#include "core/extract/FileScan.h"

#include "core/extract/PartitionedUrlSet.h"
#include "core/extract/UrlCollector.h"
#include "core/platform/Error.h"
#include "core/platform/ReadWitness.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace harvix {
namespace {

// How often a scan that waits (on a pipe, or on another thread) asks whether it is cancelled.
constexpr int kWaitSliceMs = 50;
// Pieces of unpacked text on their way from the unpacking thread to the scanning one.
constexpr std::size_t kPiecesAhead = 3;
// How far past its planned place a split looks for a line end before it gives up the split.
constexpr std::uint64_t kSplitSearch = std::uint64_t{1} << 20;
// How much unpacked text is held back until its check has passed (see TextReader::Unpack).
// Documented in the manual pages and the help.
constexpr std::size_t kHeldText = std::size_t{8} << 20;
// The most parts a file is split into, and with tallies (where each part keeps a list).
constexpr unsigned kMostParts = 16;
constexpr unsigned kMostTalliedParts = 4;
// From this many threads on, a plain split read keeps the addresses by hash (PartitionedUrlSet).
constexpr unsigned kPartitionedFrom = 3;

// The processors this process may run on: fewer than the machine has under taskset or a
// container's CPU set, and more threads than that would only take turns.
unsigned UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        if (const int count = CPU_COUNT(&set); count > 0)
            return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

// Keeps each part of a split read on a processor of its own, when there are as many processors
// as parts: left to itself the scheduler was seen to run two parts on one processor for half
// the read while the other idled. The calling thread gets its own processors back after.
class PartPlaces
{
public:
    explicit PartPlaces(std::size_t parts)
    {
        if (::sched_getaffinity(0, sizeof m_callers, &m_callers) != 0)
            return;
        for (int cpu = 0; cpu < CPU_SETSIZE && m_cpus.size() < parts + 1; ++cpu) {
            if (CPU_ISSET(cpu, &m_callers))
                m_cpus.push_back(cpu);
        }
        m_pinned = m_cpus.size() == parts;
    }
    ~PartPlaces()
    {
        if (m_pinned)
            ::sched_setaffinity(0, sizeof m_callers, &m_callers);
    }
    PartPlaces(const PartPlaces&) = delete;
    PartPlaces& operator=(const PartPlaces&) = delete;

    // Called by the thread that reads part `k`.
    void Take(std::size_t k) const
    {
        if (!m_pinned)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(m_cpus[k], &one);
        ::sched_setaffinity(0, sizeof one, &one);
    }

private:
    cpu_set_t m_callers{};
    std::vector<int> m_cpus;
    bool m_pinned = false;
};

unsigned ThreadCount(const ScanOptions& options)
{
    if (options.threads > 0)
        return options.threads;
    return UsableProcessors();
}

enum class Step
{
    Text,
    End,
    Failed,
    Cancelled,
    Wait // TextReader::Lend: all room is taken by text that is out
};

// Reads the text of one open file: its bytes, or what they unpack to.
class TextReader
{
public:
    TextReader(int fd, std::string name, const ScanOptions& options)
        : m_fd(fd), m_name(std::move(name)), m_chunk(std::max<std::size_t>(options.chunkSize, 1)),
          m_unpackLimit(options.unpackLimit), m_unpackThreads(ThreadCount(options))
    {
        struct stat st
        {
        };
        m_regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if (m_regular) {
            // Standard input may be a file that someone has read part of already.
            const off_t at = ::lseek(fd, 0, SEEK_CUR);
            m_start = at > 0 ? static_cast<std::uint64_t>(at) : 0;
            const auto size = static_cast<std::uint64_t>(st.st_size);
            m_size = size > m_start ? size - m_start : 0;
            m_read.Start(m_start);
        }
        if (options.progress)
            m_keepWaiting = [this, &options] { return options.progress(BytesRead()); };
    }

    // Called every 50 ms while a stream has nothing to read; false ends the wait. Without it
    // the wait lasts as long as it takes.
    void SetWait(std::function<bool()> keepWaiting) { m_keepWaiting = std::move(keepWaiting); }

    // Reads the first bytes, which tell the format.
    Step Sniff()
    {
        if (m_sniffed)
            return Step::Text;
        m_inCapacity = std::max(m_chunk, kMagicSize);
        m_in.reset(new char[m_inCapacity]);
        std::size_t have = 0;
        while (have < kMagicSize) {
            std::size_t got = 0;
            const Step step = Fill(m_in.get() + have, std::min(m_chunk, m_inCapacity - have), got);
            if (step != Step::Text)
                return step;
            if (got == 0) {
                m_eof = true;
                break;
            }
            have += got;
        }
        m_inPos = m_in.get();
        m_inEnd = m_in.get() + have;
        m_format = DetectCompression(m_in.get(), have);
        if (m_format != Compression::None) {
            try {
                m_decoder = MakeDecompressor(m_format, m_unpackLimit, false, m_unpackThreads);
            } catch (const std::bad_alloc&) {
                return Fail(ENOMEM);
            }
        }
        m_sniffed = true;
        return Step::Text;
    }

    // Up to `capacity` bytes of text into `buffer`; Text with `got` > 0, or End.
    Step Read(char* buffer, std::size_t capacity, std::size_t& got)
    {
        got = 0;
        if (const Step step = Sniff(); step != Step::Text)
            return step;
        if (m_format == Compression::None) {
            if (m_inPos != m_inEnd) {
                got = std::min(capacity, static_cast<std::size_t>(m_inEnd - m_inPos));
                std::memcpy(buffer, m_inPos, got);
                m_inPos += got;
                return Step::Text;
            }
            if (m_eof)
                return Step::End;
            const Step step = Fill(buffer, capacity, got);
            if (step != Step::Text)
                return step;
            return got > 0 ? Step::Text : Step::End;
        }
        return Unpack(buffer, capacity, got);
    }

    // From now on unpacked text is handed out in place by Lend, as views into the held text
    // that stay valid until given back by Release, rather than copied out; `lendRoom` is the
    // most that is out at once.
    void LendInPlace(std::size_t lendRoom)
    {
        m_lending = true;
        m_ringLimit = kHeldText + lendRoom;
    }

    // Compressed input only: up to `capacity` bytes of text in place; Text with `got` > 0,
    // End, or Wait until some text that is out comes back.
    Step Lend(const char*& data, std::size_t capacity, std::size_t& got)
    {
        got = 0;
        if (const Step step = Sniff(); step != Step::Text)
            return step;
        return Unpack(nullptr, capacity, got, &data);
    }

    // The oldest `size` bytes that are out are no longer looked at.
    void Release(std::size_t size) { m_lent -= size; }

    Compression Format() const { return m_format; }
    // The first bytes, once sniffed and before any is read.
    std::string_view Head() const
    {
        return {m_in.get(), static_cast<std::size_t>(m_inEnd - m_in.get())};
    }
    bool Regular() const { return m_regular; }
    // Where the text starts in a regular file, and how much of it there was at the start.
    std::uint64_t Start() const { return m_start; }
    std::uint64_t Size() const { return m_size; }
    std::uint64_t BytesRead() const { return m_bytesRead.load(std::memory_order_relaxed); }
    const harvix::Error& Failure() const { return m_error; }
    Step OutOfMemory() { return Fail(ENOMEM); }
    Step Failed(int errorNumber, const std::string& reason)
    {
        return errorNumber != 0 ? Fail(errorNumber) : Fail(reason);
    }
    int Fd() const { return m_fd; }
    std::uint64_t UnpackLimit() const { return m_unpackLimit; }
    // For a file read at places of its own choosing (XzBlockRead): what lies before `at`, from
    // the text's start, counts as read.
    void ReadUpTo(std::uint64_t at)
    {
        if (at > m_bytesRead.load(std::memory_order_relaxed))
            m_bytesRead.store(at, std::memory_order_relaxed);
    }

    // True when the file is now shorter than it was at the start or, once read to its end,
    // gave fewer bytes than it held then.
    bool Shrank(bool readToEnd) const
    {
        if (!m_regular)
            return false;
        if (m_cut)
            return true;
        struct stat st
        {
        };
        if (::fstat(m_fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) < m_start + m_size)
            return true;
        return readToEnd && BytesRead() < m_size;
    }

private:
    // Damaged data can unpack to text that was never in the file before the damage shows, at
    // the latest at the check that ends a member (gzip), stream (xz, bzip2) or frame (zstd).
    // So text is held back until the check it comes under has passed: all of a member that
    // unpacks to at most kHeldText, and of a larger one all but its last kHeldText bytes.
    // Held text that fails its check, or whose member is cut off, is dropped.
    // Lent text (see Lend) sits in the ring just before the held text, until it comes back.
    Step Unpack(char* buffer, std::size_t capacity, std::size_t& got, const char** lent = nullptr)
    {
        for (;;) {
            if (m_ready > 0) {
                if (lent != nullptr) {
                    got = std::min({capacity, m_ready, m_heldCapacity - m_heldStart});
                    *lent = m_held.get() + m_heldStart;
                    m_heldStart = (m_heldStart + got) % m_heldCapacity;
                    m_heldSize -= got;
                    m_lent += got;
                } else {
                    got = TakeHeld(buffer, std::min(capacity, m_ready));
                }
                m_ready -= got;
                return Step::Text;
            }
            if (m_damaged)
                return Fail(m_decoder->Error()); // what it held was spoilt: it is dropped
            if (m_unpacked)
                return Step::End;
            if (m_heldCapacity > 0 && m_heldSize + m_lent == m_heldCapacity) {
                if (m_heldSize >= kHeldText) {
                    // Full: the oldest text goes on unchecked.
                    m_ready = std::min(capacity, m_heldSize);
                    continue;
                }
                if (m_lent > 0)
                    return Step::Wait;
                GrowHeld();
            }
            if (m_inPos != m_inEnd || m_outputFull) {
                char* const start = HeldTail();
                char* out = start;
                char* const room = start + HeldRoom();
                const char* before = m_inPos;
                m_damaged = !m_decoder->Unpack(m_inPos, m_inEnd, out, room);
                m_outputFull = out == room;
                m_heldSize += static_cast<std::size_t>(out - start);
                if (m_damaged)
                    continue;
                if (m_decoder->Checked())
                    m_ready = m_heldSize;
                if (out != start || m_ready > 0)
                    continue;
                // Input used up without output yet (a header), or too little to go on with.
                if (m_inPos != before && m_inPos != m_inEnd)
                    continue;
            }
            if (m_eof) {
                // Data cut off cannot be told from data whose damage asks for more: what its
                // unfinished member held is dropped too.
                m_unpacked = true;
                if (m_decoder->Complete())
                    m_ready = m_heldSize;
                else
                    m_damaged = true;
                continue;
            }
            // What the decoder left is kept in front of the next read.
            const auto kept = static_cast<std::size_t>(m_inEnd - m_inPos);
            if (kept == m_inCapacity)
                return Fail(kDamaged);
            std::memmove(m_in.get(), m_inPos, kept);
            std::size_t n = 0;
            const Step step = Fill(m_in.get() + kept, m_inCapacity - kept, n);
            if (step != Step::Text)
                return step;
            m_eof = n == 0;
            m_inPos = m_in.get();
            m_inEnd = m_in.get() + kept + n;
        }
    }

    // The held text is a ring: it starts at m_heldStart and runs on round the end.
    char* HeldTail()
    {
        if (m_heldCapacity == 0)
            GrowHeld();
        if (m_heldSize == 0 && m_lent == 0)
            m_heldStart = 0;
        return m_held.get() + (m_heldStart + m_heldSize) % m_heldCapacity;
    }
    std::size_t HeldRoom() const
    {
        if (m_lent + m_heldSize == m_heldCapacity)
            return 0;
        const std::size_t first = (m_heldStart + m_heldCapacity - m_lent) % m_heldCapacity;
        const std::size_t tail = (m_heldStart + m_heldSize) % m_heldCapacity;
        return tail >= first ? m_heldCapacity - tail : first - tail;
    }
    // The ring starts small, for the many small members, and doubles up to its limit. A ring
    // that lends is made whole at once: text that is out must not move.
    void GrowHeld()
    {
        const std::size_t capacity = m_lending ? m_ringLimit
                                     : m_heldCapacity == 0
                                         ? std::size_t{64} << 10
                                         : std::min(m_ringLimit, 2 * m_heldCapacity);
        std::unique_ptr<char[]> grown(new char[capacity]);
        const std::size_t size = m_heldSize;
        if (size > 0)
            TakeHeld(grown.get(), size);
        m_held = std::move(grown);
        m_heldCapacity = capacity;
        m_heldStart = 0;
        m_heldSize = size;
    }
    std::size_t TakeHeld(char* into, std::size_t size)
    {
        const std::size_t first = std::min(size, m_heldCapacity - m_heldStart);
        std::memcpy(into, m_held.get() + m_heldStart, first);
        std::memcpy(into + first, m_held.get(), size - first);
        m_heldStart = (m_heldStart + size) % m_heldCapacity;
        m_heldSize -= size;
        return size;
    }

    // One read from the file, after waiting for a stream to have something.
    Step Fill(char* into, std::size_t capacity, std::size_t& got)
    {
        for (;;) {
            if (!m_regular) {
                const Step wait = WaitReadable();
                if (wait != Step::Text)
                    return wait;
            }
            const ssize_t n = ::read(m_fd, into, capacity);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                    continue;
                return Fail(errno);
            }
            got = static_cast<std::size_t>(n);
            if (m_regular && got > 0) {
                // Cut short and written again past this place since the last read: these
                // bytes belong to a new text, whose lines do not follow on from the old ones,
                // so the text ends here, as for a file that shrank.
                if (m_cut || !m_read.Holds(m_fd)) {
                    m_cut = true;
                    got = 0;
                    return Step::Text;
                }
                m_read.Saw(into, got);
            }
            m_bytesRead.fetch_add(got, std::memory_order_relaxed);
            return Step::Text;
        }
    }

    // A pipe whose writer is slow, or has not even opened it yet, would otherwise hold the
    // caller for as long as it likes; the wait is cut into slices so that a cancel is seen.
    Step WaitReadable()
    {
        pollfd entry{m_fd, POLLIN, 0};
        for (;;) {
            const int n = ::poll(&entry, 1, m_keepWaiting ? kWaitSliceMs : -1);
            if (n > 0)
                return Step::Text;
            if (n < 0 && errno != EINTR)
                return Fail(errno);
            if (n == 0 && !m_keepWaiting())
                return Step::Cancelled;
        }
    }

    Step Fail(const std::string& reason)
    {
        m_error = FileError(FileAction::Read, m_name, reason);
        return Step::Failed;
    }
    Step Fail(int errorNumber)
    {
        m_error = FileError(FileAction::Read, m_name, errorNumber);
        return Step::Failed;
    }

    int m_fd;
    std::string m_name;
    std::size_t m_chunk;
    std::uint64_t m_unpackLimit;
    unsigned m_unpackThreads;
    bool m_regular = false;
    std::uint64_t m_start = 0;
    std::uint64_t m_size = 0;
    std::function<bool()> m_keepWaiting;

    bool m_sniffed = false;
    bool m_eof = false;
    std::unique_ptr<char[]> m_in; // read ahead: the first bytes, or compressed input
    std::size_t m_inCapacity = 0;
    const char* m_inPos = nullptr;
    const char* m_inEnd = nullptr;
    Compression m_format = Compression::None;
    std::unique_ptr<Decompressor> m_decoder;
    bool m_outputFull = false; // the decoder may hold more output
    bool m_damaged = false;
    bool m_unpacked = false; // the input has ended
    std::unique_ptr<char[]> m_held;
    std::size_t m_heldCapacity = 0;
    std::size_t m_heldStart = 0;
    std::size_t m_heldSize = 0;
    std::size_t m_ready = 0; // held text that may go on
    std::size_t m_ringLimit = kHeldText;
    bool m_lending = false;
    std::size_t m_lent = 0; // text out in place, just before the held text
    std::atomic<std::uint64_t> m_bytesRead{0};
    ReadWitness m_read; // of a regular file: that what was read is still its text
    bool m_cut = false; // it was not: the text ended there
    harvix::Error m_error;
};

// Runs a reader of compressed input on a thread of its own, a few pieces ahead of the caller.
// The pieces are views into the reader's held text, not copies: each stays valid until the
// caller asks for the next.
class ReadAhead
{
public:
    ReadAhead(TextReader& reader, std::size_t chunk) : m_reader(reader), m_chunk(chunk)
    {
        // Out at once: the pieces queued and the one the caller scans.
        m_reader.LendInPlace((kPiecesAhead + 1) * chunk);
        m_reader.SetWait([this] { return !m_stop.load(); });
        m_worker = std::thread([this] { Work(); });
    }

    ~ReadAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_worker.join();
    }

    // The next piece; the previous one is given back. Waits in slices, asking `progress`.
    Step Next(const char*& data, std::size_t& size,
              const std::function<bool(std::uint64_t)>& progress)
    {
        std::unique_lock lock(m_mutex);
        if (m_current > 0) {
            m_returned += m_current;
            m_current = 0;
            m_changed.notify_all();
        }
        while (m_filled.empty()) {
            if (!progress) {
                m_changed.wait(lock);
                continue;
            }
            if (m_changed.wait_for(lock, std::chrono::milliseconds(kWaitSliceMs)) ==
                    std::cv_status::timeout &&
                m_filled.empty()) {
                lock.unlock();
                const bool go = progress(m_reader.BytesRead());
                lock.lock();
                if (!go)
                    return Step::Cancelled;
            }
        }
        const Piece piece = m_filled.front();
        m_filled.pop_front();
        m_current = piece.size;
        data = piece.data;
        size = piece.size;
        return piece.step;
    }

private:
    struct Piece
    {
        const char* data;
        std::size_t size;
        Step step;
    };

    void Work()
    {
        for (;;) {
            std::size_t returned = 0;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stop || m_filled.size() < kPiecesAhead; });
                if (m_stop)
                    return;
                returned = std::exchange(m_returned, 0);
            }
            m_reader.Release(returned);
            const char* data = nullptr;
            std::size_t got = 0;
            Step step;
            try {
                step = m_reader.Lend(data, m_chunk, got);
            } catch (const std::bad_alloc&) {
                step = m_reader.OutOfMemory();
            }
            if (step == Step::Wait) {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stop || m_returned > 0; });
                continue;
            }
            {
                const std::lock_guard lock(m_mutex);
                m_filled.push_back({data, got, step});
            }
            m_changed.notify_all();
            if (step != Step::Text)
                return;
        }
    }

    TextReader& m_reader;
    std::size_t m_chunk;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Piece> m_filled;
    std::size_t m_current = 0;  // the size of the piece the caller has
    std::size_t m_returned = 0; // given back, not yet told to the reader
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
};

// Reads an xz file of many blocks with each block unpacked by one of a few threads straight
// into a buffer and scanned from there, in the file's order, by the thread that finds it next
// in line: mostly the one that unpacked it, while the text is still in its caches. The caller is
// one of the threads. Nothing is copied between the unpacking and the scan, and no thread waits
// on another while a block is there to unpack. Each block is scanned once it has passed its
// checks, so that damage in a block lists nothing of it.
class XzBlockRead
{
public:
    // `feed` takes a block's text in order; false: the text ended (a NUL), read no further.
    using Feed = std::function<bool(const char*, std::size_t)>;

    XzBlockRead(TextReader& reader, std::vector<XzBlock> blocks, std::size_t slots,
                const Feed& feed, const std::function<bool(std::uint64_t)>& progress)
        : m_reader(reader), m_blocks(std::move(blocks)), m_slots(slots), m_feed(feed),
          m_progress(progress)
    {
        for (const XzBlock& block : m_blocks)
            m_largest = std::max<std::uint64_t>(m_largest, block.size);
    }

    // Runs the read on the caller and `threads` - 1 more threads: End, Failed (with the
    // reader's Failure()), Cancelled, or End with `more` false where the text ended early.
    Step Run(unsigned threads, bool& more)
    {
        {
            const PartPlaces places(threads);
            std::vector<std::thread> helpers;
            m_workers = threads;
            try {
                for (unsigned k = 1; k < threads; ++k)
                    helpers.emplace_back([this, k, &places] {
                        places.Take(k);
                        Work(false);
                    });
            } catch (const std::system_error&) {
                // Fewer threads to spare: those there are do the work.
                const std::lock_guard lock(m_mutex);
                m_workers -= threads - 1 - static_cast<unsigned>(helpers.size());
            }
            places.Take(0);
            try {
                Work(true);
            } catch (...) {
                {
                    const std::lock_guard lock(m_mutex);
                    Stop(m_stop);
                }
                for (std::thread& helper : helpers)
                    helper.join();
                throw;
            }
            for (std::thread& helper : helpers)
                helper.join();
        }
        more = !m_ended;
        if (m_failure)
            return m_reader.Failed(m_failure->first, m_failure->second);
        if (m_cancelled)
            return Step::Cancelled;
        if (!m_ended)
            m_reader.ReadUpTo(m_reader.Size());
        return Step::End;
    }

private:
    struct Slot
    {
        std::unique_ptr<char[]> text;
        std::size_t block = 0;
        enum class State
        {
            Free,
            Unpacking,
            Unpacked,
            Failed
        } state = State::Free;
        int errorNumber = 0;
        std::string error;
    };

    // One thread's part: scan the block next in line when it is there and nobody else scans;
    // else unpack the next block into a free slot; else wait. The caller's thread alone calls
    // the progress, never while another thread scans.
    void Work(bool caller)
    {
        std::optional<XzBlockDecoder> decoder;
        try {
            decoder.emplace(m_reader.UnpackLimit());
        } catch (const std::bad_alloc&) {
            // The other threads do the work; with none left, the read fails.
            const std::lock_guard lock(m_mutex);
            if (--m_workers == 0 && m_turn < m_blocks.size()) {
                m_failure.emplace(ENOMEM, std::string());
                Stop(m_stop);
            }
            return;
        }
        std::unique_lock lock(m_mutex);
        while (!m_stop && m_turn < m_blocks.size()) {
            if (!m_scanning) {
                if (Slot* next = SlotOf(m_turn);
                    next != nullptr && next->state != Slot::State::Unpacking) {
                    Scan(*next, caller, lock);
                    continue;
                }
            }
            if (m_next < m_blocks.size()) {
                if (Slot* free = FreeSlot()) {
                    Unpack(*free, m_next++, *decoder, lock);
                    // Another thread may scan the blocks this one unpacks: what it listed is
                    // taken on here, between two of them.
                    if (caller && !m_scanning)
                        Report(lock);
                    continue;
                }
            }
            if (!caller || !m_progress) {
                m_changed.wait(lock);
                continue;
            }
            if (m_changed.wait_for(lock, std::chrono::milliseconds(kWaitSliceMs)) ==
                    std::cv_status::timeout &&
                !m_scanning)
                Report(lock);
        }
    }

    // Calls the progress while no thread scans.
    void Report(std::unique_lock<std::mutex>& lock)
    {
        if (!m_progress || m_stop)
            return;
        m_scanning = true;
        lock.unlock();
        bool go = false;
        try {
            go = m_progress(m_reader.BytesRead());
        } catch (...) {
            lock.lock();
            m_scanning = false;
            Stop(m_stop);
            throw;
        }
        lock.lock();
        m_scanning = false;
        if (!go)
            Stop(m_cancelled);
        m_changed.notify_all();
    }

    void Unpack(Slot& slot, std::size_t block, XzBlockDecoder& decoder,
                std::unique_lock<std::mutex>& lock)
    {
        slot.block = block;
        slot.state = Slot::State::Unpacking;
        lock.unlock();
        bool unpacked = false;
        try {
            if (!slot.text)
                slot.text.reset(new char[m_largest]);
            unpacked =
                decoder.Unpack(m_reader.Fd(), m_reader.Start(), m_blocks[block], slot.text.get());
            slot.errorNumber = unpacked ? 0 : decoder.ErrorNumber();
            slot.error = unpacked ? std::string() : decoder.Error();
        } catch (const std::bad_alloc&) {
            slot.errorNumber = ENOMEM;
        }
        lock.lock();
        slot.state = unpacked ? Slot::State::Unpacked : Slot::State::Failed;
        m_changed.notify_all();
    }

    // Scans the block next in line; a block that failed fails the read, after all before it.
    void Scan(Slot& slot, bool caller, std::unique_lock<std::mutex>& lock)
    {
        if (slot.state == Slot::State::Failed) {
            m_failure.emplace(slot.errorNumber, slot.error);
            Stop(m_stop);
            return;
        }
        m_scanning = true;
        lock.unlock();
        const XzBlock& block = m_blocks[slot.block];
        bool more = true;
        bool go = true;
        std::optional<std::pair<int, std::string>> failure;
        try {
            more = m_feed(slot.text.get(), block.size);
            m_reader.ReadUpTo(block.at + block.total);
            if (more && caller && m_progress)
                go = m_progress(m_reader.BytesRead());
        } catch (const std::bad_alloc&) {
            failure.emplace(ENOMEM, std::string());
        } catch (const std::system_error& error) {
            failure.emplace(error.code().value(), std::string());
        }
        lock.lock();
        m_scanning = false;
        slot.state = Slot::State::Free;
        ++m_turn;
        if (failure)
            m_failure = std::move(failure);
        if (!more)
            m_ended = true;
        if (!go)
            m_cancelled = true;
        if (failure || !more || !go)
            m_stop = true;
        m_changed.notify_all();
    }

    void Stop(bool& why)
    {
        why = true;
        m_stop = true;
        m_changed.notify_all();
    }

    Slot* SlotOf(std::size_t block)
    {
        for (Slot& slot : m_slots) {
            if (slot.state != Slot::State::Free && slot.block == block)
                return &slot;
        }
        return nullptr;
    }
    Slot* FreeSlot()
    {
        for (Slot& slot : m_slots) {
            if (slot.state == Slot::State::Free)
                return &slot;
        }
        return nullptr;
    }

    TextReader& m_reader;
    const std::vector<XzBlock> m_blocks;
    std::uint64_t m_largest = 0;
    std::vector<Slot> m_slots;
    const Feed& m_feed;
    const std::function<bool(std::uint64_t)>& m_progress;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned m_workers = 0;  // the threads that have a decoder, or may still make one
    std::size_t m_next = 0;  // the next block to unpack
    std::size_t m_turn = 0;  // the next block to scan
    bool m_scanning = false; // a thread scans, or calls the progress
    bool m_stop = false;
    bool m_ended = false; // the text ended early (a NUL)
    bool m_cancelled = false;
    std::optional<std::pair<int, std::string>> m_failure;
};

// An xz file of several blocks in a regular file, with the threads' buffers within the memory
// the xz decoder's threads may take: read by XzBlockRead. Empty where it is not (a pipe, one
// block, a file whose index is damaged or missing), to be read as before.
std::optional<Step> ReadXzBlocks(TextReader& reader, unsigned threads,
                                 const XzBlockRead::Feed& feed,
                                 const std::function<bool(std::uint64_t)>& progress, bool& more)
{
    if (reader.Format() != Compression::Xz || !reader.Regular() || threads < 2)
        return std::nullopt;
    std::vector<XzBlock> blocks = ReadXzIndex(reader.Fd(), reader.Start(), reader.Size());
    if (blocks.size() < 2)
        return std::nullopt;
    std::uint64_t largest = 0;
    std::uint64_t largestInput = 0;
    for (const XzBlock& block : blocks) {
        largest = std::max(largest, block.size);
        largestInput = std::max(largestInput, block.total);
    }
    // Each thread unpacks with a decoder and an input buffer of its own; one more text buffer
    // than threads lets a thread go on to the next block while the one before its own is
    // unpacked elsewhere.
    const std::uint64_t decoderNeed = XzBlockDecoder().Need(reader.Fd(), reader.Start(), blocks[0]);
    const std::uint64_t budget = std::min(reader.UnpackLimit(), kThreadedUnpackMemory);
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, blocks.size()));
    const auto memory = [&](std::uint64_t t) {
        return (t + 1) * largest + t * (largestInput + decoderNeed);
    };
    while (threads >= 2 && memory(threads) > budget)
        --threads;
    if (threads < 2 || decoderNeed == 0)
        return std::nullopt;
    XzBlockRead read(reader, std::move(blocks), threads + 1, feed, progress);
    return read.Run(threads, more);
}

ScanResult Finished(Step step, const TextReader& reader)
{
    ScanResult result;
    result.bytesRead = reader.BytesRead();
    result.compression = reader.Format();
    if (step == Step::Failed) {
        result.status = ScanResult::Status::Failed;
        result.error = reader.Failure();
    } else if (step == Step::Cancelled) {
        result.status = ScanResult::Status::Cancelled;
    }
    return result;
}

// Feeds the reader's text to the scanner, unpacking on another thread where that helps.
ScanResult ScanText(TextReader& reader, UrlScanner& scanner, const ScanOptions& options)
{
    if (const Step step = reader.Sniff(); step != Step::Text)
        return Finished(step, reader);
    const std::size_t chunk = std::max<std::size_t>(options.chunkSize, 1);
    std::uint64_t reported = 0;
    std::vector<std::uint64_t> tooLong;
    scanner.OnTooLong([&tooLong](std::uint64_t line) { tooLong.push_back(line); });
    TextDecoder decoder(options.encoding);
    const TextDecoder::Out scan = [&scanner](const char* text, std::size_t size) {
        return scanner.Feed(text, size);
    };
    const auto feed = [&](const char* data, std::size_t size, bool& more) {
        more = decoder.Feed(data, size, scan);
        reported = reader.BytesRead();
        return !options.progress || options.progress(reported);
    };
    // A block's text goes on in pieces of a chunk, as read text does.
    const XzBlockRead::Feed feedBlock = [&](const char* data, std::size_t size) {
        for (std::size_t at = 0; at < size; at += chunk) {
            if (!decoder.Feed(data + at, std::min(chunk, size - at), scan))
                return false;
        }
        return true;
    };
    // What the block read reports counts as reported, so that its end is not reported again.
    std::function<bool(std::uint64_t)> blockProgress;
    if (options.progress)
        blockProgress = [&](std::uint64_t bytes) {
            reported = bytes;
            return options.progress(bytes);
        };
    Step step = Step::Text;
    bool more = true;
    if (const std::optional<Step> read =
            ReadXzBlocks(reader, ThreadCount(options), feedBlock, blockProgress, more)) {
        step = *read;
    } else if (reader.Format() != Compression::None && ThreadCount(options) > 1) {
        ReadAhead ahead(reader, chunk);
        while (more) {
            const char* data = nullptr;
            std::size_t size = 0;
            step = ahead.Next(data, size, options.progress);
            if (step != Step::Text)
                break;
            if (!feed(data, size, more))
                return Finished(Step::Cancelled, reader);
        }
    } else {
        std::unique_ptr<char[]> buffer(new char[chunk]);
        while (more) {
            std::size_t size = 0;
            step = reader.Read(buffer.get(), chunk, size);
            if (step != Step::Text)
                break;
            if (!feed(buffer.get(), size, more))
                return Finished(Step::Cancelled, reader);
        }
    }
    if (step == Step::Cancelled)
        return Finished(step, reader);
    // The last bytes of compressed input may bring no text, and the bar should still end full.
    if (options.progress && reader.BytesRead() != reported)
        options.progress(reader.BytesRead());
    // An address cut by damaged compressed data is no address; the end of a file is its end.
    if (more && (step != Step::Failed || reader.Format() == Compression::None)) {
        more = decoder.Finish(scan);
        if (more)
            scanner.Finish();
    }
    ScanResult result = Finished(more ? step : Step::End, reader);
    result.endedAtNul = !more;
    result.truncated = more && reader.Shrank(step == Step::End);
    result.tooLong = std::move(tooLong);
    return result;
}

// Runs a scan; running out of memory on the way fails it with ENOMEM, as a value, and a thread
// that cannot be started fails it with its reason.
template <typename Work> ScanResult WithoutExceptions(const std::string& name, Work work)
{
    ScanResult failed;
    failed.status = ScanResult::Status::Failed;
    try {
        return work();
    } catch (const std::bad_alloc&) {
        failed.error = FileError(FileAction::Read, name, ENOMEM);
    } catch (const std::system_error& error) {
        failed.error = FileError(FileAction::Read, name, error.code().value());
    }
    return failed;
}

// A file opened for reading, closed at the end unless it is standard input.
class Input
{
public:
    explicit Input(const std::string& path) : m_path(path)
    {
        if (path == "-") {
            m_fd = STDIN_FILENO;
            m_name.assign(1, '-');
            return;
        }
        m_name = path;
        m_own = true;
        // Opening a pipe that has no writer yet would block right here, out of reach of a
        // cancel; opened without blocking, the wait moves into the read loop.
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (m_fd < 0) {
            m_error = FileError(FileAction::Open, path, errno);
            return;
        }
        struct stat st
        {
        };
        if (::fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            m_error = FileError(FileAction::Open, path, EISDIR);
            return;
        }
        if (S_ISREG(st.st_mode))
            ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        // A pipe opened without a writer reads as ended at once; it stays non-blocking and is
        // polled instead. Everything else reads in the plain blocking way.
        if (!S_ISFIFO(st.st_mode))
            ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    }
    ~Input()
    {
        if (m_own && m_fd >= 0)
            ::close(m_fd);
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    bool Open() const { return !m_error; }
    ScanResult Failure() const
    {
        ScanResult result;
        result.status = ScanResult::Status::Failed;
        result.error = *m_error;
        return result;
    }
    int Fd() const { return m_fd; }
    const std::string& Name() const { return m_name; }

private:
    std::string m_path;
    std::string m_name;
    int m_fd = -1;
    bool m_own = false;
    std::optional<Error> m_error;
};

// A huge address goes into `collected` in the scanner's own buffer, not as a copy.
void AdoptInto(UrlScanner& scanner, UrlCollector& collected)
{
    scanner.AdoptLarge(
        [&collected](UrlBytes& bytes, std::size_t size, std::uint64_t line) {
            collected.Add(bytes, size, Tally{1, collected.CurrentSource(), line});
        },
        collected.RecordHeader());
}

// The addresses that lie in the chunk being read are looked up there, without a copy.
void SendInGroups(UrlScanner& scanner, UrlCollector& collected)
{
    if (collected.Tallies())
        scanner.SendLineGroups(
            [&collected](const std::string_view* urls, const std::uint64_t* lines,
                         std::size_t count) { collected.AddGroup(urls, count, lines); });
    else
        scanner.SendGroups([&collected](const std::string_view* urls, std::size_t count) {
            collected.AddGroup(urls, count);
        });
}

template <typename SinkType>
ScanResult ScanPath(const std::string& path, const SinkType& sink, const ScanOptions& options)
{
    const Input input(path);
    if (!input.Open())
        return input.Failure();
    TextReader reader(input.Fd(), input.Name(), options);
    UrlScanner scanner(sink, options.Rules());
    return ScanText(reader, scanner, options);
}

// One part of a file split between threads: [from, to), starting at a line start.
struct Region
{
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::uint64_t reached = 0; // where reading stopped
    std::uint64_t lineEnds = 0;
    bool nulEnded = false;
    bool cancelled = false;
    // That what it read is still the file's text; `cut` when it was not, part way.
    ReadWitness read;
    bool cut = false;
    std::vector<std::uint64_t> tooLong; // lines within the part (0: not counted)
    std::optional<Error> error;
};

// Reads the region into `scanner`; a cancelled region is left as it stands.
void ReadRegion(int fd, const std::string& name, Region& region, UrlScanner& scanner,
                const ScanOptions& options, std::atomic<std::uint64_t>& bytesRead,
                const std::atomic<bool>& stop, bool callsProgress)
{
    const std::size_t chunk = std::max<std::size_t>(options.chunkSize, 1);
    std::unique_ptr<char[]> buffer(new char[chunk]);
    scanner.OnTooLong([&region](std::uint64_t line) { region.tooLong.push_back(line); });
    region.reached = region.from;
    for (std::uint64_t& at = region.reached; at < region.to;) {
        if (stop.load(std::memory_order_relaxed)) {
            region.cancelled = true;
            return;
        }
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, region.to - at));
        const ssize_t n = ::pread(fd, buffer.get(), want, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            region.error = FileError(FileAction::Read, name, errno);
            break;
        }
        if (n == 0)
            break; // the file was cut short meanwhile
        // Cut short and written again past this place: the bytes belong to a new text.
        if (!region.read.Holds(fd)) {
            region.cut = true;
            break;
        }
        region.read.Saw(buffer.get(), static_cast<std::size_t>(n));
        at += static_cast<std::uint64_t>(n);
        const std::uint64_t total =
            bytesRead.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed) +
            static_cast<std::uint64_t>(n);
        if (!scanner.Feed(buffer.get(), static_cast<std::size_t>(n))) {
            region.nulEnded = true;
            break;
        }
        if (callsProgress && options.progress && !options.progress(total)) {
            region.cancelled = true;
            return;
        }
    }
    if (!region.nulEnded)
        scanner.Finish();
    region.lineEnds = scanner.LineEnds();
}

// One part of a split read into a list of its own (or the list itself, for the first part).
void ScanRegionOf(int fd, const std::string& name, Region& region, UrlCollector& collected,
                  const ScanOptions& options, std::atomic<std::uint64_t>& bytesRead,
                  const std::atomic<bool>& stop, bool callsProgress)
{
    std::optional<UrlScanner> scanner;
    if (collected.Tallies())
        scanner.emplace(
            [&](std::string_view url, std::uint64_t line) { collected.Queue(url, line); },
            options.Rules());
    else
        scanner.emplace([&](std::string_view url) { collected.Queue(url); }, options.Rules());
    SendInGroups(*scanner, collected);
    AdoptInto(*scanner, collected);
    ReadRegion(fd, name, region, *scanner, options, bytesRead, stop, callsProgress);
    if (!region.cancelled)
        collected.Flush();
}

// One piece of a split read by a thread that keeps the addresses whose hash falls to it (see
// PartitionedUrlSet); huge addresses are built with `room` in front, for the list they end up
// in. False when cancelled.
bool ScanPiece(int fd, const std::string& name, Region& region, PartitionedUrlSet::Keeper& keeper,
               std::size_t room, const ScanOptions& options, std::atomic<std::uint64_t>& bytesRead,
               const std::atomic<bool>& stop, bool callsProgress)
{
    UrlScanner scanner([&keeper](std::string_view url) { keeper.Add(url); }, options.Rules());
    scanner.AdoptLarge(
        [&keeper](UrlBytes& bytes, std::size_t size, std::uint64_t) { keeper.Adopt(bytes, size); },
        room);
    ReadRegion(fd, name, region, scanner, options, bytesRead, stop, callsProgress);
    return !region.cancelled;
}

template <typename Work> void ScanRegion(const std::string& name, Region& region, Work work)
{
    try {
        work();
    } catch (const std::bad_alloc&) {
        region.error = FileError(FileAction::Read, name, ENOMEM);
    }
}

// Stops and joins the threads of a split scan however it is left.
class Workers
{
public:
    explicit Workers(std::atomic<bool>& stop) : m_stop(stop) {}
    ~Workers()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    template <typename Work> void Start(Work work) { m_threads.emplace_back(std::move(work)); }
    void JoinAll()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

private:
    std::atomic<bool>& m_stop;
    std::vector<std::thread> m_threads;
};

// The place just after the first LF at or after `target`, or 0 when there is none near. A LF
// always ends a line, so a part that starts there starts a line whatever the rest of the text.
std::uint64_t LineStartFrom(int fd, std::uint64_t target)
{
    char buffer[64 << 10];
    for (std::uint64_t at = target; at < target + kSplitSearch;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        if (const void* lf = std::memchr(buffer, '\n', static_cast<std::size_t>(n)))
            return at + static_cast<std::uint64_t>(static_cast<const char*>(lf) - buffer) + 1;
        at += static_cast<std::uint64_t>(n);
    }
    return 0;
}

// Scans a large plain file in parts between the threads and lists their addresses in file
// order. Empty when the file offers no place to split.
std::optional<ScanResult> CollectSplit(const TextReader& reader, int fd, const std::string& name,
                                       UrlCollector& collected, const ScanOptions& options,
                                       unsigned threads)
{
    // Without tallies and with more than two threads, each thread keeps the addresses whose
    // hash falls to it; otherwise each thread reads its part into a list of its own (with its
    // counts and lines), appended to the first part's at the end. For two threads that costs
    // less, and memory only twice a list. Either way each thread reads one part, in order, so
    // that the one that reads where the file is cut meanwhile reads on up to there.
    // Each part takes a reading buffer, and with tallies a list of its own, which may hold
    // nearly every distinct address of the file: so the parts are bounded.
    threads = std::min(threads, collected.Tallies() ? kMostTalliedParts : kMostParts);
    const bool partitioned = !collected.Tallies() && threads >= kPartitionedFrom;
    const std::uint64_t size = reader.Start() + reader.Size();
    std::vector<Region> regions(1);
    regions[0].from = reader.Start();
    for (unsigned k = 1; k < threads; ++k) {
        const std::uint64_t start = LineStartFrom(fd, reader.Start() + reader.Size() / threads * k);
        if (start > regions.back().from && start < size) {
            regions.back().to = start;
            regions.emplace_back().from = start;
        }
    }
    if (regions.size() == 1)
        return std::nullopt;
    // The last part reads on to the end as the file then is.
    regions.back().to = UINT64_MAX;
    // Every part checks the text's first bytes as well as its own, so that a file cut short
    // and written again before a part began to read shows there too.
    std::string head(ReadWitness::kKept, '\0');
    const ssize_t headSize =
        ::pread(fd, head.data(), head.size(), static_cast<off_t>(reader.Start()));
    head.resize(headSize > 0 ? static_cast<std::size_t>(headSize) : 0);
    for (Region& region : regions)
        region.read.Resume(region.from, reader.Start(), head);

    const std::size_t threadCount = regions.size();
    std::atomic<bool> stop{false};
    std::optional<PartitionedUrlSet> shared;
    std::atomic<bool> threadFailed{false};
    std::vector<std::optional<Error>> threadErrors(threadCount);
    std::vector<std::unique_ptr<UrlCollector>> parts;
    if (partitioned) {
        shared.emplace(threadCount, regions.size(), regions.size(), stop);
    } else {
        for (std::size_t k = 1; k < regions.size(); ++k)
            parts.push_back(std::make_unique<UrlCollector>(collected.Tallies()));
    }
    std::atomic<std::uint64_t> bytesRead{0};
    // Thread `k`'s work: its part (a piece, with the addresses kept by hash), and its share of
    // the end.
    const auto scanPart = [&](std::size_t k) {
        if (!shared) {
            ScanRegion(name, regions[k], [&] {
                ScanRegionOf(fd, name, regions[k], k == 0 ? collected : *parts[k - 1], options,
                             bytesRead, stop, k == 0);
            });
            return;
        }
        PartitionedUrlSet::Keeper& keeper = shared->Thread(k);
        try {
            keeper.StartPiece(k);
            if (!ScanPiece(fd, name, regions[k], keeper, collected.RecordHeader(), options,
                           bytesRead, stop, k == 0)) {
                regions[0].cancelled = regions[0].cancelled || k == 0;
                shared->Stop(); // the other threads would wait on this one for ever
                return;
            }
            std::function<bool()> keepWaiting;
            if (k == 0 && options.progress)
                keepWaiting = [&] { return options.progress(bytesRead.load()); };
            if (!keeper.Finish(keepWaiting))
                regions[0].cancelled = regions[0].cancelled || k == 0;
        } catch (const std::bad_alloc&) {
            threadErrors[k] = FileError(FileAction::Read, name, ENOMEM);
            threadFailed = true;
            shared->Stop();
        } catch (...) {
            threadFailed = true;
            shared->Stop();
            throw;
        }
    };
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t running = threadCount - 1;
    const PartPlaces places(threadCount);
    Workers workers(stop);
    try {
        for (std::size_t k = 1; k < threadCount; ++k) {
            workers.Start([&, k] {
                places.Take(k);
                scanPart(k);
                // Its look-ups are done: the table goes while the other parts are still read.
                if (!shared)
                    parts[k - 1]->DropIndex();
                const std::lock_guard lock(mutex);
                --running;
                finished.notify_all();
            });
        }
    } catch (const std::system_error&) {
        if (shared)
            shared->Stop();  // the threads started would wait on the others
        return std::nullopt; // no threads to spare: read on one
    }
    places.Take(0);
    scanPart(0);
    bool cancelled = regions[0].cancelled;
    {
        std::unique_lock lock(mutex);
        while (running > 0 && !cancelled) {
            if (!finished.wait_for(lock, std::chrono::milliseconds(kWaitSliceMs),
                                   [&] { return running == 0; }) &&
                options.progress) {
                lock.unlock();
                cancelled = !options.progress(bytesRead.load());
                lock.lock();
            }
        }
    }
    if (cancelled && shared)
        shared->Stop();
    workers.JoinAll();

    ScanResult result;
    result.bytesRead = bytesRead.load();
    if (threadFailed) {
        // Every thread stopped with it: nothing of the file is listed.
        for (const std::optional<Error>& error : threadErrors) {
            if (error) {
                result.status = ScanResult::Status::Failed;
                result.error = *error;
                return result;
            }
        }
    }
    if (cancelled) {
        result.status = ScanResult::Status::Cancelled;
        return result;
    }
    // A NUL or a failure ends the text: what follows it is not part of the file's addresses.
    // So does a part cut short by a file that shrank meanwhile: the parts after it were read
    // from text whose lines no longer follow on from what was read, and the file with one
    // thread would have ended there too.
    std::uint64_t lineOffset = 0;
    std::size_t lastPart = 0;
    for (std::size_t k = 0; k < regions.size(); ++k) {
        // A part whose text is no longer the file's may have been read before a cut that an
        // earlier part read past into a new text: its lines would not follow on from those.
        if (k > 0 && !regions[k].read.Holds(fd)) {
            result.truncated = true;
            break;
        }
        lastPart = k;
        if (k > 0 && !shared) {
            // The progress between steps lets the caller take on what is listed so far.
            const bool merged = collected.Append(*parts[k - 1], lineOffset, [&] {
                return !options.progress || options.progress(result.bytesRead);
            });
            if (!merged) {
                result.status = ScanResult::Status::Cancelled;
                return result;
            }
        }
        for (const std::uint64_t line : regions[k].tooLong)
            result.tooLong.push_back(line == 0 ? 0 : line + lineOffset);
        lineOffset += regions[k].lineEnds;
        if (regions[k].error) {
            result.status = ScanResult::Status::Failed;
            result.error = *regions[k].error;
            break;
        }
        if (regions[k].nulEnded) {
            result.endedAtNul = true;
            break;
        }
        const std::uint64_t planned = k + 1 < regions.size() ? regions[k].to : size;
        if (regions[k].reached < planned || regions[k].cut) {
            result.truncated = true;
            break;
        }
    }
    if (shared)
        shared->MoveInto(collected, lastPart);
    if (!result.endedAtNul && !result.truncated)
        result.truncated = reader.Shrank(false);
    return result;
}

} // namespace

namespace {

// Lines are not counted where nobody asked for them; for the rare address too long to list,
// its line is found by reading the file once more, counting them (one thread will do).
void NumberTooLong(const std::string& path, ScanResult& result, const ScanOptions& options)
{
    if (path == "-" || result.status == ScanResult::Status::Cancelled ||
        std::find(result.tooLong.begin(), result.tooLong.end(), 0) == result.tooLong.end())
        return;
    ScanOptions again = options;
    again.threads = 1;
    again.progress = nullptr;
    if (options.progress) {
        const std::uint64_t read = result.bytesRead;
        again.progress = [&options, read](std::uint64_t) { return options.progress(read); };
    }
    const ScanResult counted = WithoutExceptions(path, [&] {
        return ScanPath(path, UrlScanner::LineSink([](std::string_view, std::uint64_t) {}), again);
    });
    for (std::size_t i = 0; i < result.tooLong.size() && i < counted.tooLong.size(); ++i) {
        if (result.tooLong[i] == 0)
            result.tooLong[i] = counted.tooLong[i];
    }
}

} // namespace

ScanResult ScanFile(const std::string& path, const UrlScanner::Sink& sink,
                    const ScanOptions& options)
{
    ScanResult result = WithoutExceptions(path, [&] { return ScanPath(path, sink, options); });
    NumberTooLong(path, result, options);
    return result;
}

ScanResult ScanFile(const std::string& path, const UrlScanner::LineSink& sink,
                    const ScanOptions& options)
{
    return WithoutExceptions(path, [&] { return ScanPath(path, sink, options); });
}

ScanResult ScanDescriptor(int fd, const std::string& name, const UrlScanner::Sink& sink,
                          const ScanOptions& options)
{
    return WithoutExceptions(name, [&] {
        TextReader reader(fd, name, options);
        UrlScanner scanner(sink, options.Rules());
        return ScanText(reader, scanner, options);
    });
}

namespace {

ScanResult CollectInto(const std::string& path, UrlCollector& collected, const ScanOptions& options)
{
    const Input input(path);
    if (!input.Open())
        return input.Failure();
    TextReader reader(input.Fd(), input.Name(), options);
    const unsigned threads = ThreadCount(options);
    if (reader.Regular() && reader.Size() >= options.splitFrom && threads > 1) {
        if (const Step step = reader.Sniff(); step != Step::Text)
            return Finished(step, reader);
        // UTF-16 cannot be cut at any LF byte; it is read on one thread.
        if (reader.Format() == Compression::None && options.encoding == TextEncoding::Bytes &&
            !EncodingOfMark(reader.Head())) {
            if (std::optional<ScanResult> result =
                    CollectSplit(reader, input.Fd(), input.Name(), collected, options, threads))
                return *result;
        }
    }
    ScanResult result;
    if (collected.Tallies()) {
        UrlScanner scanner(
            [&](std::string_view url, std::uint64_t line) { collected.Queue(url, line); },
            options.Rules());
        SendInGroups(scanner, collected);
        AdoptInto(scanner, collected);
        result = ScanText(reader, scanner, options);
    } else {
        UrlScanner scanner([&](std::string_view url) { collected.Queue(url); }, options.Rules());
        SendInGroups(scanner, collected);
        AdoptInto(scanner, collected);
        result = ScanText(reader, scanner, options);
    }
    collected.Flush();
    return result;
}

} // namespace

ScanResult CollectFile(const std::string& path, UrlCollector& collected, const ScanOptions& options)
{
    ScanResult result =
        WithoutExceptions(path, [&] { return CollectInto(path, collected, options); });
    NumberTooLong(path, result, options);
    return result;
}

} // namespace harvix
