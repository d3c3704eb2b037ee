#pragma once

// Pipe helpers for tests that must not hang when the code under test regresses.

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

} // namespace harvix::test
