/*
 * Keeps the one list of formats and looks entries up in it by name. The formats are built on the
 * first call to OutputFormats and live until the program ends, so the pointers handed out may be
 * kept.
 */
#include "core/output/OutputFormat.h"

#include "core/output/BookmarkFileFormat.h"
#include "core/output/DesktopLinkFormat.h"
#include "core/output/ShortcutFileFormat.h"
#include "core/output/ShortcutWriter.h"
#include "core/output/TextFileFormat.h"

namespace harvix {

const std::vector<const OutputFormat*>& OutputFormats()
{
    // A new format is one class and one line here.
    static const ShortcutFileFormat shortcutFile;
    static const TextFileFormat textFile;
    static const DesktopLinkFormat desktopLink;
    static const BookmarkFileFormat bookmarks;
    // The order here is the order callers see. The vector points at the statics above, so they
    // must be declared before it.
    static const std::vector<const OutputFormat*> formats{&shortcutFile, &textFile, &desktopLink,
                                                          &bookmarks};
    return formats;
}

const LinkFileFormat& OutputFormat::DesktopLinkKind() const
{
    return InternetShortcutFormat();
}

const OutputFormat* FindOutputFormat(std::string_view name)
{
    for (const OutputFormat* format : OutputFormats()) {
        if (format->Name() == name)
            return format;
    }
    return nullptr;
}

} // namespace harvix
