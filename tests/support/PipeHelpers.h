#pragma once

// Pipe helpers for tests that must not hang when the code under test regresses.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace harvix::test {

// Ends a wait on a pipe that the code under test should have ended by itself: if the test is
// still running after a minute, `rescue` (a writer that comes and goes, say) lets the wait end,
// so that a regression fails the test instead of hanging it.
class PipeWatchdog
{
public:
    explicit PipeWatchdog(std::function<void()> rescue)
        : m_thread([this, rescue = std::move(rescue)] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::minutes(1), [this] { return m_finished; }))
                  rescue();
          })
    {
    }
    ~PipeWatchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// A writer that opens the pipe and leaves at once: the end of the stream for a waiting reader.
inline void PassingWriter(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}

// Writes `next(0)`, `next(1)`, ... into a pipe, waiting `intervalMs` after each, until Stop (or
// until the reader goes away; ignore SIGPIPE). Opening waits for the reader.
class PipeWriter
{
public:
    PipeWriter(std::string path, std::function<std::string(int)> next, int intervalMs)
        : m_path(std::move(path)), m_next(std::move(next)),
          m_thread([this, intervalMs] { Run(intervalMs); })
    {
    }
    ~PipeWriter() { Stop(); }

    void Stop()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        // A writer still waiting for a reader is released by one that opens and closes at once.
        // It must close before the join: held open, it would let the writer fill the pipe and
        // block there for good.
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        m_thread.join();
    }

private:
    void Run(int intervalMs)
    {
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        for (int i = 0; !m_stop; ++i) {
            const std::string text = m_next(i);
            if (::write(fd, text.data(), text.size()) < 0)
                break;
            if (intervalMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
        }
        ::close(fd);
    }

    std::string m_path;
    std::function<std::string(int)> m_next;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Feeds a pipe slowly, as a log that grows: one address line every `intervalMs`.
class SlowPipeWriter : public PipeWriter
{
public:
    SlowPipeWriter(std::string path, int intervalMs)
        : PipeWriter(
              std::move(path),
              [](int i) { return "GET \"http://slow.example/" + std::to_string(i) + "\"\n"; },
              intervalMs)
    {
    }
};

} // namespace harvix::test
