#include "extract/FileScan.h"

#include "extract/UrlScanner.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harvix {
namespace {

// How often a scan that waits on a pipe asks whether it is cancelled.
constexpr int kWaitSliceMs = 50;

enum class Wait
{
    Ready,
    Failed,
    Cancelled
};

// Waits until `fd` has bytes or its end. A pipe whose writer is slow, or has not even opened
// it yet, would otherwise hold the caller for as long as it likes; the wait is cut into slices
// so that a cancel is seen.
Wait WaitReadable(int fd, std::uint64_t bytesRead, const ScanOptions& options)
{
    pollfd entry{fd, POLLIN, 0};
    for (;;) {
        const int n = ::poll(&entry, 1, options.progress ? kWaitSliceMs : -1);
        if (n > 0)
            return Wait::Ready;
        if (n < 0 && errno != EINTR)
            return Wait::Failed;
        if (n == 0 && !options.progress(bytesRead))
            return Wait::Cancelled;
    }
}

} // namespace

ScanResult ScanDescriptor(int fd, const std::string& name,
                          const std::function<void(std::string_view)>& sink,
                          const ScanOptions& options)
{
    ScanResult result;
    const std::size_t chunk = options.chunkSize > 0 ? options.chunkSize : 1;
    std::unique_ptr<char[]> buffer(new char[chunk]);
    UrlScanner scanner(sink);
    struct stat st
    {
    };
    const bool stream = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
    for (;;) {
        if (stream) {
            const Wait wait = WaitReadable(fd, result.bytesRead, options);
            if (wait == Wait::Cancelled) {
                result.status = ScanResult::Status::Cancelled;
                return result;
            }
            if (wait == Wait::Failed) {
                result.status = ScanResult::Status::Failed;
                result.error = FileErrorMessage("Cannot read file", name, errno);
                return result;
            }
        }
        const ssize_t got = ::read(fd, buffer.get(), chunk);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            result.status = ScanResult::Status::Failed;
            result.error = FileErrorMessage("Cannot read file", name, errno);
            return result;
        }
        if (got == 0)
            break;
        result.bytesRead += static_cast<std::uint64_t>(got);
        const bool more = scanner.Feed(buffer.get(), static_cast<std::size_t>(got));
        if (options.progress && !options.progress(result.bytesRead)) {
            result.status = ScanResult::Status::Cancelled;
            return result;
        }
        if (!more) {
            result.endedAtNul = true; // nothing after it is read
            return result;
        }
    }
    scanner.Finish();
    return result;
}

ScanResult ScanFile(const std::string& path, const std::function<void(std::string_view)>& sink,
                    const ScanOptions& options)
{
    if (path == "-")
        return ScanDescriptor(STDIN_FILENO, "-", sink, options);

    ScanResult result;
    // Opening a pipe that has no writer yet would block right here, out of reach of a cancel;
    // opened without blocking, the wait moves into the read loop.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result.status = ScanResult::Status::Failed;
        result.error = FileErrorMessage("Cannot open file", path, errno);
        return result;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        result.status = ScanResult::Status::Failed;
        result.error = FileErrorMessage("Cannot open file", path, EISDIR);
        return result;
    }
    if (S_ISREG(st.st_mode))
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // A pipe opened without a writer reads as ended at once; it stays non-blocking and is
    // polled instead. Everything else reads in the plain blocking way.
    if (!S_ISFIFO(st.st_mode))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    result = ScanDescriptor(fd, path, sink, options);
    ::close(fd);
    return result;
}

} // namespace harvix
