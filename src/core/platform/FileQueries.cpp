/*
 * Answers simple questions about paths: the first two functions ask the file system and count a
 * failed look-up as false, the last two only cut the string.
 */
#include "core/platform/FileQueries.h"

#include <filesystem>
#include <system_error>

namespace harvix {

bool IsExistingFolder(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool IsExistingFile(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::string FolderPart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // "logs/a.log" gives "logs/" here and "a.log" from FileNamePart, so the two parts joined are
    // the path again.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNamePart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace harvix
