/*
 * Lists a folder tree depth first into one FolderListing that each level of the recursion appends
 * to. ListFilesBelow opens the root and hands the descriptor to Walk, which owns it from then on.
 * A level reads its own folder to the end before it opens the subfolders, relative to its own
 * descriptor. Errors are collected beside the files, so one unreadable folder does not stop the
 * rest.
 */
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

void Walk(int fd, const std::string& path, FolderListing& listing)
{
    // Once fdopendir succeeds, closing the stream closes `fd`.
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        listing.errors.push_back(FileError(FileAction::ReadFolder, path, errno));
        ::close(fd);
        return;
    }
    std::vector<std::string> folders;
    for (;;) {
        // readdir returns null at the end and on failure alike; errno, cleared before the call,
        // tells them apart.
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
            if (::fstatat(::dirfd(dir.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone since it was listed
            // Whatever is neither a regular file nor a folder becomes DT_LNK, which the tests
            // below pass over.
            type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_LNK;
        }
        const std::string full = path + "/" + name;
        if (type == DT_REG)
            listing.files.push_back(full);
        else if (type == DT_DIR)
            folders.push_back(name);
    }
    for (const std::string& name : folders) {
        const std::string full = path + "/" + name;
        // No link is followed, also one that replaced the folder since it was listed.
        const int child = ::openat(::dirfd(dir.get()), name.c_str(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) {
            // These three mean that the entry was replaced or removed after it was listed, which
            // is no error.
            if (errno != ELOOP && errno != ENOTDIR && errno != ENOENT)
                listing.errors.push_back(FileError(FileAction::ReadFolder, full, errno));
            continue;
        }
        Walk(child, full, listing);
    }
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
    // Walk puts "/" before each name, so the root goes in as "" to give "/etc" and not "//etc".
    Walk(fd, root == "/" ? "" : root, listing);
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
