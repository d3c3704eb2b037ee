#pragma once

// An output format: what File > Save makes of the Save list. Each format is one class that
// implements this interface and is registered in OutputFormats(); the window builds its Output
// Style menu from that list, and harvix-cli its writing options, their --help lines and their
// checks. Nothing outside a format asks which format it is: callers ask what it needs (a folder
// or a file, names or not) and let it save.

#include "core/output/FormatWords.h"
#include "core/output/OutputItem.h"
#include "core/platform/Expected.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace harvix {

class LinkFileFormat;

// What the target field names for a format.
enum class TargetKind
{
    Folder,           // an existing folder that receives one file per item
    ExistingFile,     // an existing file that the items are added to
    NewOrExistingFile // a file that is created when missing
};

class OutputFormat
{
public:
    explicit OutputFormat(const FormatWords& words) : m_words(words) {}
    virtual ~OutputFormat() = default;

    // What the menu, the dialogs, the settings file and harvix-cli call the format.
    const FormatWords& Words() const { return m_words; }
    std::string_view Name() const { return m_words.id; }
    std::string_view MenuText() const { return m_words.menuText; }
    std::string_view MenuObjectName() const { return m_words.objectName; }
    std::string_view SettingsKey() const { return m_words.settingsKey; }
    std::string_view FileFilter() const { return m_words.fileFilter; }
    std::string_view CliOption() const { return m_words.option; }
    std::string_view CliValueName() const { return m_words.valueName; }
    std::string_view CliHelp() const { return m_words.help; }

    virtual TargetKind Target() const = 0;
    // Whether items carry a name beside their URL (two columns) or are their URL (one column).
    virtual bool ItemsHaveNames() const = 0;

    // Whether `target` can take a save now: the Save button is offered only then.
    virtual bool TargetValid(const std::string& target) const = 0;
    // Why `target` cannot take a save: the error of writing to it, with the errno that says why
    // (ENOENT, EISDIR, ENOTDIR). For harvix-cli, which checks before it reads its input.
    virtual Expected<void> CheckTarget(const std::string& target) const = 0;

    // Writes `count` items, fetched one at a time by `itemAt`, to `target`. Nothing the user
    // already has is changed but the chosen file, which only gains the new items.
    virtual SaveStatus Save(const std::string& target, std::size_t count,
                            const std::function<OutputItem(std::size_t)>& itemAt,
                            const SaveProgress& progress) const = 0;
    SaveStatus Save(const std::string& target, std::size_t count,
                    const std::function<OutputItem(std::size_t)>& itemAt) const
    {
        return Save(target, count, itemAt, {});
    }
    // Completes a save to `target` that an interruption cut short, if the format keeps a journal
    // for it; `notice` says what was done ("" when nothing was).
    virtual Expected<void> CompleteInterruptedSave(const std::string& target,
                                                   std::string& notice) const
    {
        (void)target;
        notice.clear();
        return {};
    }
    // What the completion message says after `count` items were saved to `target`: the words'
    // completion with the number and CompletionSubject(target) in it.
    std::string CompletionText(const std::string& target, std::size_t count) const;
    // What of the target the completion message names: the folder, or the file's name.
    virtual std::string CompletionSubject(const std::string& target) const = 0;

    // The kind of link File > Create puts on the desktop in this style: an Internet shortcut,
    // unless the style saves links of another kind.
    virtual const LinkFileFormat& DesktopLinkKind() const;

private:
    const FormatWords& m_words;
};

// Every format, in menu order; the first is the one in force at start.
const std::vector<const OutputFormat*>& OutputFormats();

// The format called `name` (OutputFormat::Name), or null.
const OutputFormat* FindOutputFormat(std::string_view name);

} // namespace harvix
