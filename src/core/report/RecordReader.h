#pragma once

// Reads back what --json wrote, so that runs over parts of a set of logs add up to the run over
// all of them: counts add, the first place is the earliest one, and the order is first-seen
// across the inputs in the order they are merged.

#include "core/extract/UrlBytes.h"
#include "core/platform/Error.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace harvix {

class UrlCollector;

struct ParsedRecord
{
    // A view into the line when it is written without escapes, else into `unescaped`: valid
    // until the next parse, or the line's bytes change.
    std::string_view url;
    UrlBytes unescaped; // a buffer that a list can take over
    std::uint64_t count = 0;
    std::string file;
    std::uint64_t line = 0;
};

// Parses one JSON Lines object with the members "url", "count", "file", "line" and, optional,
// "bytes" (others are ignored, the order is free). With "bytes":true each character of the
// strings must be U+0000 to U+00FF and stands for that byte. False when the line is not such
// an object; `record` is then unspecified.
bool ParseJsonRecord(std::string_view line, ParsedRecord& record);

// Whether some run of harvix-cli, by any of its address rules, could list `url`.
bool IsListableAddress(std::string_view url);

struct MergeResult
{
    bool ok = true;
    Error error; // when not ok: the file and the reason
    std::uint64_t records = 0;
};

// Adds the records of --json outputs to a tallying collector.
class RecordMerger
{
public:
    explicit RecordMerger(UrlCollector& collected);

    // Reads the file at `path` ("-" is standard input). A line that is not a record ends the
    // file with an error naming it and the line; the records before it stay added.
    MergeResult MergeFile(const std::string& path);
    // The same for text already in memory; `name` only appears in messages.
    MergeResult MergeText(std::string_view text, const std::string& name);

private:
    MergeResult MergeFrom(int fd, const std::string& name);
    // Null when the line is taken (a record, or blank), else why it is not.
    const char* AddLine(std::string_view line);
    std::uint32_t SourceOf(const std::string& file);

    UrlCollector& m_collected;
    std::unordered_map<std::string, std::uint32_t> m_sources;
    ParsedRecord m_record;
    std::string m_lastFile;
    std::uint32_t m_lastSource = 0;
    bool m_haveLast = false;
    std::uint64_t m_total = 0; // of every count taken, which no sum of them can then pass
};

} // namespace harvix
