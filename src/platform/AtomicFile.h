#pragma once

// Replaces a file all at once: the bytes go to a temporary file beside the target, which is
// synced and renamed over the target only on Commit. A failure at any point, or a writer that
// is destroyed without Commit, leaves the old file exactly as it was.

#include <cstddef>
#include <string>
#include <string_view>

namespace harvix {

class AtomicFile
{
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts the replacement of `path`. A symbolic link is followed, so the file it points to
    // is replaced and the link stays a link. An existing file's permissions are kept; a new file
    // gets 0666 less the umask. False on failure, with Error() set.
    bool Open(const std::string& path);

    bool Write(std::string_view bytes);
    bool Write(const char* data, std::size_t size) { return Write(std::string_view(data, size)); }

    // Makes the new content the file's. False on failure, with the old file untouched.
    bool Commit();

    // Drops the new content; the old file stays. Also done by the destructor.
    void Discard();

    // What failed, naming the file and the reason; empty while nothing failed.
    const std::string& Error() const { return m_error; }

    // The file that is being replaced (after symbolic links).
    const std::string& TargetPath() const { return m_target; }

private:
    bool Fail(const char* what, const std::string& path, int errorNumber);

    std::string m_path;   // as the caller named it, for messages
    std::string m_target; // the file that is really replaced
    std::string m_temp;
    int m_fd = -1;
    std::string m_error;
};

// Convenience: replaces `path` with `bytes`. Empty string on success, else the message.
std::string WriteFileAtomically(const std::string& path, std::string_view bytes);

} // namespace harvix
