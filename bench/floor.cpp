// The floor for a scan of a log: counts "http://" in a file with a 32-byte-wide search on as
// many threads as harvix-cli would use (one per processor it may run on), each reading its
// part with pread in pieces of 1 MiB, as harvix-cli does. It keeps nothing and writes only the
// count, so no program that must look at every byte of the file can do much better.
//
//     bench_floor FILE [THREADS [PIECE [pread|mmap|mmap-populate|mmap-piece]]]
//
// mmap maps the file instead of reading it (no copy out of the page cache, page faults
// instead), for the measurement of that way of reading; mmap-piece also asks the kernel to map
// each piece in one call before it is read (MADV_POPULATE_READ), in place of a fault for
// every few pages.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <immintrin.h>
#include <memory>
#include <sched.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::size_t kPiece = std::size_t{1} << 20; // harvix-cli's reading chunk
constexpr std::size_t kTail = 6;           // a scheme cut by a piece's end is finished in the next

[[gnu::target("avx2,bmi")]] std::uint64_t Count(const char* p, const char* end)
{
    std::uint64_t count = 0;
    const __m256i h = _mm256_set1_epi8('h');
    const __m256i slash = _mm256_set1_epi8('/');
    for (; end - p >= 32 + 6; p += 32) {
        const __m256i a =
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), h);
        const __m256i b =
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 6)), slash);
        for (auto mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(a, b)));
             mask != 0; mask &= mask - 1)
            count += std::memcmp(p + __builtin_ctz(mask), "http://", 7) == 0;
    }
    for (; end - p >= 7; ++p)
        count += std::memcmp(p, "http://", 7) == 0;
    return count;
}

std::uint64_t CountRange(int fd, std::uint64_t from, std::uint64_t to)
{
    std::unique_ptr<char[]> buffer(new char[kPiece + kTail]);
    std::uint64_t count = 0;
    std::size_t kept = 0;
    for (std::uint64_t at = from; at < to;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, to - at));
        const ssize_t n = ::pread(fd, buffer.get() + kept, want, static_cast<off_t>(at));
        if (n <= 0)
            break;
        at += static_cast<std::uint64_t>(n);
        const std::size_t have = kept + static_cast<std::size_t>(n);
        count += Count(buffer.get(), buffer.get() + have);
        kept = std::min(kTail, have);
        std::memmove(buffer.get(), buffer.get() + have - kept, kept);
    }
    return count;
}

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif

// The same over the file mapped into memory: no copy, but page faults instead.
std::uint64_t CountMapped(const char* file, std::uint64_t from, std::uint64_t to, bool populate)
{
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    std::uint64_t count = 0;
    for (std::uint64_t at = from; at < to; at += kPiece) {
        const std::uint64_t pieceEnd = std::min(to, at + kPiece + kTail);
        if (populate) {
            const std::uint64_t start = at / page * page;
            ::madvise(const_cast<char*>(file + start), pieceEnd - start, MADV_POPULATE_READ);
        }
        count += Count(file + at, file + pieceEnd);
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_floor FILE [THREADS [PIECE "
                             "[pread|mmap|mmap-populate|mmap-piece]]]\n");
        return 2;
    }
    if (!__builtin_cpu_supports("avx2")) {
        std::fprintf(stderr, "bench_floor: needs AVX2\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY);
    struct stat st
    {
    };
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 0;
    if (threads == 0)
        threads = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    threads = std::min(threads, 16u);
    if (argc > 3)
        kPiece = std::max<std::size_t>(std::strtoull(argv[3], nullptr, 10), 64);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::atomic<std::uint64_t> total{0};
    const std::string_view how = argc > 4 ? argv[4] : "pread";
    const bool mapped = how.starts_with("mmap");
    const char* file = nullptr;
    if (mapped) {
        void* map = ::mmap(nullptr, size, PROT_READ,
                           MAP_PRIVATE | (how == "mmap-populate" ? MAP_POPULATE : 0), fd, 0);
        if (map == MAP_FAILED) {
            std::perror("mmap");
            return 2;
        }
        file = static_cast<const char*>(map);
    }
    std::vector<std::thread> workers;
    // Parts overlap by a scheme less a byte, so that one across a split is counted once.
    for (unsigned k = 0; k < threads; ++k) {
        const std::uint64_t from = size / threads * k;
        const std::uint64_t to =
            k + 1 == threads ? size : std::min(size, size / threads * (k + 1) + kTail);
        workers.emplace_back([&, from, to] {
            total += mapped ? CountMapped(file, from, to, how == "mmap-piece")
                            : CountRange(fd, from, to);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    std::printf("%llu\n", static_cast<unsigned long long>(total.load()));
    return 0;
}
