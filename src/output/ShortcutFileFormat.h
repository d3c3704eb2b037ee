#pragma once

// One Internet shortcut file per item ("<name>.url") in a folder.

#include "output/OutputFormat.h"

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
    OutputResult Save(const std::string& target, std::size_t count,
                      const std::function<OutputItem(std::size_t)>& itemAt) const override;
    std::string CompletionText(const std::string& target, std::size_t count) const override;
};

} // namespace harvix
