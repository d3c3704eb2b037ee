#include "extract/FileScan.h"

#include "extract/UrlScanner.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace harvix {

ScanResult ScanDescriptor(int fd, const std::string& name,
                          const std::function<void(std::string_view)>& sink,
                          const ScanOptions& options)
{
    ScanResult result;
    const std::size_t chunk = options.chunkSize > 0 ? options.chunkSize : 1;
    std::unique_ptr<char[]> buffer(new char[chunk]);
    UrlScanner scanner(sink);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.get(), chunk);
        if (got < 0) {
            if (errno == EINTR)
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
        if (!more)
            return result; // a NUL ended the text: nothing after it is read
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.status = ScanResult::Status::Failed;
        result.error = FileErrorMessage("Cannot open file", path, errno);
        return result;
    }
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        result.status = ScanResult::Status::Failed;
        result.error = FileErrorMessage("Cannot open file", path, EISDIR);
        return result;
    }
    if (S_ISREG(st.st_mode))
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    result = ScanDescriptor(fd, path, sink, options);
    ::close(fd);
    return result;
}

} // namespace harvix
