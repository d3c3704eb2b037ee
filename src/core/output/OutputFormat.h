#pragma once

// An output format: what File > Save makes of the Save list. Each format is one class that
// implements this interface and is registered in OutputFormats(); the window builds its Output
// Style menu from that list, and harvix-cli its writing options, their --help lines and their
// checks. Nothing outside a format asks which format it is: callers ask what it needs (a folder
// or a file, names or not) and let it save.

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
    virtual ~OutputFormat() = default;

    // The format's id, which the status bar shows, e.g. "ShortCutFile".
    virtual std::string_view Name() const = 0;
    // The Output Style menu entry: its text (with its "&" mnemonic) and the object name it
    // carries, so that a test or a reader finds it.
    virtual std::string_view MenuText() const = 0;
    virtual std::string_view MenuObjectName() const = 0;

    virtual TargetKind Target() const = 0;
    // Whether items carry a name beside their URL (two columns) or are their URL (one column).
    virtual bool ItemsHaveNames() const = 0;
    // The key in the settings file's [Output] section that keeps the last valid target.
    virtual std::string_view SettingsKey() const = 0;
    // The file dialog's filter for a file target, as "Text File (*.txt)"; "" for a folder.
    virtual std::string_view FileFilter() const = 0;

    // harvix-cli's option that writes this format, without its dashes ("shortcuts"), the name
    // of its value in --help ("DIR"), and its --help text, each "\n" starting a line under the
    // first.
    virtual std::string_view CliOption() const = 0;
    virtual std::string_view CliValueName() const = 0;
    virtual std::string_view CliHelp() const = 0;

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
    // What the completion message says after `count` items were saved to `target`.
    virtual std::string CompletionText(const std::string& target, std::size_t count) const = 0;

    // The kind of link File > Create puts on the desktop in this style: an Internet shortcut,
    // unless the style saves links of another kind.
    virtual const LinkFileFormat& DesktopLinkKind() const;
};

// Every format, in menu order; the first is the one in force at start.
const std::vector<const OutputFormat*>& OutputFormats();

// The format called `name` (OutputFormat::Name), or null.
const OutputFormat* FindOutputFormat(std::string_view name);

} // namespace harvix
