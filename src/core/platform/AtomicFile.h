#pragma once

// Replaces a file all at once: the bytes go to a new file beside the target (unnamed while it is
// written, where the file system allows), which is synced and renamed over the target only on
// Commit. A failure at any point, a writer destroyed without Commit, or (in a program that
// removes pending files on signals) an interruption leaves the old file exactly as it was and no
// new file behind.

#include "core/platform/Error.h"
#include "core/platform/Expected.h"
#include "core/platform/FileDescriptor.h"
#include "core/platform/PendingFiles.h"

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
    // is replaced and the link stays a link. An existing file keeps its owner, group and
    // permissions; one the user may not write, or whose mode lets no one write it (even when
    // running as root), is refused as `Cannot open file "…". Permission denied`. A new file gets
    // 0666 less the umask. False on failure, with Failure() set.
    bool Open(const std::string& path);

    bool Write(std::string_view bytes);
    bool Write(const char* data, std::size_t size) { return Write(std::string_view(data, size)); }

    // Makes the new content the file's. False on failure, with the old file untouched.
    bool Commit();

    // Drops the new content; the old file stays. Also done by the destructor.
    void Discard();

    // What failed: the file and the reason, once a call returned false.
    const harvix::Error& Failure() const { return m_error; }

    // The file that is being replaced (after symbolic links).
    const std::string& TargetPath() const { return m_target; }

private:
    bool Fail(FileAction action, int errorNumber);
    bool NameNewFile();

    std::string m_path;   // as the caller named it, for messages
    std::string m_target; // the file that is really replaced
    std::string m_targetName;
    FileDescriptor m_dir;
    FileDescriptor m_file;
    std::string m_tempName; // the new file's name in the folder, once it has one
    PendingFile m_pending;
    harvix::Error m_error;
};

// Convenience: replaces `path` with `bytes`.
Expected<void> WriteFileAtomically(const std::string& path, std::string_view bytes);

} // namespace harvix
