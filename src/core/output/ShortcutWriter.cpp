#include "core/output/ShortcutWriter.h"

#include "core/platform/Error.h"
#include "core/platform/FileDescriptor.h"
#include "core/platform/PendingFiles.h"
#include "core/platform/UnnamedFile.h"
#include "core/platform/VectorRoom.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace harvix {
namespace {

constexpr std::string_view kForbiddenInName("/\0", 2);
// From so many files on, they are made ahead on a thread of their own (FilesAhead).
constexpr std::size_t kManyFiles = 64;

class InternetShortcut final : public LinkFileFormat
{
public:
    std::string_view Extension() const override { return ".url"; }

    bool FileBytes(std::string_view, std::string_view url, std::string& bytes,
                   std::string& reason) const override
    {
        // Length 3 keeps the NUL in the searched set.
        if (url.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
            reason = "Invalid URL: it holds a line break or a NUL byte";
            return false;
        }
        bytes = ShortcutFileBytes(url);
        return true;
    }
};

// True when `name` in the folder is a regular file holding exactly `bytes`.
bool HoldsExactly(int dirFd, const std::string& name, std::string_view bytes)
{
    // O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps a FIFO without a writer
    // from hanging the save. The type is checked afterwards with fstat, on the opened file itself.
    FileDescriptor file(
        ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st
    {
    };
    if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) != bytes.size())
        return false;
    // One byte more than expected is asked for, so a file that grew after fstat is noticed: with
    // 40 bytes to compare, reading 41 means no match.
    std::string content(bytes.size() + 1, '\0');
    std::size_t have = 0;
    while (have < content.size()) {
        const ssize_t n = ReadSome(file.Get(), content.data() + have, content.size() - have);
        if (n <= 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    return have == bytes.size() && std::string_view(content.data(), have) == bytes;
}

// Unnamed files made ahead in a folder, and closed after they are linked, on a thread of its
// own. Of the four calls that make a file (an unnamed one, its bytes, its link under the name,
// the close), the saving thread is then left with two, while the other processor makes and
// closes the files before and after it. A file made ahead and never linked leaves nothing behind
// when it is closed, so the ones not used simply go.
class FilesAhead
{
public:
    // Throws std::bad_alloc or std::system_error when it cannot start.
    explicit FilesAhead(int dirFd) : m_dirFd(dirFd)
    {
        // Room for everything it holds, so that its thread never allocates.
        m_ready.reserve(kAhead);
        m_made.reserve(kAhead);
        m_closing.reserve(kAhead);
        m_closed.reserve(kAhead);
        m_worker = std::thread([this] { Work(); });
    }
    ~FilesAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_worker.join();
        for (const int fd : m_ready)
            ::close(fd);
        for (const int fd : m_closing)
            ::close(fd);
        for (const int fd : m_closed)
            ::close(fd);
    }
    FilesAhead(const FilesAhead&) = delete;
    FilesAhead& operator=(const FilesAhead&) = delete;

    // An unnamed file to write, as OpenUnnamedFile gives it (mode 0666 less the umask); made
    // here, with that call's errno, when none is ready.
    FileDescriptor Take()
    {
        {
            std::unique_lock lock(m_mutex);
            if (!m_ready.empty()) {
                const int fd = m_ready.back();
                m_ready.pop_back();
                WakeIfDue(lock);
                return FileDescriptor(fd);
            }
        }
        return FileDescriptor(OpenUnnamedFile(m_dirFd, 0666));
    }

    // Closes a linked file later.
    void Close(FileDescriptor file)
    {
        std::unique_lock lock(m_mutex);
        try {
            RoomForOneMore(m_closing);
        } catch (const std::bad_alloc&) {
            return; // closed here and now
        }
        m_closing.push_back(file.Release());
        WakeIfDue(lock);
    }

private:
    static constexpr std::size_t kAhead = 64;
    static constexpr std::size_t kBatch = kAhead / 2; // the thread wakes for so many at a time

    bool Due() const
    {
        return m_stop || m_closing.size() >= kBatch || (!m_failed && m_ready.size() < kBatch);
    }
    void WakeIfDue(std::unique_lock<std::mutex>& lock)
    {
        if (m_idle && Due()) {
            m_idle = false;
            lock.unlock();
            m_wake.notify_one();
        }
    }

    void Work()
    {
        std::vector<int>& closing = m_closed;
        std::vector<int>& made = m_made;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_idle = !Due();
            m_wake.wait(lock, [this] { return Due(); });
            m_idle = false;
            if (m_stop)
                return;
            closing.swap(m_closing);
            const std::size_t wanted = m_failed ? 0 : kAhead - std::min(kAhead, m_ready.size());
            lock.unlock();
            for (const int fd : closing)
                ::close(fd);
            closing.clear();
            made.clear();
            bool failed = false;
            while (made.size() < wanted) {
                const int fd = OpenUnnamedFile(m_dirFd, 0666);
                if (fd < 0) {
                    failed = true; // the saving thread makes its own, and meets the error
                    break;
                }
                made.push_back(fd);
            }
            lock.lock();
            m_failed = m_failed || failed;
            m_ready.insert(m_ready.end(), made.begin(), made.end());
        }
    }

