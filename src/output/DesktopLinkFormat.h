#pragma once

// One desktop link file per item ("<name>.desktop", the Desktop Entry type Link) in a folder:
// what a Linux file manager opens in the browser.

#include "output/OutputFormat.h"

namespace harvix {

class DesktopLinkFormat final : public OutputFormat
{
public:
    std::string_view Name() const override { return "Desktop Link"; }
    std::string_view MenuText() const override { return "Desktop &Link"; }
    std::string_view MenuObjectName() const override { return "opsDesktopLink"; }
    TargetKind Target() const override { return TargetKind::Folder; }
    bool ItemsHaveNames() const override { return true; }
    std::string_view SettingsKey() const override { return "LinkPath"; }
    std::string_view FileFilter() const override { return ""; }

    bool TargetValid(const std::string& target) const override;
    std::string TargetProblem(const std::string& target) const override;
    using OutputFormat::Save;
    // A target that is no existing folder is Skipped, as for shortcut files.
    OutputResult Save(const std::string& target, std::size_t count,
                      const std::function<OutputItem(std::size_t)>& itemAt,
                      const OutputProgress& progress) const override;
    std::string CompletionText(const std::string& target, std::size_t count) const override;
};

} // namespace harvix
