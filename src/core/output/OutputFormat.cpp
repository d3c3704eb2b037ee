/*
 * Keeps the one list of formats, looks them up by id and fills in their completion message. The
 * parts that differ between formats are reached through virtual calls.
 */
#include "core/output/OutputFormat.h"

#include "core/output/BookmarkFileFormat.h"
#include "core/output/DesktopLinkFormat.h"
#include "core/output/ShortcutFileFormat.h"
#include "core/output/ShortcutWriter.h"
#include "core/output/TextFileFormat.h"

namespace harvix {

std::string OutputFormat::CompletionText(const std::string& target, std::size_t count) const
{
    // Each of "%1" and "%2" stands once in the words, the number before the name.
    std::string text(m_words.completion);
    const std::string number = std::to_string(count);
    if (const std::size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, number);
    // The name goes in last, so a folder called "%1" is shown as it is. With 3 and "/tmp/out", "%1
    // URL Saved to \"%2\"" gives 3 URL Saved to "/tmp/out".
    if (const std::size_t at = text.find("%2"); at != std::string::npos)
        text.replace(at, 2, CompletionSubject(target));
    return text;
}

const std::vector<const OutputFormat*>& OutputFormats()
{
    // A new format is one class and one line here.
    static const ShortcutFileFormat shortcutFile;
    static const TextFileFormat textFile;
    static const DesktopLinkFormat desktopLink;
    static const BookmarkFileFormat bookmarks;
    // Built on the first call, after the formats it points to, and so destroyed before them.
    static const std::vector<const OutputFormat*> formats{&shortcutFile, &textFile, &desktopLink,
                                                          &bookmarks};
    return formats;
}

const LinkFileFormat& OutputFormat::DesktopLinkKind() const
{
    return InternetShortcutFormat();
}

// The match is exact and case-sensitive, against the untranslated id.
const OutputFormat* FindOutputFormat(std::string_view name)
{
    for (const OutputFormat* format : OutputFormats()) {
        if (format->Name() == name)
            return format;
    }
    return nullptr;
}

} // namespace harvix