    int m_dirFd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<int> m_ready;
    std::vector<int> m_closing;
    std::vector<int> m_made;   // the thread's own
    std::vector<int> m_closed; // the thread's own: what it closes, swapped with m_closing
    bool m_stop = false;
    bool m_idle = false;
    bool m_failed = false;
    std::thread m_worker;
};

// The target folder, held open so that every name is looked up inside the folder that was
// opened, whatever happens to its path meanwhile.
class LinkFolder
{
public:
    // `prefix` is the folder as messages show it, ending with "/" (or empty for the current one).
    // With `many` files to come, they are made ahead (FilesAhead).
    int Open(const std::string& prefix, bool many)
    {
        const std::string folder = prefix.empty() ? "." : prefix;
        m_fd = FileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        m_prefix = prefix;
        if (m_fd.Get() < 0)
            return errno;
        if (many) {
            try {
                m_ahead.emplace(m_fd.Get());
            } catch (const std::exception&) {
                // no thread or memory to spare: each file is made when it is due
            }
        }
        return 0;
    }

    enum class Placed
    {
        Written, // under its own name
        Renamed, // under a " (n)" name, which `name` then holds
        Present  // a file of its name held exactly these bytes already
    };

    // Saves `bytes` as caption + extension, or under the first free " (n)" name.
    std::optional<Error> Save(std::string_view caption, std::string_view extension,
                              std::string_view bytes, Placed& placed, std::string& name)
    {
        FileDescriptor unnamed;
        for (unsigned long n = 1;; ++n) {
            name.assign(caption);
            if (n > 1)
                name += " (" + std::to_string(n) + ")";
            name.append(extension);
            // A taken name, a dangling link included, is told by the link that would give the
            // file its name (EEXIST): looking first would cost every file one more call. A
            // write that failed tells nothing of the name; when it is taken, the failure is
            // the next name's, as the file would have been written under that one.
            int error = Create(name, bytes, unnamed);
            if (m_writeFailed && Taken(name)) {
                unnamed = FileDescriptor();
                error = EEXIST;
            }
            if (error == 0) {
                m_created = true;
                placed = n > 1 ? Placed::Renamed : Placed::Written;
                if (m_ahead && unnamed.Valid())
                    m_ahead->Close(std::move(unnamed));
                return {};
            }
            if (error != EEXIST)
                return FileError(m_writeFailed ? FileAction::Write : FileAction::Create,
                                 m_prefix + name, error);
            if (HoldsExactly(m_fd.Get(), name, bytes)) {
                placed = Placed::Present;
                return {};
            }
        }
    }

