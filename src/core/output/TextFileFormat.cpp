#include "core/output/TextFileFormat.h"

#include "core/output/TextAppender.h"
#include "core/platform/FileQueries.h"

#include <cerrno>
#include <cstring>

namespace harvix {

bool TextFileFormat::TargetValid(const std::string& target) const
{
    return IsExistingFile(target);
}

std::string TextFileFormat::TargetProblem(const std::string& target) const
{
    if (IsExistingFile(target))
        return {};
    return std::strerror(IsExistingFolder(target) ? EISDIR : ENOENT);
}

OutputResult TextFileFormat::Save(const std::string& target, std::size_t count,
                                  const std::function<OutputItem(std::size_t)>& itemAt,
                                  const SaveProgress&) const
{
    // The writer reports a target that cannot be opened, so it is not checked here.
    std::string error =
        AppendUrlsToTextFile(target, count, [&](std::size_t i) { return itemAt(i).url; });
    if (!error.empty())
        return {OutputResult::Status::Failed, std::move(error), 0};
    return {OutputResult::Status::Saved, {}, count};
}

std::string TextFileFormat::CompletionText(const std::string& target, std::size_t count) const
{
    return std::to_string(count) + " URL Saved to \"" + FileNamePart(target) + "\"";
}

} // namespace harvix
