#pragma once

// Batches passed from a worker thread to the window's, at most a few waiting: a worker that puts
// one into a full hand-off waits until the window has taken some in (or the hand-off is closed),
// so that a window slower than the read never holds more than those few. Put says when the
// hand-off was empty before, so that the window is told once for every run of batches rather
// than once a batch, and takes in all that wait by then in one change of its list.

#include <QSemaphore>
#include <deque>
#include <mutex>
#include <vector>

namespace harvix {

template <typename Batch> class BatchHandOff
{
public:
    explicit BatchHandOff(int places) : m_places(places), m_free(places) {}

    enum class Put
    {
        First,   // the hand-off was empty: the window must be told
        Waiting, // others wait already: the window has been told
        Closed   // closed: the batch was dropped
    };
    // On the worker: waits for a free place, then leaves `batch` there.
    Put Give(Batch&& batch)
    {
        m_free.acquire();
        const std::lock_guard lock(m_mutex);
        if (m_closed) {
            m_free.release(); // for a second Give that might follow
            return Put::Closed;
        }
        m_waiting.push_back(std::move(batch));
        return m_waiting.size() == 1 ? Put::First : Put::Waiting;
    }

    // On the window: the batches that wait, oldest first; their places are free again.
    std::vector<Batch> TakeAll()
    {
        std::vector<Batch> taken;
        {
            const std::lock_guard lock(m_mutex);
            taken.assign(std::make_move_iterator(m_waiting.begin()),
                         std::make_move_iterator(m_waiting.end()));
            m_waiting.clear();
        }
        if (!taken.empty())
            m_free.release(static_cast<int>(taken.size()));
        return taken;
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
    }

    int Places() const { return m_places; }

private:
    const int m_places;
    QSemaphore m_free; // places free
    std::mutex m_mutex;
    std::deque<Batch> m_waiting;
    bool m_closed = false;
};

} // namespace harvix
