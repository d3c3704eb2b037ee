#include "output/TextAppender.h"

#include "platform/AtomicFile.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace harvix {
namespace {

class InputFile
{
public:
    ~InputFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Opens an existing regular file for reading; "" or the message.
    std::string Open(const std::string& path)
    {
        // Non-blocking so that a pipe in place of the file is refused instead of waited on.
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (m_fd < 0)
            return FileErrorMessage("Cannot open file", path, errno);
        struct stat st
        {
        };
        if (::fstat(m_fd, &st) != 0)
            return FileErrorMessage("Cannot open file", path, errno);
        if (S_ISDIR(st.st_mode))
            return FileErrorMessage("Cannot open file", path, EISDIR);
        if (!S_ISREG(st.st_mode))
            return "Cannot open file \"" + path + "\". Not a regular file";
        return {};
    }

    // Bytes read into `buffer`, 0 at the end, -1 on failure with errno set.
    ssize_t Read(char* buffer, std::size_t size)
    {
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, size);
            if (n >= 0 || errno != EINTR)
                return n;
        }
    }

private:
    int m_fd = -1;
};

// Turns the text part of the file into lines that each end with CR LF, piece by piece, so that
// a CR LF split between two pieces still counts as one line end.
class LineEndWriter
{
public:
    explicit LineEndWriter(AtomicFile& out) : m_out(out) {}

    bool Put(std::string_view text)
    {
        m_buffer.clear();
        std::size_t pos = 0;
        if (m_afterCr && !text.empty()) {
            m_afterCr = false;
            if (text[0] == '\n')
                pos = 1;
        }
        while (pos < text.size()) {
            const std::size_t end = text.find_first_of("\r\n", pos);
            if (end == std::string_view::npos) {
                m_buffer.append(text.substr(pos));
                m_lineOpen = true;
                break;
            }
            m_buffer.append(text.substr(pos, end - pos));
            m_buffer.append("\r\n");
            m_lineOpen = false;
            pos = end + 1;
            if (text[end] == '\r') {
                if (pos == text.size())
                    m_afterCr = true;
                else if (text[pos] == '\n')
                    ++pos;
            }
        }
        return m_out.Write(m_buffer);
    }

    // The last line needs no end in the file, but gets one now.
    bool Finish() { return !m_lineOpen || m_out.Write("\r\n", 2); }

private:
    AtomicFile& m_out;
    std::string m_buffer;
    bool m_afterCr = false;
    bool m_lineOpen = false;
};

} // namespace

std::string AppendUrlsToTextFile(const std::string& path, std::size_t count,
                                 const std::function<std::string_view(std::size_t)>& urlAt,
                                 std::size_t chunkSize)
{
    InputFile in;
    if (std::string error = in.Open(path); !error.empty())
        return error;

    AtomicFile out;
    if (!out.Open(path))
        return out.Error();

    chunkSize = std::max<std::size_t>(chunkSize, 1);
    const std::unique_ptr<char[]> chunk(new char[chunkSize]);
    LineEndWriter lines(out);

    // The reader stops at a NUL byte, but whatever follows it is still the user's data: it is
    // carried over unchanged, NUL included, after the appended lines. Read back later, the text
    // still ends at the same NUL and the lines before it are the old ones plus the new URLs.
    std::string_view rest;
    bool nulSeen = false;
    for (;;) {
        const ssize_t n = in.Read(chunk.get(), chunkSize);
        if (n < 0)
            return FileErrorMessage("Cannot read file", path, errno);
        if (n == 0)
            break;
        const std::string_view bytes(chunk.get(), static_cast<std::size_t>(n));
        const std::size_t nul = bytes.find('\0');
        if (!lines.Put(bytes.substr(0, nul)))
            return out.Error();
        if (nul != std::string_view::npos) {
            rest = bytes.substr(nul);
            nulSeen = true;
            break;
        }
    }

    if (!lines.Finish() || !out.Write("\r\n", 2))
        return out.Error();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view url = urlAt(i);
        if (!out.Write(url) || !out.Write("\r\n", 2))
            return out.Error();
    }

    if (nulSeen) {
        if (!out.Write(rest))
            return out.Error();
        for (;;) {
            const ssize_t n = in.Read(chunk.get(), chunkSize);
            if (n < 0)
                return FileErrorMessage("Cannot read file", path, errno);
            if (n == 0)
                break;
            if (!out.Write(chunk.get(), static_cast<std::size_t>(n)))
                return out.Error();
        }
    }

    if (!out.Commit())
        return out.Error();
    return {};
}

std::string AppendUrlsToTextFile(const std::string& path, const std::vector<std::string_view>& urls,
                                 std::size_t chunkSize)
{
    return AppendUrlsToTextFile(
        path, urls.size(), [&urls](std::size_t i) { return urls[i]; }, chunkSize);
}

} // namespace harvix
