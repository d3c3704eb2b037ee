#include "core/platform/FileFollower.h"

#include "core/platform/Error.h"
#include "core/platform/ReadWitness.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harvix {
namespace {

constexpr int kPollMs = 250;
// What wakes the follower in a watched folder.
constexpr std::uint32_t kWatchEvents =
    IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB | IN_CLOSE_WRITE;
constexpr std::size_t kChunk = 1 << 16;
// The most the last look after a stop may take: what was written before the stop is read,
// but a log that is written faster than it is read (or a device without end) cannot hold
// the stop back.
constexpr std::chrono::milliseconds kLastLook{200};

bool Readable(int fd)
{
    if (fd < 0)
        return false;
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

struct FileFollower::Watched
{
    std::string path;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    off_t offset = 0;
    ReadWitness read;     // that what was read is still the file's text
    int lastError = 0;    // reported once until it changes
    bool watched = false; // its folder is under inotify
};

FileFollower::FileFollower(std::vector<std::string> paths, Notice notice) : m_notice(notice)
{
    for (std::string& path : paths) {
        m_files.emplace_back();
        m_files.back().path = std::move(path);
    }
}

void FileFollower::Add(std::string path)
{
    m_files.emplace_back();
    m_files.back().path = std::move(path);
}

void FileFollower::WatchFolder(const std::string& folder)
{
    for (const auto& [known, watched] : m_folders) {
        if (known == folder)
            return;
    }
    m_folders.emplace_back(folder, false);
}

FileFollower::~FileFollower()
{
    for (Watched& file : m_files) {
        if (file.fd >= 0)
            ::close(file.fd);
    }
    if (m_inotify >= 0)
        ::close(m_inotify);
}

void FileFollower::Open(Watched& file, std::size_t index, const Events& events)
{
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st
    {
    };
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (error != file.lastError && events.problem)
            events.problem(FileError(FileAction::Open, file.path, error));
        file.lastError = error;
        return;
    }
    file.fd = fd;
    file.device = st.st_dev;
    file.inode = st.st_ino;
    file.offset = 0;
    file.read.Start(0);
    (void)index;
}

// The file's text has ended: it is read again from its start.
void FileFollower::Restart(Watched& file, std::size_t index, const Events& events)
{
    events.restarted(index);
    ::lseek(file.fd, 0, SEEK_SET);
    file.offset = 0;
    file.read.Start(0);
}

// Reads what the open file holds past the offset; false after a read error (reported). A stop
// ends it between two chunks; on the last look it reads no further than the file reached then.
bool FileFollower::Drain(Watched& file, std::size_t index, const Events& events)
{
    char buffer[kChunk];
    off_t until = -1;
    if (m_lastLookUntil) {
        struct stat st
        {
        };
        // Not a regular file: no end to go by, so one chunk.
        until = ::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode)
                    ? st.st_size
                    : file.offset + static_cast<off_t>(kChunk);
    }
    for (;;) {
        if (until >= 0 &&
            (file.offset >= until || std::chrono::steady_clock::now() >= *m_lastLookUntil))
            return true;
        if (!m_lastLookUntil && Stopped())
            return true;
        std::size_t want = sizeof buffer;
        if (until >= 0)
            want = std::min(want, static_cast<std::size_t>(until - file.offset));
        const ssize_t got = ::read(file.fd, buffer, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return true;
        if (got < 0) {
            // Reported once: a folder, say, fails the same way at every look.
            const int error = errno;
            if (error != file.lastError && events.problem)
                events.problem(FileError(FileAction::Read, file.path, error));
            file.lastError = error;
            return false;
        }
        if (got == 0) {
            file.lastError = 0;
            return true;
        }
        // Cut short and written again past where it was read to before this look: the bytes
        // are a new text's, which is read from its start.
        if (!file.read.Holds(file.fd)) {
            Restart(file, index, events);
            continue;
        }
        file.read.Saw(buffer, static_cast<std::size_t>(got));
        file.offset += got;
        events.text(index, std::string_view(buffer, static_cast<std::size_t>(got)));
        if (events.keepGoing && !events.keepGoing())
            return true;
    }
}

void FileFollower::Check(std::size_t index, const Events& events)
{
    Watched& file = m_files[index];
    if (file.fd < 0) {
        Open(file, index, events);
        if (file.fd < 0)
            return;
    }
    struct stat st
    {
    };
    // Truncated, or written again over what was read: what is there now is a new text.
    if (::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_size < file.offset || !file.read.Holds(file.fd)))
        Restart(file, index, events);
    const bool readOk = Drain(file, index, events);
    // Renamed away or removed, and maybe replaced: the old file is read to its end above,
    // then the name is followed to whatever holds it now.
    struct stat named
    {
    };
    const bool replaced = ::stat(file.path.c_str(), &named) == 0 &&
                          (named.st_dev != file.device || named.st_ino != file.inode);
    if (!replaced && readOk)
        return;
    ::close(file.fd);
    file.fd = -1;
    events.restarted(index);
    if (replaced) {
        Open(file, index, events);
        if (file.fd >= 0)
            Drain(file, index, events);
    }
}

