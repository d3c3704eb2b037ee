/*
 * Picks the path of the settings file by probing folders on disk, the executable's first and the
 * user's as the fallback. The directory checks take an error_code, so a missing or unreadable
 * folder counts as false instead of throwing.
 */
#include "core/settings/SettingsPath.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace harvix {
namespace {

std::string InFolder(const std::string& folder, const char* name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool IsWritableFolder(const std::string& folder)
{
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(folder, ec) &&
           ::access(folder.c_str(), W_OK) == 0;
}

} // namespace

bool IsInstalledProgramFolder(const std::string& exeFolder)
{
    std::string folder = exeFolder;
    // Trailing slashes go first, or the last component would come out empty. For "/usr/bin/" the
    // name compared is "bin", the prefix kept is "/usr/" and the folder looked for is
    // "/usr/share/harvix".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos || folder.substr(slash + 1) != "bin")
        return false;
    std::error_code ec;
    return std::filesystem::is_directory(folder.substr(0, slash + 1) + "share/harvix", ec);
}

std::string ChooseSettingsPath(const std::string& exeFolder, const std::string& userConfigFolder)
{
    if ((IsWritableFolder(exeFolder) && !IsInstalledProgramFolder(exeFolder)) ||
        userConfigFolder.empty())
        return InFolder(exeFolder, "HX.ini");
    // A folder that cannot be made shows up later as a failed write naming the file.
    std::error_code ec;
    std::filesystem::create_directories(userConfigFolder, ec);
    return InFolder(userConfigFolder, "HX.ini");
}

} // namespace harvix
