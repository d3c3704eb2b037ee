#pragma once

// A failure as a value: what was being done, to which file, and why. The core returns it; each
// program words it at its edge (the window through its translations, harvix-cli as
// "harvix-cli: FILE: reason"), so nothing ever reads a sentence back.

#include <string>

namespace harvix {

// What was being done to the file.
enum class FileAction
{
    Open,
    Read,
    Write,
    Create,
    ReadFolder,
    CreateFolder,
    Merge
};

struct Error
{
    FileAction action = FileAction::Open;
    std::string path;
    int errorNumber = 0; // the errno; 0 when `detail` says why
    // The program's own reason ("Compressed data is damaged"), or with an errno what the user
    // should know besides it.
    std::string detail;

    // Why, in the system's words ("No such file or directory") or the program's own.
    std::string Reason() const;
    // The whole sentence: `Cannot open file "/path/x.log". No such file or directory`.
    std::string Message() const;
};

Error FileError(FileAction action, std::string path, int errorNumber);
Error FileError(FileAction action, std::string path, std::string reason);

// The words that begin the sentence for `action`, e.g. "Cannot open file".
const char* ActionText(FileAction action);

} // namespace harvix
