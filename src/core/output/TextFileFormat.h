/*
 * Describes the append-to-text-file output to code that works through the OutputFormat interface.
 * The short overrides return fixed names, menu texts and command-line words, while the target
 * checks, the save and its recovery are defined out of line. The class adds no data members, so
 * each call depends only on its arguments.
 */
#pragma once

// The URLs appended to an existing text file, after one empty line, one per line.

#include "core/output/OutputFormat.h"

namespace harvix {

class TextFileFormat final : public OutputFormat
{
public:
    std::string_view Name() const override { return "TextFile"; }
    std::string_view MenuText() const override { return "&TextFile"; }
    std::string_view MenuObjectName() const override { return "opsText"; }
    TargetKind Target() const override { return TargetKind::ExistingFile; }
    // Matches Save, which takes only the URL from each item.
    bool ItemsHaveNames() const override { return false; }
    std::string_view SettingsKey() const override { return "File"; }
    std::string_view FileFilter() const override { return "Text File (*.txt)"; }
    std::string_view CliOption() const override { return "append"; }
    std::string_view CliValueName() const override { return "FILE"; }
    std::string_view CliHelp() const override
    {
        // The line breaks are part of the help text and split it into three lines.
        return "append the addresses to the existing text FILE,\n"
               "after one empty line, with CR LF line ends,\n"
               "instead of printing them";
    }

    bool TargetValid(const std::string& target) const override;
    Expected<void> CheckTarget(const std::string& target) const override;
    using OutputFormat::Save;
    // The progress argument is ignored, so a caller gets no reports while the append runs.
    SaveStatus Save(const std::string& target, std::size_t count,
                    const std::function<OutputItem(std::size_t)>& itemAt,
                    const SaveProgress& progress) const override;
    // Separate from Save so that an interrupted change can be completed without appending anything
    // new.
    Expected<void> CompleteInterruptedSave(const std::string& target,
                                           std::string& notice) const override;
    std::string CompletionText(const std::string& target, std::size_t count) const override;
};

} // namespace harvix
