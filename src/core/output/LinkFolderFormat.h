#pragma once

// The formats that save one link file per item into a folder: they differ only in the file
// they write for an item, so each names its names and its LinkFileFormat.

#include "core/output/OutputFormat.h"
#include "core/output/ShortcutWriter.h"

namespace harvix {

class LinkFolderFormat : public OutputFormat
{
public:
    using OutputFormat::OutputFormat;
    TargetKind Target() const override { return TargetKind::Folder; }
    bool ItemsHaveNames() const override { return true; }

    bool TargetValid(const std::string& target) const override;
    Expected<void> CheckTarget(const std::string& target) const override;
    // A target that is no existing folder is Skipped: nothing is written or reported.
    using OutputFormat::Save;
    SaveStatus Save(const std::string& target, std::size_t count,
                    const std::function<OutputItem(std::size_t)>& itemAt,
                    const SaveProgress& progress) const override;
    std::string CompletionSubject(const std::string& target) const override;
    const LinkFileFormat& DesktopLinkKind() const override { return FileFormat(); }

protected:
    // The bytes and file name of one item.
    virtual const LinkFileFormat& FileFormat() const = 0;
};

} // namespace harvix