    // Everything created reaches the disk: one sync for the whole save instead of one per file.
    std::optional<Error> Sync()
    {
        // When every item was already present nothing was created, and flushing the whole file
        // system is spared.
        if (!m_created || ::syncfs(m_fd.Get()) == 0)
            return {};
        return FileError(FileAction::Write, m_prefix.empty() ? "." : m_prefix, errno);
    }

private:
    bool Taken(const std::string& name) const
    {
        struct stat st
        {
        };
        return ::fstatat(m_fd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }

    // Creates `name` holding `bytes`, complete or not at all; EEXIST when the name is taken by
    // anything at all, a dangling link included. The unnamed file, once written, serves every
    // further name tried for the same item. 0 or an errno.
    int Create(const std::string& name, std::string_view bytes, FileDescriptor& unnamed)
    {
        m_writeFailed = false;
        if (m_unnamed && !unnamed.Valid()) {
            unnamed = m_ahead ? m_ahead->Take() : FileDescriptor(OpenUnnamedFile(m_fd.Get(), 0666));
            if (!unnamed.Valid()) {
                if (!UnnamedFilesUnsupported(errno))
                    return errno;
                m_unnamed = false;
            } else if (!WriteFully(unnamed.Get(), bytes)) {
                m_writeFailed = true;
                return errno;
            }
        }
        if (m_unnamed)
            return LinkUnnamedFile(unnamed.Get(), m_fd.Get(), name.c_str());

        FileDescriptor file(::openat(m_fd.Get(), name.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.Valid())
            return errno;
        PendingFile pending(m_prefix + name);
        int error = WriteFully(file.Get(), bytes) ? 0 : errno;
        if (const int closeError = file.Close(); error == 0)
            error = closeError;
        if (error != 0) {
            m_writeFailed = true;
            ::unlinkat(m_fd.Get(), name.c_str(), 0);
        }
        return error;
    }

    FileDescriptor m_fd;
    std::string m_prefix;
    std::optional<FilesAhead> m_ahead; // after m_fd, so that it goes first
    bool m_unnamed = true;
    bool m_created = false;
    bool m_writeFailed = false;
};

// "/a" becomes "/a/", "/a/" stays, and an empty folder becomes "/".
std::string Prefix(const std::string& folder)
{
    if (folder.empty() || folder.back() != '/')
        return folder + "/";
    return folder;
}

SaveStatus SaveInto(const std::string& prefix, const LinkFileFormat& format, std::size_t count,
                    const std::function<OutputItem(std::size_t)>& itemAt,
                    const SaveProgress& progress)
{
    SaveStatus result;
    std::optional<Error> failure;
    LinkFolder folder;
    bool opened = false;
    std::string bytes;
    std::string reason;
    std::string name;
    for (std::size_t i = 0; i < count; ++i) {
        if (progress && !progress(result.saved)) {
            result.state = SaveStatus::State::Cancelled;
            break;
        }
        const OutputItem item = itemAt(i);
        const std::string path = prefix + std::string(item.name) + std::string(format.Extension());
        if (item.name.find_first_of(kForbiddenInName) != std::string_view::npos) {
            failure = FileError(FileAction::Create, path, std::string("Invalid file name"));
            break;
        }
        // A huge address may leave no memory for the file's bytes: that file fails, as a value.
        bool made = false;
        try {
            made = format.FileBytes(item.name, item.url, bytes, reason);
        } catch (const std::bad_alloc&) {
            failure = FileError(FileAction::Create, path, ENOMEM);
            break;
        }
        if (!made) {
            failure = FileError(FileAction::Create, path, reason);
            break;
        }
        if (!opened) {
            if (const int error = folder.Open(prefix, count - i >= kManyFiles); error != 0) {
                failure = FileError(FileAction::Create, path, error);
                break;
            }
            opened = true;
        }
        LinkFolder::Placed placed = LinkFolder::Placed::Written;
        failure = folder.Save(item.name, format.Extension(), bytes, placed, name);
        if (failure)
            break;
        ++result.saved;
        if (placed == LinkFolder::Placed::Present) {
            ++result.present;
        } else {
            ++result.added;
            if (placed == LinkFolder::Placed::Renamed && result.renamed++ == 0)
                result.renamedAs = name;
        }
    }
    if (opened) {
        // What was saved before a failure or a cancel must last as well.
        if (std::optional<Error> synced = folder.Sync(); !failure)
            failure = std::move(synced);
    }
    if (failure) {
        result.state = SaveStatus::State::Failed;
        result.error = std::move(*failure);
    }
    return result;
}

} // namespace

const LinkFileFormat& InternetShortcutFormat()
{
    static const InternetShortcut format;
    return format;
}

std::string ShortcutFileBytes(std::string_view url)
{
    constexpr std::string_view head = "[InternetShortcut]\r\nURL=";
    constexpr std::string_view tail = "\r\n";
    std::string bytes;
    bytes.reserve(head.size() + url.size() + tail.size()); // a huge address is copied once
    bytes.append(head);
    bytes.append(url);
    bytes.append(tail);
    return bytes;
}

Expected<std::string> ShortcutPath(const std::string& folder, std::string_view caption)
{
    std::string path = Prefix(folder);
    path.append(caption);
    path.append(".url");
    if (caption.find_first_of(kForbiddenInName) != std::string_view::npos)
        return Unexpected{FileError(FileAction::Create, std::move(path), "Invalid file name")};
    return path;
}

Expected<void> WriteShortcutFile(const std::string& path, std::string_view url)
{
    // "/f/x.url" splits into "/f/" and "x.url"; a bare "x.url" has an empty prefix, which Open
    // takes as the current folder.
    const std::size_t slash = path.rfind('/');
    const std::string prefix =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string_view caption = std::string_view(path).substr(prefix.size());
    // Removed because SaveInto appends the extension again, after any " (2)".
    if (caption.ends_with(".url"))
        caption.remove_suffix(4);
    // Calls SaveInto directly, since SaveLinkFiles would turn an empty prefix into the root.
    const SaveStatus result = SaveInto(prefix, InternetShortcutFormat(), 1,
                                       [&](std::size_t) {
                                           return OutputItem{caption, url};
                                       },
                                       {});
    if (result.state == SaveStatus::State::Failed)
        return Unexpected{result.error};
    return {};
}

SaveStatus SaveLinkFiles(const std::string& folder, const LinkFileFormat& format, std::size_t count,
                         const std::function<OutputItem(std::size_t)>& itemAt,
                         const SaveProgress& progress)
{
    return SaveInto(Prefix(folder), format, count, itemAt, progress);
}

SaveStatus SaveShortcuts(const std::string& folder, std::size_t count,
                         const std::function<OutputItem(std::size_t)>& itemAt,
                         const SaveProgress& progress)
{
    return SaveLinkFiles(folder, InternetShortcutFormat(), count, itemAt, progress);
}

// Items are copied as views, so the strings behind them must outlive the call.
SaveStatus SaveShortcuts(const std::string& folder, const std::vector<OutputItem>& items)
{
    return SaveShortcuts(folder, items.size(), [&items](std::size_t i) { return items[i]; });
}

} // namespace harvix
