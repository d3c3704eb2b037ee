#include "core/output/BookmarkFile.h"

#include "core/output/BookmarkMerge.h"
#include "core/output/TextAppender.h"
#include "core/output/TextChecks.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Error.h"
#include "core/platform/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>

namespace harvix {
namespace {

enum class ReadResult
{
    Read,
    Missing,
    Failed
};

// Appends to `bytes`, so the caller passes an empty string. Missing leaves it empty and `error`
// unset, and the merge then starts a new file just as it does for an empty one.
ReadResult ReadWhole(const std::string& path, std::string& bytes, Error& error)
{
    // Non-blocking so that a pipe under the name is refused instead of waited on.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.Valid()) {
        if (errno == ENOENT) {
            // A dangling symbolic link is a new file at the place it names.
            return ReadResult::Missing;
        }
        error = FileError(FileAction::Open, path, errno);
        return ReadResult::Failed;
    }
    struct stat st
    {
    };
    if (::fstat(file.Get(), &st) != 0) {
        error = FileError(FileAction::Open, path, errno);
        return ReadResult::Failed;
    }
    // Opening a folder read-only succeeds, so it has to be refused here, on the descriptor that
    // would be read.
    if (S_ISDIR(st.st_mode)) {
        error = FileError(FileAction::Open, path, EISDIR);
        return ReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = FileError(FileAction::Open, path, std::string("Not a regular file"));
        return ReadResult::Failed;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ReadSome(file.Get(), buffer, sizeof buffer);
        if (n < 0) {
            error = FileError(FileAction::Read, path, errno);
            return ReadResult::Failed;
        }
        if (n == 0)
            return ReadResult::Read;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

SaveStatus SaveBookmarksOf(const std::string& path, std::size_t count,
                           const std::function<OutputItem(std::size_t)>& itemAt)
{
    SaveStatus result;
    std::string old;
    const ReadResult read = ReadWhole(path, old, result.error);
    if (read == ReadResult::Failed) {
        result.state = SaveStatus::State::Failed;
        return result;
    }

    // A bookmark file is UTF-8: an address that is not goes in with its bytes outside ASCII
    // percent-encoded, as --desktop-links writes it and a browser sends it.
    std::string encoded;
    const std::function<OutputItem(std::size_t)> bookmarkAt = [&](std::size_t i) {
        OutputItem item = itemAt(i);
        if (!IsValidUtf8(item.url)) {
            encoded = PercentEncodeNonAscii(item.url);
            item.url = encoded;
        }
        return item;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const OutputItem item = bookmarkAt(i);
        const char* problem = nullptr;
        if (!IsValidUtf8(item.name))
            problem = "its name is not valid UTF-8";
        else if (HasControlCharacter(item.name))
            problem = "its name holds a line break or another control character";
        else if (HasControlCharacter(item.url))
            problem = "its URL holds a line break or another control character";
        if (problem != nullptr) {
            result.state = SaveStatus::State::Failed;
            result.error =
                FileError(FileAction::Write, path,
                          "Item " + std::to_string(i + 1) + " cannot be a bookmark: " + problem);
            return result;
        }
    }

    const auto merge = MergeBookmarks(old, count, bookmarkAt);
    if (!merge) {
        result.state = SaveStatus::State::Failed;
        result.error = FileError(FileAction::Write, path, merge.error());
        return result;
    }
    result.saved = count;
    result.added = merge->added;
    result.present = count - merge->added;
    if (!merge->changed)
        return result;

    if (read == ReadResult::Missing) {
        AtomicFile file;
        if (!file.Open(path) || !file.Write(merge->bytes) || !file.Commit()) {
            result.state = SaveStatus::State::Failed;
            result.error = file.Failure();
            result.saved = result.added = result.present = 0;
        }
        return result;
    }
    // An existing file stays the same file (its links, and programs that hold it open, see the
    // new bookmarks) and changes in place under a journal, as a text file gains its lines:
    // merged again from what it holds once this save has its turn, so that nothing another
    // program wrote meanwhile is lost.
    const Expected<void> written = RewriteFileInPlace(
        path, [&](std::string_view now, std::string& updated) -> std::optional<Error> {
            auto again = MergeBookmarks(now, count, itemAt);
            if (!again)
                return FileError(FileAction::Write, path, again.error());
            result.added = again->added;
            result.present = count - again->added;
            updated = std::move(again->bytes);
            return {};
        });
    if (!written) {
        result.state = SaveStatus::State::Failed;
        result.error = written.error();
        result.saved = result.added = result.present = 0;
    }
    return result;
}

} // namespace

SaveStatus SaveBookmarks(const std::string& path, std::size_t count,
                         const std::function<OutputItem(std::size_t)>& itemAt)
{
    // The new file is built in memory before anything is written: running out of it changes
    // nothing, and fails the save as a value.
    try {
        return SaveBookmarksOf(path, count, itemAt);
    } catch (const std::bad_alloc&) {
        SaveStatus result;
        result.state = SaveStatus::State::Failed;
        result.error = FileError(FileAction::Write, path, ENOMEM);
        return result;
    }
}

} // namespace harvix
