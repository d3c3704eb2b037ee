#include "core/output/TextAppender.h"

#include "core/platform/Error.h"
#include "core/platform/FileDescriptor.h"
#include "core/platform/FileQueries.h"
#include "core/platform/PendingFiles.h"
#include "core/platform/UnnamedFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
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

private:
    bool Send(std::string_view bytes)
    {
        if (!WriteFully(m_fd, bytes)) {
            m_error = errno;
            return false;
        }
        m_written += static_cast<off_t>(bytes.size());
        return true;
    }

    int m_fd;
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
class TextShape
{
public:
    void Observe(std::string_view bytes)
    {
        for (const char c : bytes) {
            if ((m_last == '\r' && c != '\n') || (c == '\n' && m_last != '\r') || c == '\0')
                m_written = false;
            m_last = c;
        }
        m_size += static_cast<off_t>(bytes.size());
    }

    bool AlreadyWritten() const { return m_written; }
    off_t Size() const { return m_size; }

    // What must follow the old text so that its last line ends, before the empty line.
    std::string_view LineEndNeeded() const
    {
        if (m_size == 0 || m_last == '\n')
            return {};
        return m_last == '\r' ? std::string_view("\n") : std::string_view("\r\n");
    }

private:
    char m_last = '\0';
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
    // The folder of the file itself, after links, so that the new text is made on its disk.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    const std::string resolved = real ? std::string(real.get()) : path;
    const std::string folder = FolderPart(resolved);
    return folder.empty() ? "." : folder;
}

// The file the new text is written to before it is copied into the target: an unnamed file
// beside the target, else in the temporary folder, else (no unnamed files at all) a named one
// there that is removed again on every way out.
class NewText
{
public:
    ~NewText()
    {
        if (!m_named.empty())
            ::unlink(m_named.c_str());
    }

    int Open(const std::string& target)
    {
        const char* tmp = std::getenv("TMPDIR");
        const std::string tempFolder = tmp && *tmp ? tmp : "/tmp";
        int error = 0;
        for (const std::string& folder : {FolderOfFile(target), tempFolder}) {
            FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!dir.Valid()) {
                error = errno;
                continue;
            }
            m_fd = FileDescriptor(OpenUnnamedFile(dir.Get()));
            if (m_fd.Valid()) {
                m_dir = std::move(dir);
                m_folder = folder;
                return 0;
            }
            error = errno;
            if (UnnamedFilesUnsupported(error))
                break;
        }
        std::string name = tempFolder + "/.harvix-XXXXXX";
        m_fd = FileDescriptor(::mkostemp(name.data(), O_CLOEXEC));
        if (!m_fd.Valid())
            return error != 0 ? error : errno;
        m_named = name;
        m_pending.Set(m_named);
        return 0;
    }

    int Fd() const { return m_fd.Get(); }

    // Gives the new text a lasting name and returns it, or "" when that fails.
    std::string Keep(const std::string& target)
    {
        if (!m_named.empty()) {
            m_pending.Release();
            return std::exchange(m_named, std::string());
        }
        const std::string base = FileNamePart(target) + ".new";
        for (int n = 1; n < 100; ++n) {
            const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
            const int error = LinkUnnamedFile(m_fd.Get(), m_dir.Get(), name.c_str());
            if (error == 0)
                return (m_folder.back() == '/' ? m_folder : m_folder + "/") + name;
            if (error != EEXIST)
                break;
        }
        return {};
    }

private:
    FileDescriptor m_fd;
    FileDescriptor m_dir;
    std::string m_folder;
    std::string m_named;
    PendingFile m_pending;
};

