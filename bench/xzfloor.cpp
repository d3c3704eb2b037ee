// The floor for reading an xz file of many blocks: unpacks every block with harvix's own block
// decoder on as many threads as harvix-cli would use (one per processor it may run on), each
// block into a buffer of its thread, and scans nothing. What harvix-cli takes beyond this is
// the scan and the hand-over between the threads.
//
//     bench_xzfloor FILE [THREADS]

#include "core/extract/Decompressor.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_xzfloor FILE [THREADS]\n");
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
    const std::vector<harvix::XzBlock> blocks =
        harvix::ReadXzIndex(fd, 0, static_cast<std::uint64_t>(st.st_size));
    if (blocks.empty()) {
        std::fprintf(stderr, "%s: no index to read blocks by\n", argv[1]);
        return 2;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    unsigned threads = argc > 2                                        ? std::atoi(argv[2])
                       : ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                                       : 1;
    threads = std::max(1u, threads);
    std::uint64_t largest = 0;
    for (const harvix::XzBlock& block : blocks)
        largest = std::max(largest, block.size);
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> unpacked{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        harvix::XzBlockDecoder decoder;
        std::unique_ptr<char[]> text(new char[largest]);
        for (std::size_t b; (b = next++) < blocks.size();) {
            if (!decoder.Unpack(fd, 0, blocks[b], text.get())) {
                failed = true;
                return;
            }
            unpacked += blocks[b].size;
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned k = 1; k < threads; ++k)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (failed) {
        std::fprintf(stderr, "%s: damaged\n", argv[1]);
        return 2;
    }
    std::printf("%llu bytes in %zu blocks\n", static_cast<unsigned long long>(unpacked.load()),
                blocks.size());
    return 0;
}
