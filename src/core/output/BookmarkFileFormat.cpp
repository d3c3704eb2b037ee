/*
 * Checks a bookmark file's path before a save, then leaves the merging and writing to
 * SaveBookmarks and the finishing of an interrupted save to CompleteInterruptedAppend.
 */
#include "core/output/BookmarkFileFormat.h"

#include "core/output/BookmarkFile.h"
#include "core/output/TextAppender.h"
#include "core/platform/FileQueries.h"

#include <cerrno>

namespace harvix {

Expected<void> BookmarkFileFormat::CheckTarget(const std::string& target) const
{
    // A trailing slash names a folder, so "new/" is refused even when nothing exists there yet.
    if (target.empty() || target.back() == '/')
        return Unexpected{FileError(FileAction::Write, target, EISDIR)};
    if (IsExistingFolder(target))
        return Unexpected{FileError(FileAction::Write, target, EISDIR)};
    // Whether its content is a bookmark file only shows in Save.
    if (IsExistingFile(target))
        return {};
    const std::string folder = FolderPart(target);
    // A bare name such as "links.html" has no folder part to check.
    if (!folder.empty() && !IsExistingFolder(folder)) {
        // The folder part's last character, its slash, is cut off: for "a/b/links.html", a file at
        // "a/b" gives ENOTDIR, nothing there ENOENT.
        return Unexpected{
            FileError(FileAction::Write, target,
                      IsExistingFile(folder.substr(0, folder.size() - 1)) ? ENOTDIR : ENOENT)};
    }
    return {};
}

bool BookmarkFileFormat::TargetValid(const std::string& target) const
{
    return CheckTarget(target).has_value();
}

// The progress argument is ignored.
SaveStatus BookmarkFileFormat::Save(const std::string& target, std::size_t count,
                                    const std::function<OutputItem(std::size_t)>& itemAt,
                                    const SaveProgress&) const
{
    // The writer reports every target it cannot use, naming it.
    return SaveBookmarks(target, count, itemAt);
}

Expected<void> BookmarkFileFormat::CompleteInterruptedSave(const std::string& target,
                                                           std::string& notice) const
{
    // An existing bookmark file changes in place under the same journal as a text file.
    return CompleteInterruptedAppend(target, notice);
}

std::string BookmarkFileFormat::CompletionSubject(const std::string& target) const
{
    return FileNamePart(target);
}

} // namespace harvix