// Copies `size` bytes from the start of `from` to the start of `to`.
bool CopyInPlace(int from, int to, off_t size)
{
    off_t in = 0;
    off_t out = 0;
    while (in < size) {
        const ssize_t n =
            ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(size - in), 0);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            break;
        return false;
    }
    const std::unique_ptr<char[]> buffer(new char[kWriteBuffer]);
    while (in < size) {
        const ssize_t n =
            ReadSome(from, buffer.get(),
                     static_cast<std::size_t>(std::min<off_t>(size - in, kWriteBuffer)), in);
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        if (!WriteFully(to, std::string_view(buffer.get(), static_cast<std::size_t>(n)), in))
            return false;
        in += n;
    }
    return true;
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
        m_fd = FileDescriptor(::open(m_path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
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
        const off_t end = ReadFrom(0, [&](std::string_view bytes) {
            shape.Observe(bytes);
            return true;
        });
        if (end < 0)
            return m_error;
        return shape.AlreadyWritten() ? AppendInPlace(shape, count, urlAt) : Rewrite(count, urlAt);
    }

private:
    std::optional<Error> AppendInPlace(TextShape& shape, std::size_t count,
                                       const std::function<std::string_view(std::size_t)>& urlAt)
    {
        // Room for the new lines first, so that a full disk is found before anything changes.
        off_t added = static_cast<off_t>(shape.LineEndNeeded().size()) + 2;
        for (std::size_t i = 0; i < count; ++i)
            added += static_cast<off_t>(urlAt(i).size()) + 2;
        if (::fallocate(m_fd.Get(), FALLOC_FL_KEEP_SIZE, shape.Size(), added) != 0 &&
            errno != EOPNOTSUPP && errno != ENOSYS)
            return WriteError(errno);
        // Whatever another program wrote meanwhile is kept: the new lines go after it.
        if (::fcntl(m_fd.Get(), F_SETFL, O_APPEND | O_NONBLOCK) != 0)
            return WriteError(errno);
        {
            // An interruption must not leave only some of the new lines.
            const DeferTerminationSignals notNow;
            BufferedWriter out(m_fd.Get());
            if (!out.Put(shape.LineEndNeeded()) || !PutUrls(out, count, urlAt) || !out.Flush()) {
                // The file only gains whole new text: a part of it is taken back.
                struct stat st
                {
                };
                if (::fstat(m_fd.Get(), &st) == 0 && st.st_size > shape.Size())
                    (void)::ftruncate(m_fd.Get(), shape.Size());
                return WriteError(out.Error());
            }
        }
        if (::fdatasync(m_fd.Get()) != 0)
            return WriteError(errno);
        return {};
    }

    std::optional<Error> Rewrite(std::size_t count,
                                 const std::function<std::string_view(std::size_t)>& urlAt)
    {
        NewText text;
        if (const int error = text.Open(m_path); error != 0)
            return FileError(FileAction::Write, m_path, error);
        BufferedWriter out(text.Fd());
        LineEndWriter lines(out);

        // The reader stops at a NUL byte, but whatever follows it is still the user's data: it
        // is carried over unchanged, NUL included, after the appended lines. Read back later,
        // the text still ends at the same NUL and the lines before it are the old ones plus
        // the new URLs.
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
        if (offset < 0 && rest.empty())
            return m_error ? *m_error : WriteError(out.Error());
        if (!rest.empty())
            offset = m_restEnd;
        if (!lines.Finish() || !PutUrls(out, count, urlAt) || !out.Put(rest))
            return WriteError(out.Error());
        // The rest after a NUL, and whatever another program has added meanwhile, unchanged.
        offset = ReadFrom(offset, [&](std::string_view bytes) { return out.Put(bytes); });
        if (offset < 0)
            return m_error ? *m_error : WriteError(out.Error());
        if (!out.Flush())
            return WriteError(out.Error());
        const off_t oldSize = offset;
        const off_t newSize = out.Written();

        // Room for the whole new text first, so that the copy cannot run out of space halfway.
        if (::fallocate(m_fd.Get(), 0, 0, newSize) != 0 && errno != EOPNOTSUPP) {
            const int error = errno;
            struct stat st
            {
            };
            if (::fstat(m_fd.Get(), &st) == 0 && st.st_size > oldSize)
                (void)::ftruncate(m_fd.Get(), oldSize);
            return WriteError(error);
        }
        {
            const DeferTerminationSignals notNow;
            if (!CopyInPlace(text.Fd(), m_fd.Get(), newSize)) {
                const int error = errno;
                const std::string kept = text.Keep(m_path);
                Error failure = WriteError(error);
                if (!kept.empty())
                    failure.detail = "The whole new text is in \"" + kept + "\"";
                return failure;
            }
        }
        if (::fdatasync(m_fd.Get()) != 0)
            return WriteError(errno);
        return {};
    }

    Error WriteError(int error) const { return FileError(FileAction::Write, m_path, error); }

    std::string m_path;
    std::size_t m_chunkSize;
    std::unique_ptr<char[]> m_chunk;
    FileDescriptor m_fd;
    std::optional<Error> m_error;
    off_t m_restEnd = 0; // where the last piece read ends
};

} // namespace

Expected<void> AppendUrlsToTextFile(const std::string& path, std::size_t count,
                                    const std::function<std::string_view(std::size_t)>& urlAt,
                                    std::size_t chunkSize)
{
    TextTarget target(path, chunkSize);
    std::optional<Error> failure = target.Open();
    if (!failure)
        failure = target.Append(count, urlAt);
    if (failure)
        return Unexpected{std::move(*failure)};
    return {};
}

Expected<void> AppendUrlsToTextFile(const std::string& path,
                                    const std::vector<std::string_view>& urls,
                                    std::size_t chunkSize)
{
    return AppendUrlsToTextFile(
        path, urls.size(), [&urls](std::size_t i) { return urls[i]; }, chunkSize);
}

} // namespace harvix
