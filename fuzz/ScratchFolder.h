#pragma once

// A folder of the fuzz process's own, on a memory file system when there is one: the writers
// sync every file they replace, which on a disk would cost far more than the code under test.
// It is removed when the process ends normally. And what the targets read back from it.

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <unistd.h>

namespace harvix::fuzz {

inline const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        std::string name = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        name += "/harvix-fuzz-XXXXXX";
        if (::mkdtemp(name.data()) == nullptr)
            std::abort();
        return name;
    }();
    static const bool cleanup = [] {
        std::atexit([] {
            ::nftw(
                folder.c_str(),
                [](const char* path, const struct stat*, int, struct FTW*) {
                    return ::remove(path);
                },
                16, FTW_DEPTH | FTW_PHYS);
        });
        return true;
    }();
    (void)cleanup;
    return folder;
}

// A file's bytes, or "<missing>" when it cannot be read.
inline std::string FileBytes(const std::string& path)
{
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return "<missing>";
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0)
        bytes.append(buf, n);
    std::fclose(file);
    return bytes;
}

} // namespace harvix::fuzz
