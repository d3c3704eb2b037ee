#pragma once

// Batches passed from a worker thread to the window's, at most a few waiting: a worker that puts
// one into a full hand-off waits until the window has taken some in (or the hand-off is closed),
// so that a window slower than the read never holds more than those few. Give says when the
// window must be told (one queued call): for the first batch, for one that must be seen at once,
// once the batches waiting hold `tellAt` rows, and when every place is taken; the window then
// takes in all that wait in one change of its list. So a fast read is taken in a few times in
// all, not once a batch (each taking in costs the window a layout and a paint), and a slow one
// still shows each batch as it comes.

#include <QSemaphore>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace harvix {

template <typename Batch> class BatchHandOff
{
public:
    BatchHandOff(int places, std::size_t tellAt)
        : m_places(places), m_tellAt(tellAt), m_free(places)
    {
    }

    enum class Put
    {
        Tell,  // the window must be told now
        Later, // the window has been told, or will be by a later Give
        Closed // closed: the batch was dropped
    };
    // On the worker: waits for a free place, then leaves `batch` of `rows` rows there; with
    // `now`, the window is to take it in at once.
    Put Give(Batch&& batch, std::size_t rows, bool now = false)
    {
        m_free.acquire();
        const std::lock_guard lock(m_mutex);
        if (m_closed) {
            m_free.release(); // for a second Give that might follow
            return Put::Closed;
        }
        m_waiting.push_back({std::move(batch), rows});
        m_rows += rows;
        if (m_told || !(now || m_first || m_rows >= m_tellAt ||
                        static_cast<int>(m_waiting.size()) == m_places))
            return Put::Later;
        m_told = true;
        m_first = false;
        return Put::Tell;
    }

    // On the window: the batches that wait, oldest first; their places are free again.
    std::vector<Batch> TakeAll()
    {
        bool more = false;
        return Take(static_cast<std::size_t>(-1), more);
    }
    // The same for the oldest that hold at most `rows` rows (at least one batch); `more` says
    // whether others still wait. Then the window is not told of them: the taker comes back for
    // them itself.
    std::vector<Batch> Take(std::size_t rows, bool& more)
    {
        std::vector<Batch> taken;
        {
            const std::lock_guard lock(m_mutex);
            std::size_t taking = 0;
            while (!m_waiting.empty() &&
                   (taken.empty() || taking + m_waiting.front().rows <= rows)) {
                taking += m_waiting.front().rows;
                taken.push_back(std::move(m_waiting.front().batch));
                m_waiting.pop_front();
            }
            m_rows -= taking;
            more = !m_waiting.empty();
            m_told = more;
        }
        if (!taken.empty())
            m_free.release(static_cast<int>(taken.size()));
        if (!more)
            m_empty.notify_all();
        return taken;
    }

    // On the worker, once it gives no more: whether the window must still be told of what
    // waits (true once), so that WaitTaken returns.
    bool TellRest()
    {
        const std::lock_guard lock(m_mutex);
        if (m_told || m_waiting.empty() || m_closed)
            return false;
        m_told = true;
        return true;
    }
    // On the worker: returns once the window has taken in everything given, or the hand-off is
    // closed, so that the window takes the last rows in its own turns rather than all at once.
    void WaitTaken()
    {
        std::unique_lock lock(m_mutex);
        m_empty.wait(lock, [this] { return m_waiting.empty() || m_closed; });
    }

    // On any thread: what waits is dropped, a Give that waits returns, and later ones drop
    // their batches.
    void Close()
    {
        std::size_t dropped = 0;
        {
            const std::lock_guard lock(m_mutex);
            if (m_closed)
                return;
            m_closed = true;
            dropped = m_waiting.size();
            m_waiting.clear();
        }
        m_free.release(static_cast<int>(dropped) + 1);
        m_empty.notify_all();
    }

private:
    const int m_places;
    const std::size_t m_tellAt;
    QSemaphore m_free; // places free
    std::mutex m_mutex;
    std::condition_variable m_empty;
    struct Waiting
    {
        Batch batch;
        std::size_t rows;
    };
    std::deque<Waiting> m_waiting;
    std::size_t m_rows = 0; // in the batches waiting
    bool m_told = false;    // a call to take them in is on its way
    bool m_first = true;
    bool m_closed = false;
};

} // namespace harvix
