/*
 * Turns one Record into a JSON line or a CSV row. The four public Append and Write functions lead
 * into two templates, PutJsonRecord and PutCsvRecord, and the Put overloads are the only place
 * where a string and a RecordOut differ. Pieces leave strictly in output order and no state is
 * kept between calls. IsUtf8 has to run on both strings before the first JSON piece goes out,
 * because its answer decides how they are escaped although the flag itself is written last.
 */
#include "core/report/RecordWriter.h"

#include <charconv>

namespace harvix {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// A record goes into a string (Append*), or piece by piece to a RecordOut (Write*), by the
// same code; the string's appends stay inline, as a short record's many small pieces need.
void Put(std::string& out, std::string_view text)
{
    out.append(text);
}

void Put(std::string& out, char c)
{
    out += c;
}

void Put(RecordOut& out, std::string_view text)
{
    out.Put(text);
}

void Put(RecordOut& out, char c)
{
    // The view points at the parameter `c`, so a RecordOut has to use or copy the byte before it
    // returns.
    out.Put(std::string_view(&c, 1));
}

template <typename Out> void PutNumber(Out& out, std::uint64_t value)
{
    // The largest 64-bit value has 20 digits, so to_chars cannot run out of room and its error
    // code needs no check. It writes no NUL, hence the length taken from `end`.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Put(out, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

bool NeedsCsvQuotes(std::string_view text)
{
    // The test for empty comes first because front() and back() are undefined on an empty view; an
    // empty field is written as nothing, without quotes.
    if (!text.empty() && (text.front() == ' ' || text.back() == ' '))
        return true;
    return text.find_first_of("\",\r\n") != std::string_view::npos;
}

template <typename Out> void PutJsonString(Out& out, std::string_view text, bool asBytes)
{
    Put(out, '"');
    std::size_t plain = 0; // start of the run not yet written
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, as a negative char would pass for a control character and index kHex out of
        // bounds.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && (c < 0x80 || !asBytes))
            continue;
        // For a"b this writes a, then the escaped quote, and the b is left for the Put after the
        // loop. Two escapes in a row give an empty run here.
        Put(out, text.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case '"':
            Put(out, "\\\"");
            break;
        case '\\':
            Put(out, "\\\\");
            break;
        case '\n':
            Put(out, "\\n");
            break;
        case '\r':
            Put(out, "\\r");
            break;
        case '\t':
            Put(out, "\\t");
            break;
        default: {
            const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            Put(out, std::string_view(escape, sizeof escape));
            break;
        }
        }
    }
    Put(out, text.substr(plain));
    Put(out, '"');
}

template <typename Out> void PutCsvField(Out& out, std::string_view text)
{
    if (!NeedsCsvQuotes(text)) {
        Put(out, text);
        return;
    }
    Put(out, '"');
    // Each quote ends a run and starts the next, so it is written twice.
    std::size_t from = 0;
    // For a"b the first pass writes a" and leaves "b in `text`; `from` = 1 then skips the quote
    // already handled, and the final Put writes "b, giving a""b.
    for (std::size_t quote; (quote = text.find('"', from)) != std::string_view::npos;) {
        Put(out, text.substr(0, quote + 1));
        text.remove_prefix(quote);
        from = 1;
    }
    Put(out, text);
    Put(out, '"');
}

template <typename Out> void PutJsonRecord(Out& out, const Record& record)
{
    const bool asBytes = !IsUtf8(record.url) || !IsUtf8(record.file);
    Put(out, "{\"url\":");
    PutJsonString(out, record.url, asBytes);
    Put(out, ",\"count\":");
    PutNumber(out, record.count);
    Put(out, ",\"file\":");
    PutJsonString(out, record.file, asBytes);
    Put(out, ",\"line\":");
    PutNumber(out, record.line);
    Put(out, asBytes ? ",\"bytes\":true}\n" : "}\n");
}

template <typename Out> void PutCsvRecord(Out& out, const Record& record)
{
    PutCsvField(out, record.url);
    Put(out, ',');
    PutNumber(out, record.count);
    Put(out, ',');
    PutCsvField(out, record.file);
    Put(out, ',');
    PutNumber(out, record.line);
    Put(out, "\r\n");
}

} // namespace

bool IsUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;  // the range of the second byte, which rules out overlong
        unsigned char high = 0xbf; // forms, surrogates and code points above U+10FFFF
        if (c >= 0xc2 && c <= 0xdf) {
            length = 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            // ED A0 80 would be the surrogate U+D800; it is refused because A0 is above the 9F
            // allowed after ED.
            low = c == 0xe0 ? 0xa0 : 0x80;
            high = c == 0xed ? 0x9f : 0xbf;
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            low = c == 0xf0 ? 0x90 : 0x80;
            high = c == 0xf4 ? 0x8f : 0xbf;
        } else {
            // Reached by stray continuation bytes, by C0 and C1, which could only start overlong
            // forms, and by F5 and above.
            return false;
        }
        // The length is compared first, so a sequence cut off by the end of the text is refused
        // without reading past it.
        if (static_cast<std::size_t>(end - p) < length || p[1] < low || p[1] > high)
            return false;
        for (std::size_t i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xbf)
                return false;
        }
        p += length;
    }
    return true;
}

std::string_view CsvHeader()
{
    return "url,count,file,line\r\n";
}

void AppendJsonRecord(std::string& out, const Record& record)
{
    PutJsonRecord(out, record);
}

void WriteJsonRecord(RecordOut& out, const Record& record)
{
    PutJsonRecord(out, record);
}

void AppendCsvRecord(std::string& out, const Record& record)
{
    PutCsvRecord(out, record);
}

void WriteCsvRecord(RecordOut& out, const Record& record)
{
    PutCsvRecord(out, record);
}

} // namespace harvix
