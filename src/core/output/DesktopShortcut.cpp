#include "core/output/DesktopShortcut.h"

#include "core/output/ShortcutWriter.h"

namespace harvix {

std::string CreateDesktopShortcut(const std::string& desktopFolder, const std::string& name,
                                  const std::string& url)
{
    if (name.empty() || url.empty())
        return {};
    std::string error;
    const std::string path = ShortcutPath(desktopFolder, name, &error);
    if (path.empty())
        return error;
    return WriteShortcutFile(path, url);
}

} // namespace harvix
