#pragma once

// The threads of this process, as the kernel lists them, and a hold on some of them.
//
// Holds threads of this process where they are, each in a signal handler of this helper's,
// until released: a test that must act while a job is part-way through (a cancel between two
// files) holds the job's threads at that point, acts, and lets them go, however fast or slow
// the machine runs them. A held thread may hold a lock of the C library's or the sanitizer's,
// so the test does little meanwhile; a hold ends by itself after `limitMs`, so that a thread
// the test would wait on cannot hang it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <semaphore.h>
#include <set>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace harvix::test {

// The threads of this process that live now.
inline std::set<pid_t> ThreadIds()
{
    std::set<pid_t> tids;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        tids.insert(task.toInt());
    return tids;
}

// A thread's name (a new one takes its maker's); empty when it has gone.
inline QByteArray ThreadName(pid_t tid)
{
    QFile comm(QString("/proc/self/task/%1/comm").arg(tid));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
}

// Whether the threads named `name` that were not among `before` (some there are) all sleep, as
// threads that wait for another's turn do: a job that filled what may wait for the window.
inline bool StartedThreadsSleep(const std::set<pid_t>& before, const QByteArray& name)
{
    int sleeping = 0;
    for (const pid_t tid : ThreadIds()) {
        if (before.count(tid) != 0 || ThreadName(tid) != name)
            continue;
        QFile stat(QString("/proc/self/task/%1/stat").arg(tid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype end = text.lastIndexOf(')');
        if (end < 0 || text.mid(end + 2, 1) != "S")
            return false;
        ++sleeping;
    }
    return sleeping > 0;
}

class ThreadHold
{
public:
    explicit ThreadHold(int limitMs = 20000) : m_limitMs(limitMs)
    {
        ::sem_init(&Gate(), 0, 0);
        struct sigaction action
        {
        };
        action.sa_handler = &Handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(kSignal, &action, &m_old);
    }
    ~ThreadHold()
    {
        Release();
        while (Inside().load() > 0)
            std::this_thread::yield();
        ::sigaction(kSignal, &m_old, nullptr);
        ::sem_destroy(&Gate());
    }
    ThreadHold(const ThreadHold&) = delete;
    ThreadHold& operator=(const ThreadHold&) = delete;

    // Holds each of `tids` (none of them the caller); true once all are held, false when one
    // has gone or does not stop within a minute.
    bool Hold(const std::vector<pid_t>& tids)
    {
        Released() = false;
        Held() = 0;
        int sent = 0;
        for (const pid_t tid : tids) {
            if (::syscall(SYS_tgkill, ::getpid(), tid, kSignal) == 0)
                ++sent;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (Held().load() < sent && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool all = sent == static_cast<int>(tids.size()) && Held().load() == sent;
        m_releaser = std::thread([this] {
            const auto end =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(m_limitMs);
            while (!Released().load() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            LetGo();
        });
        return all;
    }

    void Release()
    {
        LetGo();
        if (m_releaser.joinable())
            m_releaser.join();
    }

private:
    static void LetGo()
    {
        if (!Released().exchange(true)) {
            for (int i = Held().load(); i > 0; --i)
                ::sem_post(&Gate());
        }
    }

    static constexpr int kSignal = SIGUSR2;

    static void Handler(int)
    {
        const int saved = errno;
        ++Inside();
        ++Held();
        while (!Released().load())
            ::sem_wait(&Gate());
        --Inside();
        errno = saved;
    }

    static sem_t& Gate()
    {
        static sem_t gate;
        return gate;
    }
    static std::atomic<bool>& Released()
    {
        static std::atomic<bool> released{true};
        return released;
    }
    static std::atomic<int>& Held()
    {
        static std::atomic<int> held{0};
        return held;
    }
    static std::atomic<int>& Inside()
    {
        static std::atomic<int> inside{0};
        return inside;
    }

    int m_limitMs;
    struct sigaction m_old
    {
    };
    std::thread m_releaser;
};

} // namespace harvix::test
