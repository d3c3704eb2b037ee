#include "core/output/TextAppender.h"

#include "core/platform/Error.h"
#include "core/platform/FileDescriptor.h"
#include "core/platform/FileQueries.h"
#include "core/platform/PendingFiles.h"
#include "core/platform/UnnamedFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace harvix {
namespace {

constexpr std::size_t kWriteBuffer = std::size_t(1) << 20;

// Collects output and writes it to a file in large pieces; remembers the first failure.
class BufferedWriter
{
public:
    explicit BufferedWriter(int fd) : m_fd(fd) {}

    bool Put(std::string_view bytes)
    {
        if (m_error != 0)
            return false;
        if (m_buffer.size() + bytes.size() > kWriteBuffer && !Flush())
            return false;
        if (bytes.size() >= kWriteBuffer)
            return Send(bytes);
        m_buffer.append(bytes);
        return true;
    }

    bool Flush()
    {
        if (m_error != 0)
            return false;
        const bool ok = Send(m_buffer);
        m_buffer.clear();
        return ok;
    }

    int Error() const { return m_error; }
    off_t Written() const { return m_written; }
    // Sees every byte as it is sent.
    void Observe(std::function<void(std::string_view)> observer)
    {
        m_observer = std::move(observer);
    }

private:
    bool Send(std::string_view bytes)
    {
        if (!WriteFully(m_fd, bytes)) {
            m_error = errno;
            return false;
        }
        if (m_observer)
            m_observer(bytes);
        m_written += static_cast<off_t>(bytes.size());
        return true;
    }

    int m_fd;
    std::function<void(std::string_view)> m_observer;
    std::string m_buffer;
    off_t m_written = 0;
    int m_error = 0;
};

// Turns the text part of the file into lines that each end with CR LF, piece by piece, so that
// a CR LF split between two pieces still counts as one line end.
class LineEndWriter
{
public:
    explicit LineEndWriter(BufferedWriter& out) : m_out(out) {}

    bool Put(std::string_view text)
    {
        std::size_t pos = 0;
        if (m_afterCr && !text.empty()) {
            m_afterCr = false;
            if (text[0] == '\n')
                pos = 1;
        }
        while (pos < text.size()) {
            const std::size_t end = text.find_first_of("\r\n", pos);
            if (end == std::string_view::npos) {
                m_lineOpen = true;
                return m_out.Put(text.substr(pos));
            }
            if (!m_out.Put(text.substr(pos, end - pos)) || !m_out.Put("\r\n"))
                return false;
            m_lineOpen = false;
            pos = end + 1;
            if (text[end] == '\r') {
                if (pos == text.size())
                    m_afterCr = true;
                else if (text[pos] == '\n')
                    ++pos;
            }
        }
        return true;
    }

    // The last line needs no end in the file, but gets one now.
    bool Finish() { return !m_lineOpen || m_out.Put("\r\n"); }

private:
    BufferedWriter& m_out;
    bool m_afterCr = false;
    bool m_lineOpen = false;
};

// Whether the old text is already in the form the writing rule gives it: every CR followed by
// an LF, every LF after a CR, no NUL. A lone CR at the very end is fine too: an LF completes it.
// Text that starts with a UTF-16 byte order mark is looked at in its two-byte units, and what
// follows it must be in the same encoding and byte order.
class TextShape
{
public:
    void Observe(std::string_view bytes)
    {
        for (const char c : bytes) {
            if (m_size < 2)
                m_start[m_size] = c;
            if (m_size == 1)
                m_order = m_start[0] == '\xff' && c == '\xfe'   ? ByteOrder::Little
                          : m_start[0] == '\xfe' && c == '\xff' ? ByteOrder::Big
                                                                : ByteOrder::None;
            if (m_order == ByteOrder::None) {
                if ((m_last == '\r' && c != '\n') || (c == '\n' && m_last != '\r') || c == '\0')
                    m_written = false;
                m_last = c;
            } else if (m_size >= 2 && m_size % 2 == 0) {
                m_half = static_cast<unsigned char>(c);
            } else if (m_size >= 2) {
                const unsigned second = static_cast<unsigned char>(c);
                const unsigned unit =
                    m_order == ByteOrder::Little ? m_half | (second << 8) : (m_half << 8) | second;
                if ((m_lastUnit == '\r' && unit != '\n') || (unit == '\n' && m_lastUnit != '\r') ||
                    unit == 0)
                    m_written = false;
                m_lastUnit = unit;
            }
            ++m_size;
        }
    }

    bool AlreadyWritten() const { return m_written && (!Utf16() || m_size % 2 == 0); }
    // Starts with a UTF-16 byte order mark, either way round.
    bool Utf16() const { return m_order != ByteOrder::None; }
    off_t Size() const { return m_size; }
    bool LastLineOpen() const
    {
        if (Utf16())
            return m_size > 2 && (m_size % 2 != 0 || m_lastUnit != '\n');
        return m_size != 0 && m_last != '\n';
    }

    // What must follow the old text so that its last line ends, before the empty line.
    std::string_view LineEndNeeded() const
    {
        const bool open =
            Utf16() ? m_size > 2 && m_lastUnit != '\n' : m_size != 0 && m_last != '\n';
        if (!open)
            return {};
        return (Utf16() ? m_lastUnit == '\r' : m_last == '\r') ? std::string_view("\n")
                                                               : std::string_view("\r\n");
    }

    // `text` (UTF-8) as the file's text holds it: as it is, or in its UTF-16 byte order. False
    // when it is not valid UTF-8 and the file is UTF-16.
    bool Encode(std::string_view text, std::string& out) const
    {
        if (!Utf16()) {
            out.append(text);
            return true;
        }
        const auto put = [&](unsigned unit) {
            const char high = char(unit >> 8);
            const char low = char(unit & 0xff);
            out += m_order == ByteOrder::Little ? low : high;
            out += m_order == ByteOrder::Little ? high : low;
        };
        for (std::size_t i = 0; i < text.size();) {
            const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
            const unsigned lead = byte(i);
            const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
            if ((lead >= 0x80 && lead < 0xc2) || lead > 0xf4 || i + length > text.size())
                return false;
            unsigned code = length == 1 ? lead : lead & (0xff >> (length + 1));
            for (std::size_t k = 1; k < length; ++k) {
                if ((byte(i + k) & 0xc0) != 0x80)
                    return false;
                code = (code << 6) | (byte(i + k) & 0x3f);
            }
            const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
            if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code < 0xe000))
                return false;
            if (code >= 0x10000) {
                put(0xd800 + ((code - 0x10000) >> 10));
                put(0xdc00 + ((code - 0x10000) & 0x3ff));
            } else {
                put(code);
            }
            i += length;
        }
        return true;
    }

