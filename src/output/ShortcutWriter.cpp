#include "output/ShortcutWriter.h"

#include "platform/AtomicFile.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <sys/stat.h>

namespace harvix {

std::string ShortcutFileBytes(std::string_view url)
{
    std::string bytes = "[InternetShortcut]\r\nURL=";
    bytes.append(url);
    bytes.append("\r\n");
    return bytes;
}

std::string ShortcutPath(const std::string& folder, std::string_view caption, std::string* error)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    path.append(caption);
    path.append(".url");
    if (caption.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        if (error)
            *error = "Cannot create file \"" + path + "\". Invalid file name";
        return {};
    }
    if (error)
        error->clear();
    return path;
}

std::string WriteShortcutFile(const std::string& path, std::string_view url)
{
    // The replacement is written beside the target and renamed over it, so a name the file
    // system cannot hold would only show up at the rename; ask for the name first to report it
    // as the file that cannot be created.
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0 && errno != ENOENT)
        return FileErrorMessage("Cannot create file", path, errno);
    return WriteFileAtomically(path, ShortcutFileBytes(url));
}

SaveShortcutsResult SaveShortcuts(const std::string& folder, std::size_t count,
                                  const std::function<ShortcutItemView(std::size_t)>& itemAt)
{
    SaveShortcutsResult result;
    for (std::size_t i = 0; i < count; ++i) {
        const ShortcutItemView item = itemAt(i);
        const std::string path = ShortcutPath(folder, item.caption, &result.error);
        if (path.empty())
            return result;
        result.error = WriteShortcutFile(path, item.url);
        if (!result.error.empty())
            return result;
        ++result.written;
    }
    return result;
}

SaveShortcutsResult SaveShortcuts(const std::string& folder, const std::vector<ShortcutItem>& items)
{
    return SaveShortcuts(folder, items.size(), [&items](std::size_t i) {
        return ShortcutItemView{items[i].caption, items[i].url};
    });
}

} // namespace harvix
