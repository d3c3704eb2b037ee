#pragma once

// The items as bookmarks in a bookmark file (the Netscape format every browser imports), which
// is created when it does not exist yet.

#include "core/output/OutputFormat.h"

namespace harvix {

class BookmarkFileFormat final : public OutputFormat
{
public:
    BookmarkFileFormat() : OutputFormat(kBookmarkWords) {}
    TargetKind Target() const override { return TargetKind::NewOrExistingFile; }
    bool ItemsHaveNames() const override { return true; }

    // A file that exists (not a folder), or a name in an existing folder.
    bool TargetValid(const std::string& target) const override;
    Expected<void> CheckTarget(const std::string& target) const override;
    using OutputFormat::Save;
    SaveStatus Save(const std::string& target, std::size_t count,
                    const std::function<OutputItem(std::size_t)>& itemAt,
                    const SaveProgress& progress) const override;
    Expected<void> CompleteInterruptedSave(const std::string& target,
                                           std::string& notice) const override;
    std::string CompletionSubject(const std::string& target) const override;
};

} // namespace harvix
