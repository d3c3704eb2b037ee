#pragma once

// Appends URLs to an existing text file: its lines are read by the reading rule and written back
// each followed by CR LF, then one empty line, then one line per URL.
//
// The target stays the same file (same inode: hard links, owner, group, mode and what other
// programs write to it are kept), and it is changed only under a redo journal: a file
// ".NAME.harvix-journal" beside it (in the temporary folder when its folder cannot take one)
// that holds the whole change, made lasting before the target is touched. Whatever cuts a save
// short (a signal, SIGKILL, a power cut), the next save to that file first completes it.
//
// When its lines already end with CR LF and it holds no NUL, the new lines are appended as one
// block with one write, so that lines another program appends meanwhile land before or after
// it. Otherwise the whole new text is put in the journal, a pad as long as the growth is
// appended with one write (where it lands shows what other programs wrote before it, and what
// they write later lands after it), and then the new text and their lines are copied over the
// old text and the pad. No line another program appends is lost either way.

#include "core/platform/Error.h"
#include "core/platform/Expected.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harvix {

// How much of the target is read at a time; the target is never held in memory whole.
inline constexpr std::size_t kTextAppendChunkSize = std::size_t(1) << 20;

// Appends `count` URLs (from `urlAt`) to the existing file `path`. A failure reads, e.g., `Cannot
// open file "/x.txt". No such file or directory`. A file the user may not write, or whose mode lets
// no one write it (even when running as root), is refused as `Cannot open file "/x.txt". Permission
// denied`. A symbolic link is followed. `chunkSize` only changes how the target is read. `notice`,
// when given, gets `An interrupted save to "/x.txt" was completed` when an earlier save's journal
// was found and completed first, else "".
Expected<void> AppendUrlsToTextFile(const std::string& path, std::size_t count,
                                    const std::function<std::string_view(std::size_t)>& urlAt,
                                    std::size_t chunkSize = kTextAppendChunkSize,
                                    std::string* notice = nullptr);
Expected<void> AppendUrlsToTextFile(const std::string& path,
                                    const std::vector<std::string_view>& urls,
                                    std::size_t chunkSize = kTextAppendChunkSize,
                                    std::string* notice = nullptr);

// Rewrites the existing file `path` in place (the same file, under the same journal, turn and
// checks as an append): `rewrite` gets its whole text and puts the new text in its second
// argument, which must be no shorter, or says why it cannot. No
// change: nothing is written. Bytes other programs append meanwhile follow the new text.
Expected<void> RewriteFileInPlace(
    const std::string& path,
    const std::function<std::optional<Error>(std::string_view, std::string&)>& rewrite,
    std::string* notice = nullptr);

// Completes an interrupted save to `path` from its journal, if there is one (the window does
// this for its target at start); without one, `path` is not opened at all. `notice` as above.
Expected<void> CompleteInterruptedAppend(const std::string& path, std::string& notice);

// For tests: called with the name of each step of a save ("journal", "pad", "recorded", "copy"
// per piece copied, "written", "done"), so that a test can stop a save at every instant.
void SetTextAppendStepHook(void (*hook)(const char* step));

} // namespace harvix
