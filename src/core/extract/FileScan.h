#pragma once

// Reads a file (or any readable stream) in bounded chunks and feeds its text to a UrlScanner.
// Memory stays at a few chunks plus the address in progress, whatever the size of the file.
//
// Compressed input (gzip, xz, zstd, bzip2, told by the first bytes) is read as the text it
// holds. Text that starts with a UTF-16 byte order mark (in the file, or inside the compressed
// data) is read as UTF-8, and so is text named UTF-16 by `encoding`. With more than one thread,
// compressed input is unpacked on one while the caller scans, an xz file of many blocks has its
// blocks unpacked and scanned in turn on several, and CollectFile splits a large plain file
// between the threads (at most 16 parts, 4 for a tallying list); the results are the same as
// with one. The sink may then be called on another thread than the caller's, one call at a
// time and never while the progress runs; the progress runs on the caller's thread.

#include "core/extract/Decompressor.h"
#include "core/extract/TextDecoder.h"
#include "core/extract/UrlScanner.h"
#include "core/platform/Error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace harvix {

class UrlCollector;

struct ScanOptions
{
    std::size_t chunkSize = 1 << 20;
    // Also take addresses that begin with "https://".
    bool https = false;
    // Full addresses, and each in its cleaned form: see UrlRules.
    bool full = false;
    bool clean = false;
    // Every address of a line, not only its first; a NUL byte ends no text: see UrlRules.
    bool every = false;
    bool text = false;
    // What text without a byte order mark is.
    TextEncoding encoding = TextEncoding::Bytes;
    // Threads for one file; 0: one per processor this process may run on (taskset, CPU sets).
    unsigned threads = 0;
    // A plain file at least this large is split between the threads by CollectFile.
    std::uint64_t splitFrom = std::uint64_t{8} << 20;
    // The most memory an xz or zstd stream may ask for.
    std::uint64_t unpackLimit = kDefaultUnpackLimit;
    // Called on the calling thread after each chunk with the bytes read so far (of compressed
    // input: the compressed bytes, so that it ends at the file's size), and every 50 ms while
    // it waits; returning false cancels the scan. Without it, a pipe is waited on for as long
    // as it takes.
    std::function<bool(std::uint64_t bytesRead)> progress;

    // Longer addresses are not listed but told of: see kLongestUrl.
    std::size_t longestUrl = kLongestUrl;

    UrlRules Rules() const { return {https, full, clean, every, text, longestUrl}; }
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
    Error error; // for Failed: the file and the reason
    std::uint64_t bytesRead = 0;
    bool endedAtNul = false; // a NUL byte ended the text: the rest was not read (a binary file)
    // The file shrank while it was read (as logrotate's copytruncate does): what was reported
    // is a true start of it, with true line numbers, and the rest is gone.
    bool truncated = false;
    Compression compression = Compression::None;
    // The lines of the addresses longer than kLongestUrl, which are not listed, in order; 0
    // where the line could not be told (standard input, when lines are not counted).
    std::vector<std::uint64_t> tooLong;

    bool Ok() const { return status == Status::Ok; }
};

// What to tell the user, after the file's name, when ScanResult::truncated is set.
inline constexpr const char* kTruncatedWhileRead = "file truncated while being read";
// And after the file's name and line, for each of ScanResult::tooLong.
inline constexpr const char* kUrlTooLong = "address longer than 128 MiB, not listed";

// Scans the file at `path` ("-" is standard input) and reports each line's first address to
// `sink` in order. A failure part way leaves what was already reported; callers that must not
// change anything on failure collect first and commit after. Running out of memory is such a
// failure (ENOMEM), never an exception.
ScanResult ScanFile(const std::string& path, const UrlScanner::Sink& sink,
                    const ScanOptions& options = {});
// The same with each address's line.
ScanResult ScanFile(const std::string& path, const UrlScanner::LineSink& sink,
                    const ScanOptions& options = {});

// Scans an open file descriptor; `name` only appears in messages.
ScanResult ScanDescriptor(int fd, const std::string& name, const UrlScanner::Sink& sink,
                          const ScanOptions& options = {});

// Adds the file's addresses to `collected` in first-seen order, with their lines when it
// tallies (from its current source). On failure it holds what was read before.
ScanResult CollectFile(const std::string& path, UrlCollector& collected,
                       const ScanOptions& options = {});

} // namespace harvix
