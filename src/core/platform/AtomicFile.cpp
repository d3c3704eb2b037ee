#include "core/platform/AtomicFile.h"

#include "core/platform/UnnamedFile.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harvix {
namespace {

// Follows symbolic links to the file that is really written; a link to a file that does not
// exist yet resolves to the file it names.
std::string ResolveTarget(const std::string& path)
{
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

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name for the new file that no other writer in this process or another one picks.
std::string TempName()
{
    static std::atomic<unsigned> counter{0};
    return ".harvix-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// The process that made `name` when it is one of TempName's names, else 0.
pid_t TempNameOwner(const char* name)
{
    static constexpr char kPrefix[] = ".harvix-";
    if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0)
        return 0;
    const char* at = name + sizeof kPrefix - 1;
    long long pid = 0;
    const char* digits = at;
    while (std::isdigit(static_cast<unsigned char>(*at)) && pid < INT_MAX)
        pid = pid * 10 + (*at++ - '0');
    if (at == digits || *at++ != '-' || !std::isdigit(static_cast<unsigned char>(*at)))
        return 0;
    while (std::isdigit(static_cast<unsigned char>(*at)))
        ++at;
    return *at == '\0' && pid > 0 && pid < INT_MAX ? pid_t(pid) : 0;
}

// A save killed between naming its new file and the rename leaves a hidden full copy that no
// one will ever rename; a later save into the folder removes those of processes that are gone
// (only plain files of this user, never one of a live process).
void RemoveLeftovers(int dirFd)
{
    const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = TempNameOwner(entry->d_name);
        if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        struct stat st
        {
        };
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid())
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace

AtomicFile::~AtomicFile()
{
    Discard();
}

bool AtomicFile::Fail(FileAction action, int errorNumber)
{
    m_error = FileError(action, m_path, errorNumber);
    Discard();
    return false;
}

bool AtomicFile::Open(const std::string& path)
{
    Discard();
    m_error = {};
    m_path = path;
    m_target = ResolveTarget(path);
    m_targetName = NameOf(m_target);

    struct stat st
    {
    };
    const bool exists = ::stat(m_target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return Fail(FileAction::Create, EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        // Renaming over a device or a pipe would replace the node itself.
        m_error = FileError(FileAction::Create, m_path, std::string("Not a regular file"));
        return false;
    }
    // A read-only file is the user's word that it must not change, whoever runs the program.
    if (exists && ((st.st_mode & 0222) == 0 ||
                   ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0))
        return Fail(FileAction::Open, EACCES);

    m_dir = FileDescriptor(::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_dir.Valid())
        return Fail(FileAction::Create, errno);
    m_file = FileDescriptor(OpenUnnamedFile(m_dir.Get()));
    if (!m_file.Valid()) {
        if (!UnnamedFilesUnsupported(errno))
            return Fail(FileAction::Create, errno);
        for (int tries = 0; !m_file.Valid() && tries < 100; ++tries) {
            const std::string name = TempName();
            m_file =
                FileDescriptor(::openat(m_dir.Get(), name.c_str(),
                                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (m_file.Valid()) {
                m_tempName = name;
                m_pending.Set(FolderOf(m_target) + "/" + name);
            } else if (errno != EEXIST) {
                return Fail(FileAction::Create, errno);
            }
        }
        if (!m_file.Valid())
            return Fail(FileAction::Create, EEXIST);
    }

    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
        if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
            ::fchown(m_file.Get(), st.st_uid, st.st_gid) != 0)
            return Fail(FileAction::Create, errno);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(m_file.Get(), mode) != 0)
        return Fail(FileAction::Create, errno);
    return true;
}

bool AtomicFile::Write(std::string_view bytes)
{
    if (!m_file.Valid())
        return false;
    if (!WriteFully(m_file.Get(), bytes))
        return Fail(FileAction::Write, errno);
    return true;
}

bool AtomicFile::NameNewFile()
{
    if (!m_tempName.empty())
        return true;
    for (int tries = 0; tries < 100; ++tries) {
        const std::string name = TempName();
        m_pending.Set(FolderOf(m_target) + "/" + name);
        const int error = LinkUnnamedFile(m_file.Get(), m_dir.Get(), name.c_str());
        if (error == 0) {
            m_tempName = name;
            return true;
        }
        m_pending.Release();
        if (error != EEXIST)
            return Fail(FileAction::Write, error);
    }
    return Fail(FileAction::Write, EEXIST);
}

bool AtomicFile::Commit()
{
    if (!m_file.Valid())
        return false;
    if (::fsync(m_file.Get()) != 0)
        return Fail(FileAction::Write, errno);
    if (!NameNewFile())
        return false;
    if (const int error = m_file.Close(); error != 0)
        return Fail(FileAction::Write, error);
    if (::renameat(m_dir.Get(), m_tempName.c_str(), m_dir.Get(), m_targetName.c_str()) != 0)
        return Fail(FileAction::Write, errno);
    m_tempName.clear();
    m_pending.Release();
    // The rename itself must reach the disk before the old content is gone for good.
    ::fsync(m_dir.Get());
    RemoveLeftovers(m_dir.Get());
    m_dir.Close();
    return true;
}

void AtomicFile::Discard()
{
    m_file.Close();
    if (!m_tempName.empty() && m_dir.Valid())
        ::unlinkat(m_dir.Get(), m_tempName.c_str(), 0);
    m_tempName.clear();
    m_pending.Release();
    m_dir.Close();
}

Expected<void> WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    AtomicFile file;
    if (!file.Open(path) || !file.Write(bytes) || !file.Commit())
        return Unexpected{file.Failure()};
    return {};
}

} // namespace harvix