private:
    enum class ByteOrder
    {
        None,
        Little,
        Big
    };
    char m_last = '\0';
    char m_start[2] = {};
    ByteOrder m_order = ByteOrder::None;
    unsigned m_half = 0;
    unsigned m_lastUnit = 0xfeff;
    bool m_written = true;
    off_t m_size = 0;
};

bool PutUrls(BufferedWriter& out, std::size_t count,
             const std::function<std::string_view(std::size_t)>& urlAt)
{
    if (!out.Put("\r\n"))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!out.Put(urlAt(i)) || !out.Put("\r\n"))
            return false;
    }
    return true;
}

std::string FolderOfFile(const std::string& path)
{
    // The folder of the file itself, after links, so that the journal lies on its disk.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    const std::string resolved = real ? std::string(real.get()) : path;
    const std::string folder = FolderPart(resolved);
    return folder.empty() ? "./" : folder;
}

// Whether only this user can add, replace or remove names in the folder `dirFd`: it is theirs
// and no one else may write it. Journals are made and looked for only in such folders, so that
// no other user can plant one, take its name first or swap it.
bool OnlyUserWrites(int dirFd)
{
    struct stat st
    {
    };
    return ::fstat(dirFd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 022) == 0;
}

FileDescriptor OpenFolder(const std::string& path)
{
    return FileDescriptor(
        ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
}

// The user's own folder for the journals of files whose folders cannot take one or are shared
// (as /tmp is): $XDG_STATE_HOME/harvix, ~/.local/state/harvix (by $HOME, then by the user's
// account) or $XDG_RUNTIME_DIR/harvix, the first that is the user's alone. `create` makes it
// (0700) where it is missing. Its path goes to `path`; an invalid descriptor when there is none.
FileDescriptor PrivateJournalFolder(bool create, std::string& path)
{
    std::vector<std::string> places;
    const auto absolute = [](const char* name) {
        const char* value = std::getenv(name);
        return value && value[0] == '/' ? std::string(value) : std::string();
    };
    if (const std::string state = absolute("XDG_STATE_HOME"); !state.empty())
        places.push_back(state + "/harvix");
    if (const std::string home = absolute("HOME"); !home.empty())
        places.push_back(home + "/.local/state/harvix");
    // Run with another user's HOME (sudo without -H), the user's own home still serves.
    passwd entry{};
    passwd* user = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &user) == 0 && user &&
        user->pw_dir && user->pw_dir[0] == '/')
        places.push_back(std::string(user->pw_dir) + "/.local/state/harvix");
    if (const std::string runtime = absolute("XDG_RUNTIME_DIR"); !runtime.empty())
        places.push_back(runtime + "/harvix");
    for (const std::string& place : places) {
        if (create) {
            for (std::size_t slash = place.find('/', 1); slash != std::string::npos;
                 slash = place.find('/', slash + 1))
                (void)::mkdir(place.substr(0, slash).c_str(), 0700);
            (void)::mkdir(place.c_str(), 0700);
        }
        FileDescriptor folder = OpenFolder(place);
        if (folder.Valid() && OnlyUserWrites(folder.Get())) {
            path = place + "/";
            return folder;
        }
    }
    return FileDescriptor();
}

void (*g_stepHook)(const char*) = nullptr;

void Step(const char* name)
{
    if (g_stepHook)
        g_stepHook(name);
}

// 64-bit FNV-1a: finds a journal that was cut short or damaged, no more.
class Checksum
{
public:
    void Add(std::string_view bytes)
    {
        for (const char c : bytes) {
            m_value ^= static_cast<unsigned char>(c);
            m_value *= 1099511628211ULL;
        }
    }
    std::uint64_t Value() const { return m_value; }

private:
    std::uint64_t m_value = 1469598103934665603ULL;
};

constexpr char kRecordMagic[] = "HXJRNL1\n";
constexpr char kForeignMagic[] = "HXJRNL2\n";
constexpr std::size_t kNonceSize = 16;

enum class JournalKind : std::uint32_t
{
    Replace = 1, // the target's bytes [keep, oldEnd) become the payload, placed by a pad
    Append = 2   // the payload was appended in one write at the end, at or after oldEnd
};

// The first record of a journal; the payload (the new bytes from `keep` to `newEnd`) and its
// checksum follow it. A Replace journal gains a second record once the pad is in place: where
// it ends and the other writers' bytes found before it.
struct JournalHeader
{
    char magic[8];
    std::uint32_t kind;
    std::uint32_t reserved;
    std::uint64_t device;
    std::uint64_t inode;
    std::uint64_t keep;
    std::uint64_t oldEnd;
    std::uint64_t newEnd;
    unsigned char nonce[kNonceSize];
    std::uint64_t checksum;

    std::uint64_t Sum() const
    {
        Checksum sum;
        sum.Add(std::string_view(reinterpret_cast<const char*>(this),
                                 offsetof(JournalHeader, checksum)));
        return sum.Value();
    }
    bool Valid() const
    {
        return std::memcmp(magic, kRecordMagic, 8) == 0 && checksum == Sum() && keep <= oldEnd &&
               oldEnd <= newEnd &&
               (kind == std::uint32_t(JournalKind::Replace) ||
                kind == std::uint32_t(JournalKind::Append));
    }
    std::uint64_t PayloadSize() const { return newEnd - keep; }
    std::uint64_t PadSize() const { return newEnd - oldEnd; }
};

struct ForeignRecord
{
    char magic[8];
    std::uint64_t padEnd;
    std::uint64_t foreignSize;
};

// What a file under a journal's name is when it is not a journal of this user's saves.
constexpr int kForeignJournal = -1;

