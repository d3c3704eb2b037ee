#include "core/output/TextFileFormat.h"

#include "core/output/TextAppender.h"
#include "core/platform/FileQueries.h"

#include <cerrno>
#include <new>

namespace harvix {

bool TextFileFormat::TargetValid(const std::string& target) const
{
    return IsExistingFile(target);
}

Expected<void> TextFileFormat::CheckTarget(const std::string& target) const
{
    // An existing folder gives EISDIR and a path that is neither file nor folder gives ENOENT, so
    // the user learns which it was.
    if (IsExistingFile(target))
        return {};
    return Unexpected{
        FileError(FileAction::Write, target, IsExistingFolder(target) ? EISDIR : ENOENT)};
}

SaveStatus TextFileFormat::Save(const std::string& target, std::size_t count,
                                const std::function<OutputItem(std::size_t)>& itemAt,
                                const SaveProgress&) const
{
    // The writer reports a target that cannot be opened, so it is not checked here. Running
    // out of memory part way fails the save as a value; a journal already written lets the
    // next save complete it, as after any other interruption.
    SaveStatus status;
    Expected<void> appended;
    try {
        appended =
            AppendUrlsToTextFile(target, count, [&](std::size_t i) { return itemAt(i).url; });
    } catch (const std::bad_alloc&) {
        appended = Unexpected{FileError(FileAction::Write, target, ENOMEM)};
    }
    if (!appended) {
        status.state = SaveStatus::State::Failed;
        status.error = appended.error();
        return status;
    }
    status.saved = count;
    return status;
}

Expected<void> TextFileFormat::CompleteInterruptedSave(const std::string& target,
                                                       std::string& notice) const
{
    return CompleteInterruptedAppend(target, notice);
}

std::string TextFileFormat::CompletionSubject(const std::string& target) const
{
    return FileNamePart(target);
}

} // namespace harvix
