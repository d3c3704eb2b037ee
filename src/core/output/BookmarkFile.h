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

// Adds `count` items (name = title, url = address) to the bookmark file `path`; `saved` counts
// those the file holds now, `added` those new in it. Failed, with the file unchanged: a folder, a
// device or an unreadable file under that name, a file that is not a bookmark file, a UTF-16
// file, a file whose list end a browser could read otherwise (see MergeBookmarks), a read-only
// file, a name that is not valid UTF-8 and a name or address with control characters. A new file
// is written whole and then named; an existing one stays the same file (links, owner and mode
// kept, a symbolic link followed) and changes in place under a journal, as a text file gains its
// lines (see RewriteFileInPlace), so that neither a failure nor an interruption loses it, nor
// what other programs append to it meanwhile.
SaveStatus SaveBookmarks(const std::string& path, std::size_t count,
                         const std::function<OutputItem(std::size_t)>& itemAt);

} // namespace harvix