// The redo journal of one save: a file beside the target (or, when its folder cannot take one or
// others may write to it, in the user's own journal folder) that holds the whole new text before
// the target changes. It is private (0600) and gets its name only when complete; a save holds
// the target's lock throughout, so a journal found under that lock is an interrupted save's.
class Journal
{
public:
    // The names under which a save to `target` may have left its journal.
    static std::vector<std::string> Places(const std::string& target, dev_t device, ino_t inode)
    {
        std::vector<std::string> names;
        if (const FileDescriptor dir = OpenFolder(FolderOfFile(target));
            dir.Valid() && OnlyUserWrites(dir.Get()))
            names.push_back(BesideName(target));
        std::string folder;
        if (PrivateJournalFolder(false, folder).Valid())
            names.push_back(folder + SpareName(device, inode));
        return names;
    }

    ~Journal()
    {
        if (!m_temp.empty())
            ::unlink(m_temp.c_str());
    }

    // Opens an existing journal: 0, ENOENT when there is none, kForeignJournal when what is
    // there was not made by a save of this user (a link, not a plain file, another owner, a mode
    // other than 0600), or another errno.
    int OpenExisting(const std::string& name)
    {
        m_fd = FileDescriptor(
            ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!m_fd.Valid())
            return errno == ELOOP ? kForeignJournal : errno;
        struct stat st
        {
        };
        if (::fstat(m_fd.Get(), &st) != 0)
            return errno;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0600)
            return kForeignJournal;
        m_name = name;
        return 0;
    }

    // Starts a new journal for `target`, unnamed until Publish.
    int Create(const std::string& target, dev_t device, ino_t inode)
    {
        int error = EACCES;
        FileDescriptor dir = OpenFolder(FolderOfFile(target));
        if (dir.Valid() && OnlyUserWrites(dir.Get())) {
            error = CreateIn(std::move(dir), BesideName(target));
            if (error == 0)
                return 0;
        } else if (!dir.Valid()) {
            error = errno;
        }
        std::string folder;
        dir = PrivateJournalFolder(true, folder);
        if (!dir.Valid())
            return error;
        return CreateIn(std::move(dir), folder + SpareName(device, inode));
    }
    int Fd() const { return m_fd.Get(); }
    const std::string& Name() const { return m_name; }

    // Makes the complete first record lasting and gives it its name. `replace` lets it take the
    // place of the journal it continues; otherwise a journal already there is another save's.
    int Publish(bool replace)
    {
        if (::fsync(m_fd.Get()) != 0)
            return errno;
        const std::string base = FileNamePart(m_name);
        if (m_temp.empty()) {
            const std::string linkName = replace ? base + "-" + std::to_string(::getpid()) : base;
            if (replace)
                ::unlinkat(m_dir.Get(), linkName.c_str(), 0);
            if (const int error = LinkUnnamedFile(m_fd.Get(), m_dir.Get(), linkName.c_str());
                error != 0)
                return error == EEXIST ? EBUSY : error;
            if (replace &&
                ::renameat(m_dir.Get(), linkName.c_str(), m_dir.Get(), base.c_str()) != 0)
                return errno;
        } else {
            const std::string temp = FileNamePart(m_temp);
            if (replace ? ::renameat(m_dir.Get(), temp.c_str(), m_dir.Get(), base.c_str()) != 0
                        : ::linkat(m_dir.Get(), temp.c_str(), m_dir.Get(), base.c_str(), 0) != 0)
                return errno == EEXIST ? EBUSY : errno;
            if (!replace)
                ::unlinkat(m_dir.Get(), temp.c_str(), 0);
            m_pending.Release();
            m_temp.clear();
        }
        return ::fsync(m_dir.Get()) == 0 ? 0 : errno;
    }

    // The save is complete: the journal goes.
    void Remove()
    {
        if (m_name.empty())
            return;
        if (::unlink(m_name.c_str()) == 0 || errno == ENOENT) {
            const std::string folder = FolderPart(m_name);
            FileDescriptor dir(
                ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (dir.Valid())
                (void)::fsync(dir.Get());
        }
        m_name.clear();
    }

private:
    static std::string BesideName(const std::string& target)
    {
        return FolderOfFile(target) + "." + FileNamePart(target) + ".harvix-journal";
    }
    static std::string SpareName(dev_t device, ino_t inode)
    {
        return std::to_string(device) + "-" + std::to_string(inode) + ".harvix-journal";
    }

    int CreateIn(FileDescriptor dir, const std::string& name)
    {
        m_fd = FileDescriptor(OpenUnnamedFile(dir.Get(), 0600));
        if (!m_fd.Valid() && UnnamedFilesUnsupported(errno)) {
            std::string temp = name + "-XXXXXX";
            m_fd = FileDescriptor(::mkostemp(temp.data(), O_CLOEXEC));
            if (m_fd.Valid()) {
                m_temp = temp;
                m_pending.Set(m_temp);
            }
        }
        if (!m_fd.Valid())
            return errno;
        // Whatever the umask, exactly the mode by which a later save knows it for its own.
        if (::fchmod(m_fd.Get(), 0600) != 0)
            return errno;
        m_dir = std::move(dir);
        m_name = name;
        return 0;
    }

    FileDescriptor m_fd;
    FileDescriptor m_dir;
    std::string m_name;
    std::string m_temp;
    PendingFile m_pending;
};

// Copies `size` bytes from `from` at `in` to `to` at `out`, `step` bytes at a time.
bool CopyRange(int from, off_t in, int to, off_t out, off_t size, std::size_t step)
{
    std::unique_ptr<char[]> buffer;
    const off_t end = in + size;
    while (in < end) {
        const std::size_t piece = static_cast<std::size_t>(std::min<off_t>(end - in, off_t(step)));
        const ssize_t n = ::copy_file_range(from, &in, to, &out, piece, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS &&
                errno != EOPNOTSUPP)
                return false;
            if (!buffer)
                buffer.reset(new (std::nothrow) char[step]);
            if (!buffer) {
                errno = ENOMEM;
                return false;
            }
            const ssize_t got = ReadSome(from, buffer.get(), piece, in);
            if (got <= 0) {
                if (got == 0)
                    errno = EIO;
                return false;
            }
            if (!WriteFully(to, std::string_view(buffer.get(), std::size_t(got)), out))
                return false;
            in += got;
            out += got;
        }
        Step("copy");
    }
    return true;
}

bool ReadExactly(int fd, void* into, std::size_t size, off_t offset)
{
    char* at = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t n = ReadSome(fd, at, size, offset);
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        at += n;
        size -= std::size_t(n);
        offset += n;
    }
    return true;
}

