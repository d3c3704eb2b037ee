#pragma once

// The regular files below a folder, for reading a folder of logs as if each file were named.

#include "core/platform/Error.h"

#include <string>
#include <vector>

namespace harvix {

struct FolderListing
{
    std::vector<std::string> files;   // in byte order of their paths
    std::vector<std::string> folders; // every folder listed, the top one first
    std::vector<Error> errors;        // a folder below that could not be read: its name, why
};

// Every regular file below `folder`, at any depth, as `folder` + "/" + the path below it,
// sorted by bytes (so "a.log" comes before "a/b.log", as '.' is below '/'). Symbolic links
// below are not followed, whatever they point to, nor are other special files listed;
// `folder` itself may be a link. A folder that cannot be read is an error and skipped.
FolderListing ListFilesBelow(const std::string& folder);

// True when `path` names a folder (following a link).
bool IsFolder(const std::string& path);

} // namespace harvix
