#pragma once

// One address with its count and first place as a JSON Lines object or a CSV row, for
// programs that read harvix-cli's output (jq, spreadsheets, databases, a later --merge).
//
// Addresses and file names are bytes. Text that is valid UTF-8 is written as it is (escaped
// where the format needs it). An object whose address or file name is not valid UTF-8 gets
// "bytes":true, and then each of its bytes of 0x80 and above is written as \u0080 to \u00ff:
// decoding its strings as Latin-1 gives the bytes back. CSV has no room for a flag, so its
// fields carry the bytes unchanged (RFC 4180 quoting only); they come back as they were when
// read as bytes, or as UTF-8 with surrogate escapes.

#include <cstdint>
#include <string>
#include <string_view>

namespace harvix {

struct Record
{
    std::string_view url;
    std::uint64_t count = 0;
    std::string_view file;
    std::uint64_t line = 0;
};

// Where a record's text goes, piece by piece. Runs of an address that need no escape come as
// views into the address itself, so that writing a huge one costs no copy of it.
class RecordOut
{
public:
    virtual void Put(std::string_view text) = 0;

protected:
    ~RecordOut() = default;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text);

// {"url":...,"count":N,"file":...,"line":N} and a line end; "bytes":true before the closing
// brace when the address or the file name is not UTF-8. Strings are escaped where JSON needs
// it (and, with "bytes":true, every byte of 0x80 and above as \u00XX). Appended to a string
// (fast for the many short records) or written to `out` in pieces (no copy of a long one).
void AppendJsonRecord(std::string& out, const Record& record);
void WriteJsonRecord(RecordOut& out, const Record& record);

// The CSV header line, "url,count,file,line" and CR LF.
std::string_view CsvHeader();

// One CSV row ended by CR LF. A field is in double quotes, doubled inside, when it holds a
// quote, a comma, a CR or a LF (or starts or ends with a blank, which some readers would trim).
void AppendCsvRecord(std::string& out, const Record& record);
void WriteCsvRecord(RecordOut& out, const Record& record);

} // namespace harvix