// A journal read back: its first record checked whole, the second when there is one.
struct JournalContents
{
    JournalHeader header{};
    off_t payloadAt = sizeof(JournalHeader);
    off_t recordEnd = 0; // where the first record ends
    bool hasForeign = false;
    std::uint64_t padEnd = 0;
    std::string foreign;
};

bool ReadJournal(int fd, std::size_t chunk, JournalContents& out)
{
    if (!ReadExactly(fd, &out.header, sizeof out.header, 0) || !out.header.Valid())
        return false;
    Checksum sum;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[chunk]);
    if (!buffer)
        return false;
    off_t at = out.payloadAt;
    std::uint64_t left = out.header.PayloadSize();
    while (left > 0) {
        const std::size_t piece = std::size_t(std::min<std::uint64_t>(left, chunk));
        if (!ReadExactly(fd, buffer.get(), piece, at))
            return false;
        sum.Add(std::string_view(buffer.get(), piece));
        at += off_t(piece);
        left -= piece;
    }
    std::uint64_t stored = 0;
    if (!ReadExactly(fd, &stored, sizeof stored, at) || stored != sum.Value())
        return false;
    out.recordEnd = at + off_t(sizeof stored);
    ForeignRecord record{};
    if (!ReadExactly(fd, &record, sizeof record, out.recordEnd) ||
        std::memcmp(record.magic, kForeignMagic, 8) != 0 || record.foreignSize > (1ULL << 40))
        return true;
    std::string foreign;
    try {
        foreign.resize(std::size_t(record.foreignSize));
    } catch (const std::bad_alloc&) {
        return true;
    }
    const off_t foreignAt = out.recordEnd + off_t(sizeof record);
    if (!ReadExactly(fd, foreign.data(), foreign.size(), foreignAt) ||
        !ReadExactly(fd, &stored, sizeof stored, foreignAt + off_t(foreign.size())))
        return true;
    Checksum foreignSum;
    foreignSum.Add(std::string_view(reinterpret_cast<const char*>(&record), sizeof record));
    foreignSum.Add(foreign);
    if (stored != foreignSum.Value())
        return true;
    out.hasForeign = true;
    out.padEnd = record.padEnd;
    out.foreign = std::move(foreign);
    return true;
}

// Writes a journal's first record: header, payload from `putPayload`, checksum.
template <class PutPayload>
int WriteJournalRecord(Journal& journal, JournalHeader& header, PutPayload&& putPayload,
                       std::uint64_t& payloadSize)
{
    if (::ftruncate(journal.Fd(), 0) != 0)
        return errno;
    if (::lseek(journal.Fd(), off_t(sizeof header), SEEK_SET) < 0)
        return errno;
    BufferedWriter out(journal.Fd());
    Checksum sum;
    out.Observe([&sum](std::string_view bytes) { sum.Add(bytes); });
    if (!putPayload(out) || !out.Flush())
        return out.Error() != 0 ? out.Error() : errno;
    payloadSize = std::uint64_t(out.Written());
    header.newEnd = header.keep + payloadSize;
    if (header.kind == std::uint32_t(JournalKind::Append))
        header.oldEnd = header.keep;
    header.checksum = header.Sum();
    const std::uint64_t stored = sum.Value();
    if (!WriteFully(journal.Fd(),
                    std::string_view(reinterpret_cast<const char*>(&stored), sizeof stored)) ||
        !WriteFully(journal.Fd(),
                    std::string_view(reinterpret_cast<const char*>(&header), sizeof header), 0))
        return errno;
    return 0;
}

void FillNonce(unsigned char (&nonce)[kNonceSize])
{
    if (::getrandom(nonce, sizeof nonce, 0) == ssize_t(sizeof nonce))
        return;
    // Without randomness a pad is still told apart by time and process.
    const std::uint64_t a = std::uint64_t(::time(nullptr)) ^ (std::uint64_t(::getpid()) << 32);
    const std::uint64_t b =
        std::uint64_t(reinterpret_cast<std::uintptr_t>(&nonce)) ^ std::uint64_t(::clock());
    std::memcpy(nonce, &a, 8);
    std::memcpy(nonce + 8, &b, 8);
}

class TextTarget
{
public:
    TextTarget(const std::string& path, std::size_t chunkSize)
        : m_path(path), m_chunkSize(std::max<std::size_t>(chunkSize, 1)),
          m_chunk(new char[m_chunkSize])
    {
    }

    std::optional<Error> Open()
    {
        // Non-blocking so that a pipe in place of the file is refused instead of waited on.
        constexpr int kFlags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        m_fd = FileDescriptor(::open(m_path.c_str(), kFlags));
        if (!m_fd.Valid() && errno == EPERM) {
            // An append-only file (chattr +a) opens for appending only; it can still gain lines.
            m_fd = FileDescriptor(::open(m_path.c_str(), kFlags | O_APPEND));
            m_appendOnly = m_fd.Valid();
            if (!m_fd.Valid())
                errno = EPERM;
        }
        if (!m_fd.Valid())
            return FileError(FileAction::Open, m_path, errno);
        struct stat st
        {
        };
        if (::fstat(m_fd.Get(), &st) != 0)
            return FileError(FileAction::Open, m_path, errno);
        if (!S_ISREG(st.st_mode))
            return FileError(FileAction::Open, m_path, std::string("Not a regular file"));
        // A file that no one may write is read-only for root too.
        if ((st.st_mode & 0222) == 0)
            return FileError(FileAction::Open, m_path, EACCES);
        m_device = st.st_dev;
        m_inode = st.st_ino;
        return TakeTurn();
    }

