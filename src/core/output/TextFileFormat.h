/*
 * Adapts the journalled text appender to the OutputFormat interface, handing over only each item's
 * URL and keeping no state of its own between calls.
 */
#pragma once

// The URLs appended to an existing text file, after one empty line, one per line.

#include "core/output/OutputFormat.h"

namespace harvix {

class TextFileFormat final : public OutputFormat
{
public:
    TextFileFormat() : OutputFormat(kTextFileWords) {}
    TargetKind Target() const override { return TargetKind::ExistingFile; }
    bool ItemsHaveNames() const override { return false; }

    bool TargetValid(const std::string& target) const override;
    // Fails with EISDIR when the target is a folder, otherwise with ENOENT.
    Expected<void> CheckTarget(const std::string& target) const override;
    using OutputFormat::Save;
    // Sets saved to count only once the whole append has succeeded; running out of memory becomes
    // a Failed status with ENOMEM.
    SaveStatus Save(const std::string& target, std::size_t count,
                    const std::function<OutputItem(std::size_t)>& itemAt,
                    const SaveProgress& progress) const override;
    Expected<void> CompleteInterruptedSave(const std::string& target,
                                           std::string& notice) const override;
    std::string CompletionSubject(const std::string& target) const override;
};

} // namespace harvix
