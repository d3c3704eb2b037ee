/*
 * Holds the fixed texts of each output format as constants, with no code that runs. The formats
 * keep references to these objects, and constinit has them ready before any dynamic initialization
 * could use them. The translation context is spelled out in every mark because lupdate reads the
 * source text, and it must equal kFormatWordsContext.
 */
#include "core/output/FormatWords.h"

// The core sees no Qt: the mark only tells lupdate which texts the window translates.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace harvix {

// A translation is looked up by its exact source text, so even the blank at the end of the menu
// text counts. The empty filter goes with a folder target.
constinit const FormatWords kShortcutFileWords{
    .id = QT_TRANSLATE_NOOP("OutputFormat", "ShortCutFile"),
    .option = "shortcuts",
    .valueName = "DIR",
    .help = "write the addresses as Internet shortcut files\n"
            "\"URL 1.url\", \"URL 2.url\", ... into the folder DIR\n"
            "instead of printing them",
    .menuText = QT_TRANSLATE_NOOP("OutputFormat", "&ShortCutFile "),
    .objectName = "opsShortCut",
    .settingsKey = "Path",
    .fileFilter = "",
    .completion = QT_TRANSLATE_NOOP("OutputFormat", "You Get %1 URL\r\r\"%2\""),
};

// Each format has a settings key of its own; a shared one would let one format's last target
// overwrite another's.
constinit const FormatWords kTextFileWords{
    .id = QT_TRANSLATE_NOOP("OutputFormat", "TextFile"),
    .option = "append",
    .valueName = "FILE",
    .help = "append the addresses to the existing text FILE,\n"
            "after one empty line, with CR LF line ends,\n"
            "instead of printing them",
    .menuText = QT_TRANSLATE_NOOP("OutputFormat", "&TextFile"),
    .objectName = "opsText",
    .settingsKey = "File",
    .fileFilter = QT_TRANSLATE_NOOP("OutputFormat", "Text File (*.txt)"),
    .completion = QT_TRANSLATE_NOOP("OutputFormat", "%1 URL Saved to \"%2\""),
};

// FindOutputFormat compares the id character by character, blank included. The mnemonic is L; the
// other entries use S, T and B.
constinit const FormatWords kDesktopLinkWords{
    .id = QT_TRANSLATE_NOOP("OutputFormat", "Desktop Link"),
    .option = "desktop-links",
    .valueName = "DIR",
    .help = "write the addresses as desktop link files\n"
            "\"URL 1.desktop\", ... into the folder DIR, which\n"
            "file managers open in the browser",
    .menuText = QT_TRANSLATE_NOOP("OutputFormat", "Desktop &Link"),
    .objectName = "opsDesktopLink",
    .settingsKey = "LinkPath",
    .fileFilter = "",
    .completion = QT_TRANSLATE_NOOP("OutputFormat", "You Get %1 URL\r\r\"%2\""),
};

// In the completion text, "%1" and "%2" must survive translation, or the number or the name is
// left out.
constinit const FormatWords kBookmarkWords{
    .id = QT_TRANSLATE_NOOP("OutputFormat", "Bookmarks"),
    .option = "bookmarks",
    .valueName = "FILE",
    .help = "add the addresses to the bookmark FILE (HTML,\n"
            "for any browser to import), made when missing;\n"
            "addresses it holds already are not added again",
    .menuText = QT_TRANSLATE_NOOP("OutputFormat", "&Bookmarks"),
    .objectName = "opsBookmarks",
    .settingsKey = "BookmarkFile",
    .fileFilter = QT_TRANSLATE_NOOP("OutputFormat", "Bookmark File (*.html)"),
    .completion = QT_TRANSLATE_NOOP("OutputFormat", "%1 URL Saved to \"%2\""),
};

} // namespace harvix