    // Saves to one file take turns. Those of this user wait for each other on a lock file in
    // the user's own journal folder, which no one else can take or remove. Saves of other users
    // (and other programs that lock the file to write it) hold a write lock on the file itself:
    // while one does, this save is refused. A read lock, which anyone who may read the file can
    // take, neither stops nor delays a save.
    std::optional<Error> TakeTurn()
    {
        std::string folder;
        if (FileDescriptor dir = PrivateJournalFolder(true, folder); dir.Valid()) {
            const std::string name =
                std::to_string(m_device) + "-" + std::to_string(m_inode) + ".harvix-lock";
            for (int tries = 0; tries < 100; ++tries) {
                FileDescriptor lock(::openat(dir.Get(), name.c_str(),
                                             O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
                if (!lock.Valid())
                    break;
                int taken = 0;
                while ((taken = ::flock(lock.Get(), LOCK_EX)) != 0 && errno == EINTR) {
                }
                if (taken != 0)
                    break;
                // The save before removed it while this one waited: take the one there now.
                struct stat held
                {
                };
                struct stat named
                {
                };
                if (::fstat(lock.Get(), &held) != 0)
                    break;
                if (::fstatat(dir.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
                    named.st_ino != held.st_ino || named.st_dev != held.st_dev)
                    continue;
                m_turnFolder = std::move(dir);
                m_turnName = name;
                m_turn = std::move(lock);
                break;
            }
        }
        struct flock lock
        {
        };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(m_fd.Get(), F_OFD_SETLK, &lock) == 0)
            return {};
        if (errno != EAGAIN && errno != EACCES)
            return FileError(FileAction::Write, m_path, errno);
        struct flock other = lock;
        if (::fcntl(m_fd.Get(), F_OFD_GETLK, &other) == 0 && other.l_type == F_RDLCK)
            return {};
        return FileError(FileAction::Write, m_path, std::string("Another save to it is under way"));
    }

    ~TextTarget()
    {
        // The file's lock goes first, then the turn passes on; the lock file goes while still
        // held, so that no one waits on a file without a name.
        m_fd.Close();
        if (m_turn.Valid())
            (void)::unlinkat(m_turnFolder.Get(), m_turnName.c_str(), 0);
        m_turn.Close();
    }

    const std::string& Notice() const { return m_notice; }

    // Completes a save to this file that an interruption cut short, from its journal.
    std::optional<Error> Recover()
    {
        for (const std::string& name : Journal::Places(m_path, m_device, m_inode)) {
            Journal journal;
            const int error = journal.OpenExisting(name);
            if (error == ENOENT)
                continue;
            if (error == kForeignJournal)
                return FileError(FileAction::Write, m_path,
                                 "\"" + name +
                                     "\" is not the journal of a save of yours (a plain file of "
                                     "yours with mode 0600); it was left alone, not applied");
            if (error != 0)
                return FileError(FileAction::Write, name, error);
            JournalContents contents;
            if (!ReadJournal(journal.Fd(), m_chunkSize, contents)) {
                // Cut short before it was complete: the target was not touched yet.
                journal.Remove();
                continue;
            }
            if (contents.header.device != std::uint64_t(m_device) ||
                contents.header.inode != std::uint64_t(m_inode))
                return FileError(FileAction::Write, m_path,
                                 "An interrupted save to another file of this name "
                                 "left its text in \"" +
                                     name + "\"");
            const DeferTerminationSignals notNow;
            if (std::optional<Error> failed = Complete(journal, contents))
                return failed;
            m_notice = "An interrupted save to \"" + m_path + "\" was completed";
        }
        return {};
    }

    // Reads from `offset` to the current end; `sink` gets each piece. The offset reached, or -1.
    template <class Sink> off_t ReadFrom(off_t offset, Sink&& sink)
    {
        for (;;) {
            const ssize_t n = ReadSome(m_fd.Get(), m_chunk.get(), m_chunkSize, offset);
            if (n < 0) {
                m_error = FileError(FileAction::Read, m_path, errno);
                return -1;
            }
            if (n == 0)
                return offset;
            offset += n;
            m_restEnd = offset;
            if (!sink(std::string_view(m_chunk.get(), static_cast<std::size_t>(n))))
                return -1;
        }
    }

    std::optional<Error> Append(std::size_t count,
                                const std::function<std::string_view(std::size_t)>& urlAt)
    {
        TextShape shape;
        const auto observe = [&](std::string_view bytes) {
            shape.Observe(bytes);
            return true;
        };
        off_t end = ReadFrom(0, observe);
        Step("read");
        // A line another program is writing can be seen half written: the kernel copies a write
        // that crosses a page in steps, and the file's size grows with each. Its end follows in
        // moments; without waiting for it, the new block would start with a line end too many.
        for (int pause = 1; end > 0 && shape.LastLineOpen() && pause <= 16; pause *= 2) {
            ::usleep(useconds_t(pause) * 1000);
            end = ReadFrom(end, observe);
        }
        if (end < 0)
            return *m_error;
        // A UTF-16 file gains its lines in its own encoding and byte order, appended; rewriting
        // its line ends is not done.
        if (shape.Utf16() && !shape.AlreadyWritten())
            return FileError(FileAction::Write, m_path,
                             std::string("It is UTF-16 text whose lines do not all end with CR "
                                         "LF, to which lines cannot be appended; it was left "
                                         "unchanged"));
        if (shape.AlreadyWritten())
            return AppendInPlace(shape, count, urlAt);
        if (m_appendOnly)
            return AppendOnlyError();
        return Rewrite(count, urlAt);
    }

    // Replaces the whole text by what `rewrite` makes of it, in place under a journal: the new
    // text must keep the old one's start and be no shorter. Bytes other programs append
    // meanwhile follow the new text.
    std::optional<Error>
    RewriteWhole(const std::function<std::optional<Error>(std::string_view, std::string&)>& rewrite)
    {
        std::string old;
        try {
            const off_t end = ReadFrom(0, [&](std::string_view bytes) {
                old.append(bytes);
                return true;
            });
            if (end < 0)
                return *m_error;
            std::string updated;
            if (std::optional<Error> refused = rewrite(old, updated))
                return refused;
            if (updated == old)
                return {};
            if (updated.size() < old.size())
                return WriteError(EINVAL);
            const std::size_t keep = std::size_t(
                std::mismatch(old.begin(), old.end(), updated.begin()).first - old.begin());
            if (m_appendOnly)
                return AppendOnlyError();
            Journal journal;
            if (const int error = journal.Create(m_path, m_device, m_inode); error != 0)
                return WriteError(error);
            JournalHeader header = NewHeader(JournalKind::Replace, off_t(keep), off_t(old.size()));
            std::uint64_t payloadSize = 0;
            if (const int error = WriteJournalRecord(
                    journal, header,
                    [&](BufferedWriter& out) {
                        return out.Put(std::string_view(updated).substr(keep));
                    },
                    payloadSize);
                error != 0)
                return WriteError(error);
            return PublishAndReplace(journal, header, payloadSize);
        } catch (const std::bad_alloc&) {
            return WriteError(ENOMEM);
        }
    }

private:
    // The old text already has the written form: the new lines are one block, appended with one
    // write, so that lines of other writers land before or after it, never inside.
    std::optional<Error> AppendInPlace(TextShape& shape, std::size_t count,
                                       const std::function<std::string_view(std::size_t)>& urlAt)
    {
        const std::size_t unit = shape.Utf16() ? 2 : 1;
        std::size_t added = shape.LineEndNeeded().size() + 2;
        for (std::size_t i = 0; i < count; ++i)
            added += urlAt(i).size() + 2;
        std::string block;
        try {
            block.reserve(added * unit);
            shape.Encode(shape.LineEndNeeded(), block);
            shape.Encode("\r\n", block);
            for (std::size_t i = 0; i < count; ++i) {
                if (!shape.Encode(urlAt(i), block))
                    return FileError(FileAction::Write, m_path,
                                     "Item " + std::to_string(i + 1) +
                                         " is not valid UTF-8, so it cannot be written into "
                                         "UTF-16 text; the file was left unchanged");
                shape.Encode("\r\n", block);
            }
        } catch (const std::bad_alloc&) {
            return WriteError(ENOMEM);
        }
        // Room for the new lines first, so that a full disk is found before anything changes.
        if (::fallocate(m_fd.Get(), FALLOC_FL_KEEP_SIZE, shape.Size(), off_t(block.size())) != 0 &&
            errno != EOPNOTSUPP && errno != ENOSYS)
            return WriteError(errno);

        Journal journal;
        if (const int error = journal.Create(m_path, m_device, m_inode); error != 0)
            return WriteError(error);
        JournalHeader header = NewHeader(JournalKind::Append, shape.Size(), shape.Size());
        std::uint64_t payloadSize = 0;
        if (const int error = WriteJournalRecord(
                journal, header, [&](BufferedWriter& out) { return out.Put(block); }, payloadSize);
            error != 0)
            return WriteError(error);
        const DeferTerminationSignals notNow;
        if (const int error = journal.Publish(false); error != 0)
            return WriteError(error);
        Step("journal");
        if (::fcntl(m_fd.Get(), F_SETFL, O_APPEND | O_NONBLOCK) != 0) {
            const int error = errno;
            journal.Remove();
            return WriteError(error);
        }
        if (!WriteFully(m_fd.Get(), block)) {
            const int error = errno;
            // The file only gains whole new text: a part of it is taken back, unless another
            // program wrote after it.
            struct stat st
            {
            };
            const off_t end = ::lseek(m_fd.Get(), 0, SEEK_CUR);
            if (::fstat(m_fd.Get(), &st) == 0 && st.st_size == end && end > shape.Size() &&
                ::ftruncate(m_fd.Get(), shape.Size()) == 0)
                journal.Remove();
            else if (end > shape.Size())
                return Kept(error, journal);
            journal.Remove();
            return WriteError(error);
        }
        Step("written");
        if (::fdatasync(m_fd.Get()) != 0)
            return Kept(errno, journal);
        journal.Remove();
        Step("done");
        return {};
    }

    // The old text needs other line ends (or holds a NUL): the whole new text goes into the
    // journal first, then over the old text in place.
    std::optional<Error> Rewrite(std::size_t count,
                                 const std::function<std::string_view(std::size_t)>& urlAt)
    {
        Journal journal;
        if (const int error = journal.Create(m_path, m_device, m_inode); error != 0)
            return WriteError(error);
        JournalHeader header = NewHeader(JournalKind::Replace, 0, 0);
        std::uint64_t payloadSize = 0;
        bool readFailed = false;
        const int error = WriteJournalRecord(
            journal, header,
            [&](BufferedWriter& out) {
                LineEndWriter lines(out);
                // The reader stops at a NUL byte, but whatever follows it is still the user's
                // data: it is carried over unchanged, NUL included, after the appended lines.
                // Read back later, the text still ends at the same NUL and the lines before it
                // are the old ones plus the new URLs.
                std::string_view rest;
                off_t offset = ReadFrom(0, [&](std::string_view bytes) {
                    const std::size_t nul = bytes.find('\0');
                    if (!lines.Put(bytes.substr(0, nul)))
                        return false;
                    if (nul == std::string_view::npos)
                        return true;
                    rest = bytes.substr(nul);
                    return false;
                });
                if (offset < 0 && rest.empty()) {
                    readFailed = m_error.has_value();
                    return false;
                }
                if (!rest.empty())
                    offset = m_restEnd;
                if (!lines.Finish() || !PutUrls(out, count, urlAt) || !out.Put(rest))
                    return false;
                // The rest after a NUL, and whatever another program has added meanwhile.
                offset = ReadFrom(offset, [&](std::string_view bytes) { return out.Put(bytes); });
                if (offset < 0) {
                    readFailed = m_error.has_value();
                    return false;
                }
                header.oldEnd = std::uint64_t(offset);
                return true;
            },
            payloadSize);
        if (readFailed)
            return *m_error;
        if (error != 0)
            return WriteError(error);
        return PublishAndReplace(journal, header, payloadSize);
    }

    // Publishes a written replace journal, then carries it out: from here on an interruption is
    // completed from the journal.
    std::optional<Error> PublishAndReplace(Journal& journal, const JournalHeader& header,
                                           std::uint64_t payloadSize)
    {
        const DeferTerminationSignals notNow;
        if (const int published = journal.Publish(false); published != 0)
            return WriteError(published);
        Step("journal");
        JournalContents contents;
        contents.header = header;
        contents.recordEnd = off_t(sizeof header + payloadSize + sizeof(std::uint64_t));
        return ApplyReplace(journal, contents, -1);
    }

    JournalHeader NewHeader(JournalKind kind, off_t keep, off_t oldEnd) const
    {
        JournalHeader header{};
        std::memcpy(header.magic, kRecordMagic, 8);
        header.kind = std::uint32_t(kind);
        header.device = std::uint64_t(m_device);
        header.inode = std::uint64_t(m_inode);
        header.keep = std::uint64_t(keep);
        header.oldEnd = std::uint64_t(oldEnd);
        FillNonce(header.nonce);
        return header;
    }

    // Puts a Replace journal's text into the target. A pad as long as the growth is appended in
    // one write: where it lands shows which bytes other programs added before it; those are
    // recorded in the journal, then the new text and they are copied over the old bytes and the
    // pad. Whatever other programs write later lands after the pad, so no line of theirs is
    // overwritten. `padEnd` is where a pad already written ends, or -1.
    std::optional<Error> ApplyReplace(Journal& journal, JournalContents& contents, off_t padEnd)
    {
        // Only appending is possible: writing over old bytes would append them instead.
        if (m_appendOnly) {
            Error failure = AppendOnlyError();
            failure.detail += "; the whole new text is in \"" + journal.Name() + "\"";
            return failure;
        }
        const JournalHeader& header = contents.header;
        const off_t oldEnd = off_t(header.oldEnd);
        const off_t newEnd = off_t(header.newEnd);
        const off_t pad = newEnd - oldEnd;
        if (!contents.hasForeign) {
            if (padEnd < 0 && pad == 0) {
                padEnd = oldEnd;
            } else if (padEnd < 0) {
                struct stat st
                {
                };
                if (::fstat(m_fd.Get(), &st) == 0 &&
                    ::fallocate(m_fd.Get(), FALLOC_FL_KEEP_SIZE, st.st_size, pad) != 0 &&
                    errno != EOPNOTSUPP && errno != ENOSYS) {
                    const int error = errno;
                    journal.Remove();
                    return WriteError(error);
                }
                const std::unique_ptr<char[]> fill(new (std::nothrow) char[std::size_t(pad)]);
                if (!fill) {
                    journal.Remove();
                    return WriteError(ENOMEM);
                }
                for (off_t i = 0; i < pad; ++i)
                    fill[std::size_t(i)] = char(header.nonce[std::size_t(i) % kNonceSize]);
                if (::fcntl(m_fd.Get(), F_SETFL, O_APPEND | O_NONBLOCK) != 0) {
                    const int error = errno;
                    journal.Remove();
                    return WriteError(error);
                }
                const bool written =
                    WriteFully(m_fd.Get(), std::string_view(fill.get(), std::size_t(pad)));
                const int error = errno;
                padEnd = ::lseek(m_fd.Get(), 0, SEEK_CUR);
                (void)::fcntl(m_fd.Get(), F_SETFL, O_NONBLOCK);
                if (!written)
                    return Kept(error, journal);
                Step("pad");
            }
            std::string foreign;
            if (!ReadRange(oldEnd, padEnd - pad, foreign))
                return Kept(errno, journal);
            if (const int error = AddForeignRecord(journal, contents, padEnd, foreign); error != 0)
                return Kept(error, journal);
            Step("recorded");
            contents.hasForeign = true;
            contents.padEnd = std::uint64_t(padEnd);
            contents.foreign = std::move(foreign);
        }
        if (!CopyRange(journal.Fd(), contents.payloadAt, m_fd.Get(), off_t(header.keep),
                       off_t(header.PayloadSize()), m_chunkSize) ||
            !WriteFully(m_fd.Get(), contents.foreign, newEnd))
            return Kept(errno, journal);
        if (::fdatasync(m_fd.Get()) != 0)
            return Kept(errno, journal);
        journal.Remove();
        Step("done");
        return {};
    }

    int AddForeignRecord(Journal& journal, const JournalContents& contents, off_t padEnd,
                         const std::string& foreign)
    {
        ForeignRecord record{};
        std::memcpy(record.magic, kForeignMagic, 8);
        record.padEnd = std::uint64_t(padEnd);
        record.foreignSize = foreign.size();
        Checksum sum;
        const std::string_view head(reinterpret_cast<const char*>(&record), sizeof record);
        sum.Add(head);
        sum.Add(foreign);
        const std::uint64_t stored = sum.Value();
        const off_t at = contents.recordEnd;
        if (::ftruncate(journal.Fd(), at) != 0 || !WriteFully(journal.Fd(), head, at) ||
            !WriteFully(journal.Fd(), foreign, at + off_t(head.size())) ||
            !WriteFully(journal.Fd(),
                        std::string_view(reinterpret_cast<const char*>(&stored), sizeof stored),
                        at + off_t(head.size() + foreign.size())) ||
            ::fsync(journal.Fd()) != 0)
            return errno;
        return 0;
    }

    // Finishes what a journal describes, whichever instant cut its save short.
    std::optional<Error> Complete(Journal& journal, JournalContents& contents)
    {
        const JournalHeader& header = contents.header;
        struct stat st
        {
        };
        if (::fstat(m_fd.Get(), &st) != 0)
            return FileError(FileAction::Read, m_path, errno);
        const off_t size = st.st_size;
        const off_t oldEnd = off_t(header.oldEnd);
        if (size < oldEnd)
            return FileError(FileAction::Write, m_path,
                             "It is shorter than an interrupted save to it left it; its "
                             "text is in \"" +
                                 journal.Name() + "\"");
        std::string tail;
        if (!contents.hasForeign && !ReadRange(oldEnd, size, tail))
            return FileError(FileAction::Read, m_path, errno);
        if (header.kind == std::uint32_t(JournalKind::Append))
            return CompleteAppend(journal, contents, size, tail);
        if (contents.hasForeign)
            return ApplyReplace(journal, contents, off_t(contents.padEnd));
        const std::size_t padSize = std::size_t(header.PadSize());
        const std::string_view nonce(reinterpret_cast<const char*>(header.nonce),
                                     std::min(kNonceSize, padSize));
        const std::size_t found = padSize == 0 ? std::string::npos : tail.find(nonce);
        if (found == std::string::npos) {
            // The pad was never written: the target holds its old text still.
            return ApplyReplace(journal, contents, -1);
        }
        std::size_t padded = 0;
        while (padded < padSize && found + padded < tail.size() &&
               tail[found + padded] == char(header.nonce[padded % kNonceSize]))
            ++padded;
        if (padded == padSize)
            return ApplyReplace(journal, contents, oldEnd + off_t(found + padSize));
        // Only part of the pad got there: the new text, then what others wrote before and
        // after that part, replaces all there is now.
        std::string payload;
        if (!ReadPayload(journal, contents, payload))
            return FileError(FileAction::Read, journal.Name(), errno);
        payload.append(tail, 0, found);
        payload.append(tail, found + padded);
        return Replace(journal, header.keep, size, payload);
    }

    // An append whose one write may have been cut: a whole block present means it is done;
    // else the part at the very end, if any, is completed by the rest of the block.
    std::optional<Error> CompleteAppend(Journal& journal, JournalContents& contents, off_t size,
                                        const std::string& tail)
    {
        std::string block;
        if (!ReadPayload(journal, contents, block))
            return FileError(FileAction::Read, journal.Name(), errno);
        if (tail.find(block) != std::string::npos) {
            journal.Remove();
            return {};
        }
        std::size_t part = std::min(block.size(), tail.size());
        for (; part > 0; --part) {
            const std::size_t at = tail.size() - part;
            // After a line end: LF, or LF as little-endian UTF-16 (a block in UTF-16 text).
            const bool lineStart = at == 0 || tail[at - 1] == '\n' ||
                                   (at >= 2 && tail[at - 2] == '\n' && tail[at - 1] == '\0');
            if (tail.compare(at, part, block, 0, part) == 0 && lineStart)
                break;
        }
        return Replace(journal, std::uint64_t(size), size, block.substr(part));
    }

    // Replaces the target's bytes from `keep` to `oldEnd` by `payload` under a journal that
    // takes the place of `previous`.
    std::optional<Error> Replace(Journal& previous, std::uint64_t keep, off_t oldEnd,
                                 const std::string& payload)
    {
        Journal journal;
        if (const int error = journal.Create(m_path, m_device, m_inode); error != 0)
            return Kept(error, previous);
        JournalHeader header = NewHeader(JournalKind::Replace, off_t(keep), oldEnd);
        std::uint64_t payloadSize = 0;
        if (const int error = WriteJournalRecord(
                journal, header, [&](BufferedWriter& out) { return out.Put(payload); },
                payloadSize);
            error != 0)
            return Kept(error, previous);
        const bool samePlace = journal.Name() == previous.Name();
        if (const int error = journal.Publish(samePlace); error != 0)
            return Kept(error, previous);
        if (!samePlace)
            previous.Remove();
        JournalContents contents;
        contents.header = header;
        contents.recordEnd = off_t(sizeof header + payloadSize + sizeof(std::uint64_t));
        return ApplyReplace(journal, contents, -1);
    }

    bool ReadPayload(Journal& journal, const JournalContents& contents, std::string& into)
    {
        try {
            into.resize(std::size_t(contents.header.PayloadSize()));
        } catch (const std::bad_alloc&) {
            errno = ENOMEM;
            return false;
        }
        return ReadExactly(journal.Fd(), into.data(), into.size(), contents.payloadAt);
    }

    bool ReadRange(off_t from, off_t to, std::string& into)
    {
        try {
            into.resize(std::size_t(std::max<off_t>(to - from, 0)));
        } catch (const std::bad_alloc&) {
            errno = ENOMEM;
            return false;
        }
        return ReadExactly(m_fd.Get(), into.data(), into.size(), from);
    }

    // A failure once the target may have changed: the journal stays for the next save.
    Error Kept(int error, const Journal& journal) const
    {
        Error failure = WriteError(error);
        failure.detail = "The whole new text is in \"" + journal.Name() + "\"";
        return failure;
    }

    Error WriteError(int error) const { return FileError(FileAction::Write, m_path, error); }

    Error AppendOnlyError() const
    {
        return FileError(FileAction::Write, m_path,
                         std::string("It is append-only, and its lines must be rewritten with "
                                     "CR LF ends before new ones follow them; it was left "
                                     "unchanged"));
    }

    std::string m_path;
    std::size_t m_chunkSize;
    std::unique_ptr<char[]> m_chunk;
    FileDescriptor m_fd;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::optional<Error> m_error;
    std::string m_notice;
    bool m_appendOnly = false;
    FileDescriptor m_turnFolder;
    std::string m_turnName;
    FileDescriptor m_turn; // held while this save runs
    off_t m_restEnd = 0;   // where the last piece read ends
};

} // namespace

void SetTextAppendStepHook(void (*hook)(const char* step))
{
    g_stepHook = hook;
}

Expected<void> AppendUrlsToTextFile(const std::string& path, std::size_t count,
                                    const std::function<std::string_view(std::size_t)>& urlAt,
                                    std::size_t chunkSize, std::string* notice)
{
    TextTarget target(path, chunkSize);
    std::optional<Error> failure = target.Open();
    if (!failure)
        failure = target.Recover();
    if (notice)
        *notice = target.Notice();
    if (!failure)
        failure = target.Append(count, urlAt);
    if (failure)
        return Unexpected{std::move(*failure)};
    return {};
}

Expected<void> AppendUrlsToTextFile(const std::string& path,
                                    const std::vector<std::string_view>& urls,
                                    std::size_t chunkSize, std::string* notice)
{
    return AppendUrlsToTextFile(
        path, urls.size(), [&urls](std::size_t i) { return urls[i]; }, chunkSize, notice);
}

Expected<void> RewriteFileInPlace(
    const std::string& path,
    const std::function<std::optional<Error>(std::string_view, std::string&)>& rewrite,
    std::string* notice)
{
    TextTarget target(path, kTextAppendChunkSize);
    std::optional<Error> failure = target.Open();
    if (!failure)
        failure = target.Recover();
    if (notice)
        *notice = target.Notice();
    if (!failure)
        failure = target.RewriteWhole(rewrite);
    if (failure)
        return Unexpected{std::move(*failure)};
    return {};
}

Expected<void> CompleteInterruptedAppend(const std::string& path, std::string& notice)
{
    // Only a file that has a journal is opened: a read-only file, a pipe or a device under the
    // name, and every file without an interrupted save, stay untouched.
    notice.clear();
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const std::vector<std::string> places = Journal::Places(path, st.st_dev, st.st_ino);
    if (std::none_of(places.begin(), places.end(), [](const std::string& name) {
            struct stat journal
            {
            };
            return ::lstat(name.c_str(), &journal) == 0;
        }))
        return {};
    TextTarget target(path, kTextAppendChunkSize);
    std::optional<Error> failure = target.Open();
    if (!failure)
        failure = target.Recover();
    notice = target.Notice();
    if (failure)
        return Unexpected{std::move(*failure)};
    return {};
}

} // namespace harvix
