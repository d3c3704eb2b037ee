#pragma once

// Link files, one per item, into a folder: Internet shortcut files ("[InternetShortcut]", CR LF,
// "URL=" and the address, CR LF) and any other format of that kind.
//
// What the folder already holds is never changed: a file is only ever created, complete or not
// at all, under a name that was free, and never through a symbolic link. A name that is taken
// by a file with exactly the bytes to be written counts as saved; any other taken name (another
// address, a folder, a link) moves the item to the first free "<caption> (2)", " (3)" ... name.

#include "core/output/OutputItem.h"
#include "core/platform/Expected.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace harvix {

// How one item becomes one file.
class LinkFileFormat
{
public:
    virtual ~LinkFileFormat() = default;

    // The file name ending, e.g. ".url".
    virtual std::string_view Extension() const = 0;

    // The whole content of the item's file into `bytes`; false when the item cannot be written
    // in this format, with `reason` saying why (it follows the file name in the message).
    virtual bool FileBytes(std::string_view caption, std::string_view url, std::string& bytes,
                           std::string& reason) const = 0;
};

// The Internet shortcut format. An address holding a CR, an LF or a NUL would add lines of its
// own to the file, so it is refused as an invalid one.
const LinkFileFormat& InternetShortcutFormat();

// The whole content of a shortcut file for `url`.
std::string ShortcutFileBytes(std::string_view url);

// folder + "/" + caption + ".url" ("/" not doubled when `folder` already ends with one). A
// caption that holds "/" or a NUL byte could name a file outside the folder, or another file
// than shown, so it is refused with the error of creating that path ("Invalid file name"). Any
// other caption names an entry directly inside the folder, since the ".url" ending rules out
// "." and "..". An empty folder is taken as the root.
Expected<std::string> ShortcutPath(const std::string& folder, std::string_view caption);

// Saves one shortcut for `url` under the name that `path` ends with, in the folder that `path`
// names before it, by the rules above; `path` must end with ".url". The error names the file and
// the reason, e.g. creating "/f/x.url": File name too long.
Expected<void> WriteShortcutFile(const std::string& path, std::string_view url);

// Writes one file per item into `folder`, in order. The first failure stops the run: the files
// saved before it stay, the rest are not written. The files reach the disk together, once at
// the end, not one by one. Items are fetched one at a time so that a long list is not copied.
SaveStatus SaveLinkFiles(const std::string& folder, const LinkFileFormat& format, std::size_t count,
                         const std::function<OutputItem(std::size_t)>& itemAt,
                         const SaveProgress& progress = {});

SaveStatus SaveShortcuts(const std::string& folder, std::size_t count,
                         const std::function<OutputItem(std::size_t)>& itemAt,
                         const SaveProgress& progress = {});
SaveStatus SaveShortcuts(const std::string& folder, const std::vector<OutputItem>& items);

} // namespace harvix
