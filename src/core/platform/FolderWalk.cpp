#include "core/platform/FolderWalk.h"

#include "core/platform/Error.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace harvix {
namespace {

struct DirCloser
{
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Lists the folder open as `fd` and walks the folders below it. Only the folder being listed
// is held open, not one descriptor per level above it (a tree deeper than the process may
// open files is walked too): a level goes back up by its "..", which must be the folder it
// came from. Returns the folder's descriptor again, or -1 when the way back was lost (the
// folder below was moved away meanwhile; reported).
int Walk(int fd, const std::string& path, FolderListing& listing)
{
    struct stat self
    {
    };
    if (::fstat(fd, &self) != 0) {
        listing.errors.push_back(FileError(FileAction::ReadFolder, path, errno));
        ::close(fd);
        return -1;
    }
    listing.folders.push_back(path.empty() ? "/" : path);
    std::vector<std::string> folders;
    {
        // A stream of its own, so that `fd` stays open once the stream is closed.
        const int listFd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::unique_ptr<DIR, DirCloser> dir(listFd >= 0 ? ::fdopendir(listFd) : nullptr);
        if (!dir) {
            listing.errors.push_back(FileError(FileAction::ReadFolder, path, errno));
            if (listFd >= 0)
                ::close(listFd);
            return fd;
        }
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(dir.get());
            if (entry == nullptr) {
                if (errno != 0)
                    listing.errors.push_back(FileError(FileAction::ReadFolder, path, errno));
                break;
            }
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st
                {
                };
                if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue; // gone since it was listed
                type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_LNK;
            }
            if (type == DT_REG)
                listing.files.push_back(path + "/" + name);
            else if (type == DT_DIR)
                folders.push_back(name);
        }
    }
    for (const std::string& name : folders) {
        const std::string full = path + "/" + name;
        // No link is followed, also one that replaced the folder since it was listed.
        const int child =
            ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) {
            if (errno != ELOOP && errno != ENOTDIR && errno != ENOENT)
                listing.errors.push_back(FileError(FileAction::ReadFolder, full, errno));
            continue;
        }
        ::close(fd);
        const int below = Walk(child, full, listing);
        fd = below < 0 ? -1 : ::openat(below, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        if (below >= 0)
            ::close(below);
        struct stat back
        {
        };
        if (fd < 0 || ::fstat(fd, &back) != 0 || back.st_dev != self.st_dev ||
            back.st_ino != self.st_ino) {
            if (below >= 0)
                listing.errors.push_back(
                    FileError(FileAction::ReadFolder, path, fd < 0 ? error : ENOENT));
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
    }
    return fd;
}

} // namespace

FolderListing ListFilesBelow(const std::string& folder)
{
    FolderListing listing;
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        listing.errors.push_back(FileError(FileAction::ReadFolder, folder, errno));
        return listing;
    }
    if (const int walked = Walk(fd, root == "/" ? "" : root, listing); walked >= 0)
        ::close(walked);
    std::sort(listing.files.begin(), listing.files.end());
    return listing;
}

bool IsFolder(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace harvix
