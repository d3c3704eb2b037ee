#include "core/platform/SystemError.h"

#include <cstring>

namespace harvix {

std::string FileErrorMessage(const std::string& what, const std::string& path, int errorNumber)
{
    return FileErrorMessage(what, path, std::string(std::strerror(errorNumber)));
}

std::string FileErrorMessage(const std::string& what, const std::string& path,
                             const std::string& reason)
{
    return what + " \"" + path + "\". " + reason;
}

bool SplitFileErrorMessage(std::string_view message, std::string& path, std::string& reason)
{
    // The description before the name has no quote; the name itself may hold anything, so it
    // ends at the last quote that is followed by ". ", which no reason contains.
    const std::size_t open = message.find('"');
    const std::size_t close = message.rfind("\". ");
    if (open == std::string_view::npos || open == 0 || message[open - 1] != ' ' ||
        close == std::string_view::npos || close <= open)
        return false;
    path = message.substr(open + 1, close - open - 1);
    reason = message.substr(close + 3);
    return true;
}

} // namespace harvix
