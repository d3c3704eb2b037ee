#pragma once

// How long threads of this process stood ready to run while other processes had the
// processors: the part of a measured time that a loaded machine steals. A bound on how long the
// program takes itself (a stall, a cancel) subtracts it, so that it holds on a busy two-processor
// machine as on a quiet one, while a thread that works, sleeps or waits on a lock still counts.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace harvix::test {

// The time thread `tid` of this process has waited for a processor since it started, in ns
// (the second field of its schedstat); 0 when the kernel does not say.
inline std::int64_t RunQueueWaitNs(pid_t tid)
{
    QFile stat(QString("/proc/self/task/%1/schedstat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    return fields.size() >= 2 ? fields.at(1).trimmed().toLongLong() : 0;
}

// The same for the calling thread.
inline std::int64_t OwnRunQueueWaitNs()
{
    return RunQueueWaitNs(::gettid());
}

// The waits of the calling thread (the window's) and of the threads that end while this
// watch looks (the ones a job starts for itself), from its making to Stop. The toolkit's
// helper threads that live on are left out: they wait for a turn beside the job, and counting
// them would take off time the job itself spent. A thread's figure goes with it when it ends,
// so a thread of the watch's own reads every thread's figure each millisecond and keeps the
// last; the calling thread should wait in an event loop (QSignalSpy::wait), not in the 10 ms
// turns of QTest::qWait, whose every turn would be a wait for a processor of its own.
class RunQueueWatch
{
public:
    RunQueueWatch() : m_start(Now()), m_last(m_start)
    {
        m_sampler = std::thread([this] {
            {
                const std::lock_guard lock(m_mutex);
                m_samplerTid = ::gettid();
            }
            std::unique_lock lock(m_mutex);
            while (!m_done.wait_for(lock, std::chrono::milliseconds(1), [this] { return m_stop; }))
                Update();
        });
    }
    ~RunQueueWatch() { Stop(); }
    RunQueueWatch(const RunQueueWatch&) = delete;
    RunQueueWatch& operator=(const RunQueueWatch&) = delete;

    // Ends the interval; the figure stays.
    void Stop()
    {
        if (!m_sampler.joinable())
            return;
        {
            const std::lock_guard lock(m_mutex);
            Update();
            m_stop = true;
            m_end = Now();
        }
        m_done.notify_one();
        m_sampler.join();
    }

    // In ms; call after Stop.
    double WaitedMs() const
    {
        std::int64_t sum = 0;
        for (const auto& [tid, ns] : m_last) {
            if (tid == m_samplerTid || (tid != m_self && m_end.count(tid) != 0))
                continue;
            const auto start = m_start.find(tid);
            sum += ns - (start == m_start.end() ? 0 : start->second);
        }
        return static_cast<double>(sum) / 1e6;
    }

private:
    void Update() // m_mutex held
    {
        for (const auto& [tid, ns] : Now())
            m_last[tid] = std::max(m_last[tid], ns);
    }

    static std::map<pid_t, std::int64_t> Now()
    {
        std::map<pid_t, std::int64_t> waits;
        for (const QString& task :
             QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const pid_t tid = task.toInt();
            waits[tid] = RunQueueWaitNs(tid);
        }
        return waits;
    }

    const pid_t m_self = ::gettid();
    std::map<pid_t, std::int64_t> m_start;
    std::map<pid_t, std::int64_t> m_last;
    std::map<pid_t, std::int64_t> m_end;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stop = false;
    pid_t m_samplerTid = 0;
    std::thread m_sampler;
};

} // namespace harvix::test
