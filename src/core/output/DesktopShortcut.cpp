/*
 * Saves one link into a folder that may not exist yet. MakeFolders runs first, because
 * SaveLinkFiles opens the folder but does not make it; the item then goes through the same writer
 * as a full save, with a count of 1, and its SaveStatus is turned into a path or an error.
 */
#include "core/output/DesktopShortcut.h"

#include "core/output/ShortcutWriter.h"
#include "core/platform/Error.h"

#include <cerrno>
#include <sys/stat.h>

namespace harvix {
namespace {

// Makes `folder` and any folder above it that is missing; 0 or the errno of the first failure.
int MakeFolders(const std::string& folder)
{
    struct stat st
    {
    };
    // The || binds tighter than the ?:, so `st` is read only after a stat that filled it.
    if (folder.empty() || ::stat(folder.c_str(), &st) == 0)
        return folder.empty() || S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    std::string path;
    std::size_t from = 0;
    while (from <= folder.size()) {
        std::size_t slash = folder.find('/', from);
        // "/home/u/Desktop" is tried as "/home", "/home/u" and then whole; the empty part before
        // the first slash is skipped.
        if (slash == std::string::npos)
            slash = folder.size();
        path = folder.substr(0, slash);
        from = slash + 1;
        if (path.empty())
            continue;
        // EEXIST is no failure, as the upper folders are usually there. Folders made before a
        // failure stay.
        if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
            return errno;
    }
    // EEXIST may also have meant a plain file, so the end result is checked once more.
    if (::stat(folder.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

} // namespace

Expected<std::string> CreateDesktopShortcut(const std::string& desktopFolder,
                                            const std::string& name, const std::string& url)
{
    return CreateDesktopShortcut(desktopFolder, name, url, InternetShortcutFormat());
}

Expected<std::string> CreateDesktopShortcut(const std::string& desktopFolder,
                                            const std::string& name, const std::string& url,
                                            const LinkFileFormat& format)
{
    if (name.empty() || url.empty())
        return std::string();
    // A desktop folder the user never had is made, as the desktop itself would on first use.
    if (const int error = MakeFolders(desktopFolder); error != 0)
        return Unexpected{FileError(FileAction::CreateFolder, desktopFolder, error)};
    const SaveStatus status = SaveLinkFiles(desktopFolder, format, 1, [&](std::size_t) {
        return OutputItem{name, url};
    });
    if (status.state == SaveStatus::State::Failed)
        return Unexpected{status.error};
    // Also the answer when a file of that name already held the same bytes and nothing was
    // written.
    if (status.renamed == 0)
        return std::string();
    return desktopFolder.empty() || desktopFolder.back() == '/'
               ? desktopFolder + status.renamedAs
               : desktopFolder + "/" + status.renamedAs;
}

} // namespace harvix
