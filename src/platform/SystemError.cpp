/*
 * Joins the action, the quoted path and strerror's reason into one message.
 */
#include "platform/SystemError.h"

#include <cstring>

namespace harvix {

std::string FileErrorMessage(const std::string& what, const std::string& path, int errorNumber)
{
    return what + " \"" + path + "\". " + std::strerror(errorNumber);
}

} // namespace harvix
