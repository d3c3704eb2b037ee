#pragma once

// One Internet shortcut file per item ("<name>.url") in a folder.

#include "output/OutputFormat.h"
#include "output/ShortcutWriter.h"

namespace harvix {

class ShortcutFileFormat final : public OutputFormat
{
public:
    std::string_view Name() const override { return "ShortCutFile"; }
    std::string_view MenuText() const override { return "&ShortCutFile "; }
    std::string_view MenuObjectName() const override { return "opsShortCut"; }
    TargetKind Target() const override { return TargetKind::Folder; }
    bool ItemsHaveNames() const override { return true; }
    std::string_view SettingsKey() const override { return "Path"; }
    std::string_view FileFilter() const override { return ""; }

    bool TargetValid(const std::string& target) const override;
    std::string TargetProblem(const std::string& target) const override;
    // A target that is no existing folder is Skipped: nothing is written or reported.
    using OutputFormat::Save;
    OutputResult Save(const std::string& target, std::size_t count,
                      const std::function<OutputItem(std::size_t)>& itemAt,
                      const OutputProgress& progress) const override;
    std::string CompletionText(const std::string& target, std::size_t count) const override;
};

// A save of one file per item in `format` into `folder`, as an output format reports it.
OutputResult SaveLinkFilesAsOutput(const std::string& folder, const LinkFileFormat& format,
                                   std::size_t count,
                                   const std::function<OutputItem(std::size_t)>& itemAt,
                                   const OutputProgress& progress);

} // namespace harvix
