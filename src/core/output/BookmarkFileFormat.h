#pragma once

// The items as bookmarks in a bookmark file (the Netscape format every browser imports), which
// is created when it does not exist yet.

#include "core/output/OutputFormat.h"

namespace harvix {

class BookmarkFileFormat final : public OutputFormat
{
public:
    std::string_view Name() const override { return "Bookmarks"; }
    std::string_view MenuText() const override { return "&Bookmarks"; }
    std::string_view MenuObjectName() const override { return "opsBookmarks"; }
    TargetKind Target() const override { return TargetKind::NewOrExistingFile; }
    bool ItemsHaveNames() const override { return true; }
    std::string_view SettingsKey() const override { return "BookmarkFile"; }
    std::string_view FileFilter() const override { return "Bookmark File (*.html)"; }
    std::string_view CliOption() const override { return "bookmarks"; }
    std::string_view CliValueName() const override { return "FILE"; }
    std::string_view CliHelp() const override
    {
        return "add the addresses to the bookmark FILE (HTML,\n"
               "for any browser to import), made when missing;\n"
               "addresses it holds already are not added again";
    }

    // A file that exists (not a folder), or a name in an existing folder.
    bool TargetValid(const std::string& target) const override;
    Expected<void> CheckTarget(const std::string& target) const override;
    using OutputFormat::Save;
    SaveStatus Save(const std::string& target, std::size_t count,
                    const std::function<OutputItem(std::size_t)>& itemAt,
                    const SaveProgress& progress) const override;
    std::string CompletionText(const std::string& target, std::size_t count) const override;
};

} // namespace harvix