void FileFollower::LookOnce(const Events& events)
{
    for (std::size_t i = 0; i < m_files.size(); ++i)
        Check(i, events);
}

bool FileFollower::Stopped()
{
    m_stopped = m_stopped || Readable(m_stopFd);
    return m_stopped;
}

void FileFollower::LastLook(const Events& events)
{
    m_lastLookUntil = std::chrono::steady_clock::now() + kLastLook;
    for (std::size_t i = 0; i < m_files.size(); ++i)
        Check(i, events);
}

bool FileFollower::Run(const Events& events, int stopFd)
{
    m_stopFd = stopFd;
    m_stopped = false;
    m_lastLookUntil.reset();
    if (m_notice == Notice::Inotify)
        m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const auto watchAll = [&] {
        for (Watched& file : m_files) {
            if (m_inotify < 0 || file.watched)
                continue;
            // The folder, not the file: it also tells of a file that appears or is replaced.
            file.watched =
                ::inotify_add_watch(m_inotify, FolderOf(file.path).c_str(), kWatchEvents) >= 0;
        }
        // True when a folder came under watch: what was made in it before is not told.
        bool more = false;
        for (auto& [folder, watched] : m_folders) {
            if (m_inotify >= 0 && !watched) {
                // The same events as for a file's folder: a second watch of one folder
                // replaces the events of the first.
                watched = ::inotify_add_watch(m_inotify, folder.c_str(), kWatchEvents) >= 0;
                more = more || watched;
            }
        }
        return more;
    };
    watchAll();
    for (;;) {
        for (std::size_t i = 0; i < m_files.size() && !Stopped(); ++i)
            Check(i, events);
        const std::size_t files = m_files.size();
        if (events.roundDone)
            events.roundDone();
        if (events.keepGoing && !events.keepGoing())
            break;
        // Stopped during the looks: what was written before the stop still counts, also in
        // the files not looked at yet, within the bound of the last look.
        if (m_stopped) {
            LastLook(events);
            break;
        }
        // A folder that did not exist may have appeared. A file added, or a folder newly
        // watched, is looked at once more before any sleep: nothing may tell of it.
        if (watchAll() || m_files.size() != files)
            continue;
        bool allWatched = m_inotify >= 0;
        for (const Watched& file : m_files)
            allWatched = allWatched && file.watched;
        for (const auto& [folder, watched] : m_folders)
            allWatched = allWatched && watched;
        // Without a watch on every file, a look every 0.25 s; with them, sleep until told.
        // A file renamed into another folder is still written to by its logger but tells
        // nobody here: it was read to its end when its name moved on.
        pollfd fds[2] = {{stopFd, POLLIN, 0}, {m_inotify, POLLIN, 0}};
        const int ready = ::poll(fds, 2, allWatched ? -1 : kPollMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (stopFd >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            // What was written before the stop, while it slept, still counts.
            LastLook(events);
            break;
        }
        if (m_inotify >= 0 && (fds[1].revents & POLLIN)) {
            char buffer[4096] __attribute__((aligned(__alignof__(inotify_event))));
            while (::read(m_inotify, buffer, sizeof buffer) > 0) {
            }
        }
    }
    return m_inotify >= 0;
}

} // namespace harvix
