/*
 * Writes link files into a folder and reports the run in the terms of an output format.
 * SaveLinkFilesAsOutput is the common path: it takes the file format as a parameter, so other link
 * formats can use it, while the class adds the folder checks and the closing text.
 */
#include "output/ShortcutFileFormat.h"

#include "output/ShortcutWriter.h"
#include "platform/FileQueries.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace harvix {

OutputResult SaveLinkFilesAsOutput(const std::string& folder, const LinkFileFormat& format,
                                   std::size_t count,
                                   const std::function<OutputItem(std::size_t)>& itemAt,
                                   const OutputProgress& progress)
{
    const SaveShortcutsResult result = SaveLinkFiles(
        folder, format, count,
        [&](std::size_t i) {
            // ShortcutItemView holds only views, so the text that itemAt refers to must outlive
            // this local item.
            const OutputItem item = itemAt(i);
            return ShortcutItemView{item.name, item.url};
        },
        progress);
    OutputResult output;
    // The count is passed on whatever the outcome: a run that fails on its third file still
    // reports 2 saved.
    output.saved = result.written;
    // An error outranks a cancellation when a result carries both.
    if (!result.error.empty()) {
        output.status = OutputResult::Status::Failed;
        output.error = result.error;
    } else if (result.cancelled) {
        output.status = OutputResult::Status::Cancelled;
    }
    return output;
}

bool ShortcutFileFormat::TargetValid(const std::string& target) const
{
    return IsExistingFolder(target);
}

std::string ShortcutFileFormat::TargetProblem(const std::string& target) const
{
    if (IsExistingFolder(target))
        return {};
    return std::strerror(IsExistingFile(target) ? ENOTDIR : ENOENT);
}

OutputResult ShortcutFileFormat::Save(const std::string& target, std::size_t count,
                                      const std::function<OutputItem(std::size_t)>& itemAt,
                                      const OutputProgress& progress) const
{
    // The folder may have gone since the target was last checked.
    if (!IsExistingFolder(target))
        return {OutputResult::Status::Skipped, {}, 0};
    return SaveLinkFilesAsOutput(target, InternetShortcutFormat(), count, itemAt, progress);
}

std::string ShortcutFileFormat::CompletionText(const std::string& target, std::size_t count) const
{
    return "You Get " + std::to_string(count) + " URL\r\r\"" + target + "\"";
}

} // namespace harvix
