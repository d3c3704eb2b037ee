#pragma once

// Internet shortcut files: "[InternetShortcut]", CR LF, "URL=" and the address, CR LF.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace harvix {

// The whole content of a shortcut file for `url`.
std::string ShortcutFileBytes(std::string_view url);

// folder + "/" + caption + ".url" ("/" not doubled when `folder` already ends with one). A
// caption that holds "/" or a NUL byte could name a file outside the folder, or another file
// than shown, so it is refused: the result is "" and *error (when given) says why. Any other
// caption names an entry directly inside the folder, since the ".url" ending rules out "." and
// "..". An empty folder is taken as the root.
std::string ShortcutPath(const std::string& folder, std::string_view caption, std::string* error);

// Creates or replaces the shortcut file at `path` in one step. "" on success, else the message,
// e.g. `Cannot create file "/f/x.url". File name too long`.
std::string WriteShortcutFile(const std::string& path, std::string_view url);

struct ShortcutItem
{
    std::string caption;
    std::string url;
};

// One item as seen by SaveShortcuts; the views must stay valid for the call.
struct ShortcutItemView
{
    std::string_view caption;
    std::string_view url;
};

struct SaveShortcutsResult
{
    std::size_t written = 0; // files written, in order, before `error` stopped the run
    std::string error;       // "" when all were written

    bool Ok() const { return error.empty(); }
};

// Writes one shortcut file per item into `folder`, in order; a later item with the same caption
// replaces the earlier file. The first failure stops the run: the files written before it stay,
// the rest are not written. Items are fetched one at a time so that a long list is not copied.
SaveShortcutsResult SaveShortcuts(const std::string& folder, std::size_t count,
                                  const std::function<ShortcutItemView(std::size_t)>& itemAt);
SaveShortcutsResult SaveShortcuts(const std::string& folder,
                                  const std::vector<ShortcutItem>& items);

} // namespace harvix
