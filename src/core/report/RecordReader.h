#pragma once

// Reads back what --json wrote, so that runs over parts of a set of logs add up to the run over
// all of them: counts add, the first place is the earliest one, and the order is first-seen
// across the inputs in the order they are merged.

#include "core/extract/UrlBytes.h"
#include "core/platform/Error.h"

#include <cstdint>
#include <memory>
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
    ~RecordMerger();
    RecordMerger(const RecordMerger&) = delete;
    RecordMerger& operator=(const RecordMerger&) = delete;

    // Reads the file at `path` ("-" is standard input). A line that is not a record ends the
    // file with an error naming it and the line; the records before it stay added.
    MergeResult MergeFile(const std::string& path);
    // The same for text already in memory; `name` only appears in messages.
    MergeResult MergeText(std::string_view text, const std::string& name);

    // Lines up to this long are read by the library.
    static constexpr std::size_t kLibraryLineLimit = std::size_t{1} << 20;

private:
    struct LibraryParser;

    MergeResult MergeFrom(int fd, const std::string& name);
    // Null when the line is taken (a record, or blank), else why it is not. `rest` is the
    // text from the line on that is at hand, which tells a document spread over lines.
    const char* AddLine(std::string_view line, std::string_view rest);
    // Takes the whole lines at the start of `text`, and with `atEnd` the last one without a
    // line end too; `text` is left with what is not taken. Null, or why a line is refused
    // (`lineNumber` is then its number).
    const char* AddLines(std::string_view& text, bool atEnd, std::uint64_t& lineNumber,
                         std::uint64_t& records);
    std::uint32_t SourceOf(const std::string& file);

    UrlCollector& m_collected;
    std::unique_ptr<LibraryParser> m_library;
    std::unordered_map<std::string, std::uint32_t> m_sources;
    ParsedRecord m_record;
    std::string m_lastFile;
    std::uint32_t m_lastSource = 0;
    bool m_haveLast = false;
    std::uint64_t m_total = 0; // of every count taken, which no sum of them can then pass
};

} // namespace harvix
