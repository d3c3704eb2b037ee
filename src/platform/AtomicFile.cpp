/*
 * Writes a file's new content into a temporary sibling and swaps it in with a rename, so a reader
 * sees either the old bytes or the new. Open finds the real target and creates the temporary,
 * Write may follow repeatedly, and Commit syncs, closes and renames. A descriptor of -1 and an
 * empty m_temp mean nothing is under way, which lets Discard run at any time, including from Open,
 * Fail and the destructor.
 */
#include "platform/AtomicFile.h"

#include "platform/SystemError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harvix {
namespace {

// Follows symbolic links to the file that is really written; a link to a file that does not
// exist yet resolves to the file it names.
std::string ResolveTarget(const std::string& path)
{
    // A relative link is read from the folder of the link itself: "/d/x" pointing to "y" becomes
    // "/d/y". The hop limit ends the walk when links form a loop.
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), buf, sizeof buf - 1);
        if (n < 0)
            return current;
        std::string link(buf, static_cast<std::size_t>(n));
        if (!link.empty() && link[0] != '/') {
            const std::size_t slash = current.rfind('/');
            if (slash != std::string::npos)
                link = current.substr(0, slash + 1) + link;
        }
        current = link;
    }
    return current;
}

// The temporary must share the target's folder, since rename cannot cross file systems. "x.txt"
// gives ".", "/x.txt" gives "/" and "a/x.txt" gives "a".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

AtomicFile::~AtomicFile()
{
    Discard();
}

bool AtomicFile::Fail(const char* what, const std::string& path, int errorNumber)
{
    // The message is built before Discard, whose own system calls may change errno.
    m_error = FileErrorMessage(what, path, errorNumber);
    Discard();
    return false;
}

bool AtomicFile::Open(const std::string& path)
{
    Discard();
    m_error.clear();
    m_path = path;
    m_target = ResolveTarget(path);

    struct stat st
    {
    };
    const bool exists = ::stat(m_target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return Fail("Cannot create file", m_path, EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        // Renaming over a device or a pipe would replace the node itself.
        m_error = "Cannot create file \"" + m_path + "\". Not a regular file";
        return false;
    }

    m_temp = FolderOf(m_target) + "/.harvix-XXXXXX";
    m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (m_fd < 0) {
        const int err = errno;
        m_temp.clear();
        return Fail("Cannot create file", m_path, err);
    }
    // mkostemp creates the file readable and writable by its owner only, so the final permissions
    // are set explicitly.
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, hence the second call that puts it back. A
        // mask of 022 turns 0666 into 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(m_fd, mode) != 0)
        return Fail("Cannot create file", m_path, errno);
    return true;
}

bool AtomicFile::Write(std::string_view bytes)
{
    if (m_fd < 0)
        return false;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    // write may take fewer bytes than asked, so the loop advances by what was accepted; an
    // interrupted call is simply repeated.
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail("Cannot write file", m_path, errno);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFile::Commit()
{
    if (m_fd < 0)
        return false;
    // The data must be on disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (::fsync(m_fd) != 0)
        return Fail("Cannot write file", m_path, errno);
    const int fd = m_fd;
    // Cleared before close, so that no later Discard closes the same descriptor number again.
    m_fd = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(m_temp.c_str());
        m_temp.clear();
        m_error = FileErrorMessage("Cannot write file", m_path, err);
        return false;
    }
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        const int err = errno;
        ::unlink(m_temp.c_str());
        m_temp.clear();
        m_error = FileErrorMessage("Cannot write file", m_path, err);
        return false;
    }
    // The temporary name no longer exists; emptying it keeps Discard from unlinking anything.
    m_temp.clear();
    // The rename itself must reach the disk before the old content is gone for good.
    const int dir = ::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

std::string WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    AtomicFile file;
    if (!file.Open(path) || !file.Write(bytes) || !file.Commit())
        return file.Error();
    return {};
}

} // namespace harvix
