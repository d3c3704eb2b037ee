#pragma once

// New bookmarks merged into the bytes of a bookmark file, read the way a browser's HTML parser
// reads it: comments, quoted attribute values and the text of script, style, textarea and title
// elements hide what looks like markup inside them. The old bytes stay as they are; the new
// entries go in at one place, just before the end of the top-level list.

#include "core/output/OutputItem.h"
#include "core/platform/Expected.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace harvix {

struct BookmarkMerge
{
    std::string bytes;     // the whole new file
    std::size_t added = 0; // items new in it
    bool changed = false;  // `bytes` differ from the old file
};

// Merges `count` items into `old` (nothing or blanks: a new file). The items must already be
// valid bookmarks (UTF-8 without control characters); an address the file holds already is not
// added again. Unexpected: why the file cannot take them, with nothing changed - it is not a
// bookmark file, it is UTF-16, or where its list ends cannot be told for certain.
Expected<BookmarkMerge, std::string>
MergeBookmarks(std::string_view old, std::size_t count,
               const std::function<OutputItem(std::size_t)>& itemAt);

// `text` for HTML text and attribute values: & < > " ' as character references.
std::string EscapeHtml(std::string_view text);

} // namespace harvix
