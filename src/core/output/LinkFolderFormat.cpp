#include "core/output/LinkFolderFormat.h"

#include "core/platform/FileQueries.h"

#include <cerrno>
#include <cstring>

namespace harvix {

bool LinkFolderFormat::TargetValid(const std::string& target) const
{
    return IsExistingFolder(target);
}

std::string LinkFolderFormat::TargetProblem(const std::string& target) const
{
    if (IsExistingFolder(target))
        return {};
    return std::strerror(IsExistingFile(target) ? ENOTDIR : ENOENT);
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
    return SaveLinkFiles(target, FileFormat(), count, itemAt, progress);
}

std::string LinkFolderFormat::CompletionText(const std::string& target, std::size_t count) const
{
    return "You Get " + std::to_string(count) + " URL\r\r\"" + target + "\"";
}

} // namespace harvix
