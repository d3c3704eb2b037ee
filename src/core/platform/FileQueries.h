#pragma once

#include <string>

namespace harvix {

// True when `path` names an existing folder (symbolic links followed); false for "".
bool IsExistingFolder(const std::string& path);

// True when `path` names an existing entry that is not a folder; false for "".
bool IsExistingFile(const std::string& path);

// Everything up to and including the last "/", or "" when there is none.
std::string FolderPart(const std::string& path);

// Everything after the last "/".
std::string FileNamePart(const std::string& path);

} // namespace harvix
