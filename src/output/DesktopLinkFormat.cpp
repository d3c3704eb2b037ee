/*
 * Checks the target folder and hands the items to the shared link file writer with the desktop
 * entry format; only that format sets the files apart from Internet shortcuts.
 */
#include "output/DesktopLinkFormat.h"

#include "output/DesktopLink.h"
#include "output/ShortcutFileFormat.h"
#include "platform/FileQueries.h"

#include <cerrno>
#include <cstring>

namespace harvix {

bool DesktopLinkFormat::TargetValid(const std::string& target) const
{
    return IsExistingFolder(target);
}

std::string DesktopLinkFormat::TargetProblem(const std::string& target) const
{
    if (IsExistingFolder(target))
        return {};
    // An existing file in the folder's place reports ENOTDIR, anything else ENOENT.
    return std::strerror(IsExistingFile(target) ? ENOTDIR : ENOENT);
}

OutputResult DesktopLinkFormat::Save(const std::string& target, std::size_t count,
                                     const std::function<OutputItem(std::size_t)>& itemAt,
                                     const OutputProgress& progress) const
{
    // Checked again at save time, since the folder can vanish after TargetValid accepted it.
    if (!IsExistingFolder(target))
        return {OutputResult::Status::Skipped, {}, 0};
    return SaveLinkFilesAsOutput(target, DesktopEntryFormat(), count, itemAt, progress);
}

std::string DesktopLinkFormat::CompletionText(const std::string& target, std::size_t count) const
{
    return "You Get " + std::to_string(count) + " URL\r\r\"" + target + "\"";
}

} // namespace harvix
