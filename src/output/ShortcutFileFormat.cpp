#include "output/ShortcutFileFormat.h"

#include "output/ShortcutWriter.h"
#include "platform/FileQueries.h"

#include <cerrno>
#include <cstring>

namespace harvix {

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
                                      const std::function<OutputItem(std::size_t)>& itemAt) const
{
    if (!IsExistingFolder(target))
        return {OutputResult::Status::Skipped, {}};
    const SaveShortcutsResult result = SaveShortcuts(target, count, [&](std::size_t i) {
        const OutputItem item = itemAt(i);
        return ShortcutItemView{item.name, item.url};
    });
    if (!result.Ok())
        return {OutputResult::Status::Failed, result.error};
    return {};
}

std::string ShortcutFileFormat::CompletionText(const std::string& target, std::size_t count) const
{
    return "You Get " + std::to_string(count) + " URL\r\r\"" + target + "\"";
}

} // namespace harvix
