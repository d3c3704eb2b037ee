#pragma once

// Reads a file (or any readable stream) in bounded chunks and feeds it to a UrlScanner. Memory
// stays at one chunk plus the address in progress, whatever the size of the file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace harvix {

struct ScanOptions
{
    std::size_t chunkSize = 1 << 20;
    // Called after each chunk with the bytes read so far, and every 50 ms while a pipe has
    // nothing to read yet; returning false cancels the scan. Without it, a pipe is waited on
    // for as long as it takes.
    std::function<bool(std::uint64_t bytesRead)> progress;
};

struct ScanResult
{
    enum class Status
    {
        Ok,
        Failed,
        Cancelled
    };
    Status status = Status::Ok;
    std::string error; // for Failed: names the file and the reason
    std::uint64_t bytesRead = 0;
    bool endedAtNul = false; // a NUL byte ended the text: the rest was not read (a binary file)

    bool Ok() const { return status == Status::Ok; }
};

// Scans the file at `path` ("-" is standard input) and reports each line's first address to
// `sink` in order. A failure part way leaves what was already reported; callers that must not
// change anything on failure collect first and commit after.
ScanResult ScanFile(const std::string& path, const std::function<void(std::string_view)>& sink,
                    const ScanOptions& options = {});

// Scans an open file descriptor; `name` only appears in messages.
ScanResult ScanDescriptor(int fd, const std::string& name,
                          const std::function<void(std::string_view)>& sink,
                          const ScanOptions& options = {});

} // namespace harvix
