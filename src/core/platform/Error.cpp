/*
 * Turns a failure value into the sentence shown to the user: the action's words, the quoted path,
 * then the reason. The reason is composed only when asked for, so an Error carries just the number
 * and detail until then.
 */
#include "core/platform/Error.h"

#include <cstring>

namespace harvix {

const char* ActionText(FileAction action)
{
    switch (action) {
    case FileAction::Open:
        return "Cannot open file";
    case FileAction::Read:
        return "Cannot read file";
    case FileAction::Write:
        return "Cannot write file";
    case FileAction::Create:
        return "Cannot create file";
    case FileAction::ReadFolder:
        return "Cannot read folder";
    case FileAction::CreateFolder:
        return "Cannot create folder";
    case FileAction::Merge:
        return "Cannot merge file";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "Cannot open file";
}

std::string Error::Reason() const
{
    // Zero means no system error, so strerror is skipped and the detail stands alone, even when
    // empty.
    if (errorNumber == 0)
        return detail;
    std::string reason = std::strerror(errorNumber);
    // With ENOENT and detail "Try again" this gives "No such file or directory. Try again".
    if (!detail.empty())
        reason += ". " + detail;
    return reason;
}

std::string Error::Message() const
{
    return std::string(ActionText(action)) + " \"" + path + "\". " + Reason();
}

Error FileError(FileAction action, std::string path, int errorNumber)
{
    return {action, std::move(path), errorNumber, {}};
}

Error FileError(FileAction action, std::string path, std::string reason)
{
    return {action, std::move(path), 0, std::move(reason)};
}

} // namespace harvix
