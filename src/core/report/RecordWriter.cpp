/*
 * Turns one record into a JSON Lines object or a CSV row by appending to the caller's string,
 * which is never cleared, so many records can gather in one buffer. The JSON path first tests both
 * strings for UTF-8 and passes the result to the string escaper; the CSV path makes no such test
 * and only quotes. There is no shared state, and the CSV header is a separate call that the caller
 * has to place before the rows.
 */
#include "core/report/RecordWriter.h"

#include <charconv>

namespace harvix {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendNumber(std::string& out, std::uint64_t value)
{
    // The largest 64-bit value has 20 digits, so the conversion always fits and its error code
    // needs no check.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void AppendUnicodeEscape(std::string& out, unsigned char byte)
{
    out += "\\u00";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

bool NeedsCsvQuotes(std::string_view text)
{
    if (!text.empty() && (text.front() == ' ' || text.back() == ' '))
        return true;
    return text.find_first_of("\",\r\n") != std::string_view::npos;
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
        // 0x80 to 0xbf cannot start a character, and 0xc0 and 0xc1 could only start overlong
        // forms, so they fall through to the refusal.
        if (c >= 0xc2 && c <= 0xdf) {
            length = 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            low = c == 0xe0 ? 0xa0 : 0x80;
            // ED A0 80 would be the surrogate U+D800; its second byte is above 0x9f, so it is
            // refused.
            high = c == 0xed ? 0x9f : 0xbf;
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            low = c == 0xf0 ? 0x90 : 0x80;
            high = c == 0xf4 ? 0x8f : 0xbf;
        } else {
            return false;
        }
        // The length test must come first: it keeps p[1] and the loop below within the text when a
        // sequence is cut off at the end.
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

void AppendJsonString(std::string& out, std::string_view text, bool asBytes)
{
    out += '"';
    std::size_t plain = 0; // start of the run not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Bytes that need no escape only extend the current run. For a"b the quote at index 1
        // flushes "a", and the run restarts at index 2.
        if (c >= 0x20 && c != '"' && c != '\\' && (c < 0x80 || !asBytes))
            continue;
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            AppendUnicodeEscape(out, c);
            break;
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

void AppendJsonRecord(std::string& out, const Record& record)
{
    const bool asBytes = !IsUtf8(record.url) || !IsUtf8(record.file);
    out += "{\"url\":";
    AppendJsonString(out, record.url, asBytes);
    out += ",\"count\":";
    AppendNumber(out, record.count);
    out += ",\"file\":";
    AppendJsonString(out, record.file, asBytes);
    out += ",\"line\":";
    AppendNumber(out, record.line);
    if (asBytes)
        out += ",\"bytes\":true";
    out += "}\n";
}

std::string_view CsvHeader()
{
    return "url,count,file,line\r\n";
}

void AppendCsvField(std::string& out, std::string_view text)
{
    if (!NeedsCsvQuotes(text)) {
        out.append(text);
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void AppendCsvRecord(std::string& out, const Record& record)
{
    AppendCsvField(out, record.url);
    out += ',';
    AppendNumber(out, record.count);
    out += ',';
    AppendCsvField(out, record.file);
    out += ',';
    AppendNumber(out, record.line);
    out += "\r\n";
}

} // namespace harvix
