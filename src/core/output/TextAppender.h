#pragma once

// Appends URLs to an existing text file: its lines are read by the reading rule and written back
// each followed by CR LF, then one empty line, then one line per URL.
//
// The target stays the same file (same inode: hard links, owner, group, mode and what other
// programs write to it are kept). When its lines already end with CR LF and it holds no NUL,
// only the new bytes are appended. Otherwise its new text is first written whole to a file of
// its own, then copied into the target in place, with termination signals held back meanwhile;
// a failure before that copy leaves the target as it was, and one during it says where the
// whole new text is.

#include "core/platform/Expected.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace harvix {

// How much of the target is read at a time; the target is never held in memory whole.
inline constexpr std::size_t kTextAppendChunkSize = std::size_t(1) << 20;

// Appends `count` URLs (from `urlAt`) to the existing file `path`. A failure reads, e.g., `Cannot
// open file "/x.txt". No such file or directory`. A file the user may not write, or whose mode lets
// no one write it (even when running as root), is refused as `Cannot open file "/x.txt". Permission
// denied`. A symbolic link is followed. `chunkSize` only changes how the target is read.
Expected<void> AppendUrlsToTextFile(const std::string& path, std::size_t count,
                                    const std::function<std::string_view(std::size_t)>& urlAt,
                                    std::size_t chunkSize = kTextAppendChunkSize);
Expected<void> AppendUrlsToTextFile(const std::string& path,
                                    const std::vector<std::string_view>& urls,
                                    std::size_t chunkSize = kTextAppendChunkSize);

} // namespace harvix
