#pragma once

// Appends URLs to an existing text file: its lines are read by the reading rule and written back
// each followed by CR LF, then one empty line, then one line per URL.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace harvix {

// How much of the target is read at a time; the target is never held in memory whole.
inline constexpr std::size_t kTextAppendChunkSize = std::size_t(1) << 20;

// Rewrites the existing file `path` with `count` URLs (from `urlAt`) appended. "" on success,
// else the message, e.g. `Cannot open file "/x.txt". No such file or directory`. The file must
// exist; on any failure it is left exactly as it was. A symbolic link is followed and stays a
// link; the file keeps its permissions. `chunkSize` only changes how the target is read.
std::string AppendUrlsToTextFile(const std::string& path, std::size_t count,
                                 const std::function<std::string_view(std::size_t)>& urlAt,
                                 std::size_t chunkSize = kTextAppendChunkSize);
std::string AppendUrlsToTextFile(const std::string& path, const std::vector<std::string_view>& urls,
                                 std::size_t chunkSize = kTextAppendChunkSize);

} // namespace harvix
