#pragma once

// An extraction into the Found list: the addresses already listed come first, those of the file
// follow, each once, and the list is renumbered from 1.

#include "core/extract/UrlScanner.h"
#include "core/platform/Error.h"

#include <string>
#include <vector>

class QWidget;

namespace harvix {

class UrlLists;

struct ExtractOutcome
{
    enum class Status
    {
        Read,     // the file was read (the list may be unchanged: it held no new address); of a
                  // folder, `errors` may name files below it that could not be read
        Failed,   // `errors` says which file and why; the list is as it was
        Cancelled // the user cancelled the progress box; the list is as it was
    };
    Status status = Status::Read;
    std::vector<Error> errors;
};

// Reads `path` into the Found list of `lists`, with a progress box over `progressParent` when
// it takes long, by `rules` (https, full addresses, cleaned). Setting *cancel (when given)
// while it reads stops it as the box's Cancel does.
ExtractOutcome ExtractInto(UrlLists& lists, QWidget* progressParent, const std::string& path,
                           const UrlRules& rules = {}, const bool* cancel = nullptr);

// Reads every regular file below `folder` into the Found list, one after another in byte order
// of their paths, as ExtractInto reads each (symbolic links below are not followed). A file or
// folder below that cannot be read is one of `errors`, and the rest are read.
// Cancelling stops the folder; the files read before stay listed.
ExtractOutcome ExtractFolderInto(UrlLists& lists, QWidget* progressParent,
                                 const std::string& folder, const UrlRules& rules = {},
                                 const bool* cancel = nullptr);

} // namespace harvix
