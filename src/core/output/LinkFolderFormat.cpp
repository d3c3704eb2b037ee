#include "core/output/LinkFolderFormat.h"

#include "core/platform/FileQueries.h"

#include <cerrno>
#include <new>

namespace harvix {

bool LinkFolderFormat::TargetValid(const std::string& target) const
{
    return IsExistingFolder(target);
}

Expected<void> LinkFolderFormat::CheckTarget(const std::string& target) const
{
    if (IsExistingFolder(target))
        return {};
    // A path that IsExistingFile accepts gives ENOTDIR, anything else ENOENT.
    return Unexpected{
        FileError(FileAction::Write, target, IsExistingFile(target) ? ENOTDIR : ENOENT)};
}

SaveStatus LinkFolderFormat::Save(const std::string& target, std::size_t count,
                                  const std::function<OutputItem(std::size_t)>& itemAt,
                                  const SaveProgress& progress) const
{
    if (!IsExistingFolder(target)) {
        SaveStatus skipped;
        skipped.state = SaveStatus::State::Skipped;
        return skipped;
    }
    // A link file that finds no memory for its bytes fails on its own, naming itself; this is
    // for any other allocation on the way.
    try {
        return SaveLinkFiles(target, FileFormat(), count, itemAt, progress);
    } catch (const std::bad_alloc&) {
        SaveStatus failed;
        failed.state = SaveStatus::State::Failed;
        failed.error = FileError(FileAction::Write, target, ENOMEM);
        return failed;
    }
}

std::string LinkFolderFormat::CompletionSubject(const std::string& target) const
{
    return target;
}

} // namespace harvix
