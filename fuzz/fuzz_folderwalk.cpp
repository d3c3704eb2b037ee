// The folder walk over a generated tree: folders (some very deep), files, links to folders and
// files, dangling links and FIFOs. It lists exactly the regular files reached through folders,
// sorted by bytes, reports nothing, and holds no descriptor per level: the process may open
// only a few files at once, fewer than the tree is deep.

#include "ScratchFolder.h"
#include "core/platform/FolderWalk.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace harvix;

namespace {

constexpr rlim_t kOpenFiles = 64;
constexpr int kMostNodes = 400;

// Names whose byte order tells the sorting apart from others: '.' and ' ' below '/', bytes
// above 0x7F, and a name that only a byte sort places.
const char* const kNames[] = {"a", "a.log", "b", "a b", "\xC3\xA9", ".hidden", "A", "a-", "z", "0"};

void RemoveTree(const std::string& root)
{
    ::nftw(
        root.c_str(),
        [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }, 8,
        FTW_DEPTH | FTW_PHYS);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const rlimit limit{kOpenFiles, kOpenFiles};
    ::setrlimit(RLIMIT_NOFILE, &limit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string root = fuzz::ScratchFolder() + "/tree";
    RemoveTree(root);
    if (::mkdir(root.c_str(), 0755) != 0)
        std::abort();

    std::vector<std::string> folders{root}; // as made, the root first
    std::vector<std::string> files;         // regular files the walk should list
    for (int node = 0; node < kMostNodes && input.remaining_bytes() > 0; ++node) {
        const std::uint8_t op = input.ConsumeIntegral<std::uint8_t>();
        // Mostly under the newest folder, so that trees grow deep as well as wide.
        const std::size_t parent =
            (op & 0x80) != 0 ? folders.size() - 1
                             : input.ConsumeIntegralInRange<std::size_t>(0, folders.size() - 1);
        const std::string name =
            kNames[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kNames) - 1)];
        const std::string path = folders[parent] + "/" + name;
        struct stat st
        {
        };
        if (::lstat(path.c_str(), &st) == 0)
            continue; // taken
        switch (op % 6) {
        case 0:
        case 1:
            if (::mkdir(path.c_str(), 0755) == 0)
                folders.push_back(path);
            break;
        case 2: {
            // Deep enough, a path is too long to make by its name: then there is none.
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                ::close(fd);
                files.push_back(path);
            }
            break;
        }
        case 3: // a link to a folder, which may lead round in a loop
            (void)!::symlink(
                folders[input.ConsumeIntegralInRange<std::size_t>(0, folders.size() - 1)].c_str(),
                path.c_str());
            break;
        case 4: // a link to a file, or to nothing
            (void)!::symlink(files.empty() ? "nowhere" : files.back().c_str(), path.c_str());
            break;
        case 5:
            ::mkfifo(path.c_str(), 0644);
            break;
        }
    }
    std::sort(files.begin(), files.end());

    const FolderListing listing = ListFilesBelow(root);
    if (!listing.errors.empty()) {
        std::fprintf(stderr, "the walk reported: %s\n", listing.errors.front().Message().c_str());
        std::abort();
    }
    if (listing.files != files) {
        std::fprintf(stderr, "listed %zu files, the tree holds %zu (%zu folders deep at most)\n",
                     listing.files.size(), files.size(), folders.size());
        std::abort();
    }
    return 0;
}
