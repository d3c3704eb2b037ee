#pragma once

// Bookmark files in the Netscape bookmark file format, which every browser imports: a new file
// is created; an existing one keeps everything it holds and gains the new bookmarks at the end
// of its top-level list, each address only once.

#include "core/output/ShortcutWriter.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace harvix {

struct SaveBookmarksResult
{
    std::size_t saved = 0; // items the file holds now: added, or there already
    std::size_t added = 0; // of them, new in the file
    std::string error;     // "" when the file was written (or needed no change)

    bool Ok() const { return error.empty(); }
};

// Adds `count` items (name = title, url = address) to the bookmark file `path`. Refused with
// the message and the file unchanged: a folder, a device or an unreadable file under that name,
// a file that is not a bookmark file, a read-only file, a name that is not valid UTF-8 and a
// name or address with control characters. The file is replaced atomically, keeping its owner
// and mode (a symbolic link is followed), so a failure never loses it.
SaveBookmarksResult SaveBookmarks(const std::string& path, std::size_t count,
                                  const std::function<OutputItem(std::size_t)>& itemAt);

// `text` for HTML text and attribute values: & < > " ' as character references.
std::string EscapeHtml(std::string_view text);

} // namespace harvix
