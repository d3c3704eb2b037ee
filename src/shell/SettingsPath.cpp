#include "shell/SettingsPath.h"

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

std::string ChooseSettingsPath(const std::string& exeFolder, const std::string& userConfigFolder)
{
    if (IsWritableFolder(exeFolder) || userConfigFolder.empty())
        return InFolder(exeFolder, "HX.ini");
    // A folder that cannot be made shows up later as a failed write naming the file.
    std::error_code ec;
    std::filesystem::create_directories(userConfigFolder, ec);
    return InFolder(userConfigFolder, "HX.ini");
}

} // namespace harvix
