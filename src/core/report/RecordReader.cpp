#include "core/report/RecordReader.h"

#include "core/extract/Decompressor.h"
#include "core/extract/UrlCollector.h"
#include "core/extract/UrlScanner.h"
#include "core/platform/Error.h"
#include "core/platform/FileDescriptor.h"
#include "core/report/RecordWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <simdjson.h>
#include <unistd.h>

namespace harvix {
namespace {

// A string is parsed into a std::string, or an address into a buffer the list can take over.
void Clear(std::string& out)
{
    out.clear();
}

void Clear(UrlBytes& out)
{
    out.Clear();
}

void Append(std::string& out, const char* from, const char* to)
{
    out.append(from, to);
}

void Append(UrlBytes& out, const char* from, const char* to)
{
    out.Append(from, to);
}

void Append(std::string& out, char c)
{
    out += c;
}

void Append(UrlBytes& out, char c)
{
    out.Append(c);
}

class JsonCursor
{
public:
    explicit JsonCursor(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size())
    {
    }

    void SkipBlanks()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\r' || *m_p == '\n'))
            ++m_p;
    }

    // A mismatch consumes nothing but blanks, so a caller can probe for an optional character such
    // as ',' and go on from there.
    bool Take(char c)
    {
        SkipBlanks();
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    bool AtEnd()
    {
        SkipBlanks();
        return m_p == m_end;
    }

    char Peek()
    {
        SkipBlanks();
        // '\0' stands for the end of the text; no JSON value starts with it.
        return m_p < m_end ? *m_p : '\0';
    }

    // A string written without escapes, as a view into the text (most addresses are); false,
    // with nothing taken, for any other, which String then reads.
    bool PlainString(std::string_view& out)
    {
        SkipBlanks();
        if (m_p == m_end || *m_p != '"')
            return false;
        const char* start = m_p + 1;
        const char* p = start;
        while (p < m_end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
            ++p;
        if (p == m_end || *p != '"')
            return false;
        out = {start, static_cast<std::size_t>(p - start)};
        m_p = p + 1;
        return true;
    }

    // A string into `out` as UTF-8 (raw bytes of the line are kept as they are).
    template <typename Out> bool String(Out& out)
    {
        Clear(out);
        if (!Take('"'))
            return false;
        for (;;) {
            const char* run = m_p;
            while (m_p < m_end && *m_p != '"' && *m_p != '\\' &&
                   static_cast<unsigned char>(*m_p) >= 0x20)
                ++m_p;
            Append(out, run, m_p);
            if (m_p == m_end || static_cast<unsigned char>(*m_p) < 0x20)
                return false;
            if (*m_p++ == '"')
                return true;
            if (m_p == m_end)
                return false;
            switch (*m_p++) {
            case '"':
                Append(out, '"');
                break;
            case '\\':
                Append(out, '\\');
                break;
            case '/':
                Append(out, '/');
                break;
            case 'b':
                Append(out, '\b');
                break;
            case 'f':
                Append(out, '\f');
                break;
            case 'n':
                Append(out, '\n');
                break;
            case 'r':
                Append(out, '\r');
                break;
            case 't':
                Append(out, '\t');
                break;
            case 'u': {
                std::uint32_t code = 0;
                if (!Hex4(code))
                    return false;
                if (code >= 0xdc00 && code <= 0xdfff)
                    return false;
                if (code >= 0xd800 && code <= 0xdbff) {
                    std::uint32_t low = 0;
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        return false;
                    m_p += 2;
                    if (!Hex4(low) || low < 0xdc00 || low > 0xdfff)
                        return false;
                    code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                }
                AppendUtf8(out, code);
                break;
            }
            default:
                return false;
            }
        }
    }

    // A whole number that fits 64 bits.
    bool Number(std::uint64_t& value)
    {
        SkipBlanks();
        const char* start = m_p;
        value = 0;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9') {
            const auto digit = static_cast<std::uint64_t>(*m_p - '0');
            if (value > (UINT64_MAX - digit) / 10)
                return false;
            value = value * 10 + digit;
            ++m_p;
        }
        if (m_p == start || (*start == '0' && m_p - start > 1))
            return false;
        return m_p == m_end || (*m_p != '.' && *m_p != 'e' && *m_p != 'E');
    }

    bool Word(std::string_view word)
    {
        SkipBlanks();
        if (static_cast<std::size_t>(m_end - m_p) < word.size() ||
            std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    // Any JSON value, objects and arrays to `depth` levels (as deep as the library's).
    bool SkipValue(std::string& scratch, int depth = 1024)
    {
        switch (Peek()) {
        case '"':
            return String(scratch);
        case 't':
            return Word("true");
        case 'f':
            return Word("false");
        case 'n':
            return Word("null");
        case '{':
        case '[': {
            const char close = *m_p == '{' ? '}' : ']';
            ++m_p;
            if (depth == 0)
                return false;
            if (Take(close))
                return true;
            do {
                if (close == '}' && (!String(scratch) || !Take(':')))
                    return false;
                if (!SkipValue(scratch, depth - 1))
                    return false;
            } while (Take(','));
            return Take(close);
        }
        default:
            return SkipNumber();
        }
    }

private:
    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    bool SkipNumber()
    {
        const auto digits = [this] {
            const char* start = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            return m_p > start;
        };
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        if (m_p < m_end && *m_p == '0')
            ++m_p;
        else if (!digits())
            return false;
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (!digits())
                return false;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
        }
        return true;
    }

    // Shifts four digits into `code`, which must be 0 on entry: "00e9" gives 0xe9.
    bool Hex4(std::uint32_t& code)
    {
        if (m_end - m_p < 4)
            return false;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    template <typename Out> static void AppendUtf8(Out& out, std::uint32_t code)
    {
        if (code < 0x80) {
            Append(out, static_cast<char>(code));
        } else if (code < 0x800) {
            Append(out, static_cast<char>(0xc0 | (code >> 6)));
            Append(out, static_cast<char>(0x80 | (code & 0x3f)));
        } else if (code < 0x10000) {
            Append(out, static_cast<char>(0xe0 | (code >> 12)));
            Append(out, static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
            Append(out, static_cast<char>(0x80 | (code & 0x3f)));
        } else {
            Append(out, static_cast<char>(0xf0 | (code >> 18)));
            Append(out, static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
            Append(out, static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
            Append(out, static_cast<char>(0x80 | (code & 0x3f)));
        }
    }

    const char* m_p;
    const char* m_end;
};

// Characters U+0000 to U+00FF, written as UTF-8, back to one byte each, in place: the new
// size, or npos when `text` holds another character.
std::size_t Utf8ToBytes(char* text, std::size_t size)
{
    std::size_t to = 0;
    for (std::size_t from = 0; from < size; ++from) {
        const auto c = static_cast<unsigned char>(text[from]);
        if (c < 0x80) {
            text[to++] = static_cast<char>(c);
            continue;
        }
        if ((c != 0xc2 && c != 0xc3) || from + 1 == size)
            return std::string::npos;
        const auto next = static_cast<unsigned char>(text[++from]);
        if ((next & 0xc0) != 0x80)
            return std::string::npos;
        text[to++] = static_cast<char>(((c & 0x03) << 6) | (next & 0x3f));
    }
    return to;
}

bool Utf8ToBytes(std::string& text)
{
    const std::size_t size = Utf8ToBytes(text.data(), text.size());
    if (size == std::string::npos)
        return false;
    text.resize(size);
    return true;
}

bool Utf8ToBytes(UrlBytes& text)
{
    const std::size_t size = Utf8ToBytes(text.Data(), text.Size());
    if (size == std::string::npos)
        return false;
    text.Resize(size);
    return true;
}

constexpr const char* kNotARecord = "is not a record of harvix-cli --json";
constexpr const char* kNotOnePerLine = "is not one JSON object per line";

Error LineError(const std::string& name, std::uint64_t line, const char* reason)
{
    return FileError(FileAction::Merge, name, "line " + std::to_string(line) + " " + reason);
}

// Whether scanning `url` alone by `rules` lists exactly `url`.
bool ListsItself(std::string_view url, const UrlRules& rules)
{
    std::size_t found = 0;
    bool same = false;
    UrlScanner scanner([&](std::string_view listed) { same = ++found == 1 && listed == url; },
                       rules);
    scanner.Feed(url.data(), url.size());
    scanner.Finish();
    return found == 1 && same;
}

} // namespace

bool IsListableAddress(std::string_view url)
{
    // Merged records come from elsewhere: an address goes on only if some run of harvix-cli
    // could have listed it, so that no other scheme, line break or control byte reaches a
    // bookmark, link or text file. With "https://" taken, either scheme is found at the start.
    constexpr std::string_view http = "http://";
    constexpr std::string_view https = "https://";
    if (url.size() < http.size())
        return false; // not even a scheme; nor is it fed to a scanner, as it may have no bytes
    if ((url.starts_with(http) || url.starts_with(https)) && TakeUrl(url).size() == url.size())
        return true;
    return ListsItself(url, {true, true, false}) || ListsItself(url, {true, true, true}) ||
           ListsItself(url, {true, false, true});
}

namespace {

} // namespace

bool ParseJsonRecord(std::string_view line, ParsedRecord& record)
{
    JsonCursor cursor(line);
    if (!cursor.Take('{'))
        return false;
    bool haveUrl = false;
    bool haveCount = false;
    bool haveFile = false;
    bool haveLine = false;
    bool bytes = false;
    std::string key;
    if (cursor.Peek() != '}') {
        do {
            if (!cursor.String(key) || !cursor.Take(':'))
                return false;
            bool ok = true;
            if (key == "url") {
                ok = cursor.PlainString(record.url);
                if (!ok) {
                    ok = cursor.String(record.unescaped);
                    record.url = record.unescaped;
                }
                haveUrl = true;
            } else if (key == "count") {
                ok = cursor.Number(record.count);
                haveCount = true;
            } else if (key == "file") {
                ok = cursor.String(record.file);
                haveFile = true;
            } else if (key == "line") {
                ok = cursor.Number(record.line);
                haveLine = true;
            } else if (key == "bytes") {
                bytes = cursor.Word("true");
                ok = bytes || cursor.Word("false") || cursor.Word("null");
            } else {
                ok = cursor.SkipValue(key);
            }
            if (!ok)
                return false;
        } while (cursor.Take(','));
    }
    if (!cursor.Take('}') || !cursor.AtEnd())
        return false;
    if (!haveUrl || !haveCount || !haveFile || !haveLine)
        return false;
    if (!bytes)
        return true;
    if (record.url.data() != record.unescaped.Data())
        record.unescaped.Assign(record.url.data(), record.url.data() + record.url.size());
    if (!Utf8ToBytes(record.unescaped) || !Utf8ToBytes(record.file))
        return false;
    record.url = record.unescaped;
    return true;
}

namespace {

// What a line of a merge input is.
enum class Verdict
{
    Record,
    NotARecord,
    NotOnePerLine // a document spread over lines, or many in one
};

// Whether `text`, from a '{' or '[' at its start, holds one JSON value that goes on past the
// first line end: a pretty-printed document. Strings are skipped whole; nothing else is
// checked, as the line has been refused already.
bool SpreadOverLines(std::string_view text)
{
    std::size_t depth = 0;
    bool inString = false;
    bool pastLineEnd = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && --depth == 0)
            return pastLineEnd;
        else if (c == '\n')
            pastLineEnd = true;
    }
    return false;
}

// Whether `line` holds a whole JSON value and then another: objects written one after
// another without line ends.
bool HoldsMoreThanOneValue(std::string_view line)
{
    JsonCursor cursor(line);
    std::string scratch;
    if (!cursor.SkipValue(scratch) || cursor.AtEnd())
        return false;
    const char next = cursor.Peek();
    return next == '{' || next == '[';
}

bool IsBlank(std::string_view line)
{
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

} // namespace

// simdjson's parser, which needs `simdjson::SIMDJSON_PADDING` readable bytes after each line.
struct RecordMerger::LibraryParser
{
    simdjson::dom::parser parser{kLibraryLineLimit};

    Verdict Parse(std::string_view line, ParsedRecord& record)
    {
        simdjson::dom::element document;
        if (parser.parse(line.data(), line.size(), false).get(document) != simdjson::SUCCESS)
            return Verdict::NotARecord;
        if (document.is_array())
            return Verdict::NotOnePerLine;
        simdjson::dom::object object;
        if (document.get_object().get(object) != simdjson::SUCCESS)
            return Verdict::NotARecord;
        bool haveUrl = false;
        bool haveCount = false;
        bool haveFile = false;
        bool haveLine = false;
        bool bytes = false;
        std::string_view text;
        for (const simdjson::dom::key_value_pair member : object) {
            const std::string_view key = member.key;
            bool ok = true;
            if (key == "url") {
                ok = member.value.get_string().get(record.url) == simdjson::SUCCESS;
                haveUrl = true;
            } else if (key == "count") {
                ok = member.value.get_uint64().get(record.count) == simdjson::SUCCESS;
                haveCount = true;
            } else if (key == "file") {
                ok = member.value.get_string().get(text) == simdjson::SUCCESS;
                if (ok)
                    record.file.assign(text);
                haveFile = true;
            } else if (key == "line") {
                ok = member.value.get_uint64().get(record.line) == simdjson::SUCCESS;
                haveLine = true;
            } else if (key == "bytes") {
                // false and null leave the strings as they are.
                ok = member.value.is_null() ||
                     member.value.get_bool().get(bytes) == simdjson::SUCCESS;
            }
            if (!ok)
                return Verdict::NotARecord;
        }
        if (!haveUrl || !haveCount || !haveFile || !haveLine)
            return Verdict::NotARecord;
        if (!bytes)
            return Verdict::Record;
        record.unescaped.Assign(record.url.data(), record.url.data() + record.url.size());
        if (!Utf8ToBytes(record.unescaped) || !Utf8ToBytes(record.file))
            return Verdict::NotARecord;
        record.url = record.unescaped;
        return Verdict::Record;
    }
};

RecordMerger::RecordMerger(UrlCollector& collected)
    : m_collected(collected), m_library(std::make_unique<LibraryParser>())
{
    m_record.unescaped.SetRoom(collected.RecordHeader());
}

RecordMerger::~RecordMerger() = default;

// Maps a file name to the number AddSource gave it; a name already in m_sources is not added
// again. m_haveLast is needed because a record's file name may be empty, which an untouched
// m_lastFile would match.
std::uint32_t RecordMerger::SourceOf(const std::string& file)
{
    // Records of one file follow each other: the last name saves most look-ups.
    if (m_haveLast && file == m_lastFile)
        return m_lastSource;
    auto found = m_sources.find(file);
    if (found == m_sources.end())
        found = m_sources.emplace(file, m_collected.AddSource(file)).first;
    m_lastFile = file;
    m_lastSource = found->second;
    m_haveLast = true;
    return m_lastSource;
}

const char* RecordMerger::AddLine(std::string_view line, std::string_view rest)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (IsBlank(line))
        return nullptr; // blank lines carry nothing
    // The library takes most lines; one too long for it (a huge address) is read here, with
    // one copy of the address at most, where the library would take many times its size.
    Verdict verdict;
    if (line.size() <= kLibraryLineLimit) {
        verdict = m_library->Parse(line, m_record);
    } else {
        verdict =
            IsUtf8(line) && ParseJsonRecord(line, m_record) ? Verdict::Record : Verdict::NotARecord;
    }
    if (verdict == Verdict::NotARecord) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (line[start] == '{' && HoldsMoreThanOneValue(line))
            verdict = Verdict::NotOnePerLine;
        else if ((line[start] == '{' || line[start] == '[') &&
                 SpreadOverLines(
                     rest.substr(static_cast<std::size_t>(line.data() - rest.data()) + start)))
            verdict = Verdict::NotOnePerLine;
    }
    if (verdict == Verdict::NotOnePerLine)
        return kNotOnePerLine;
    if (verdict == Verdict::NotARecord)
        return kNotARecord;
    // Checked as this program's own output would be: a count and a line counted from 1, and
    // never a total that wraps.
    if (m_record.count == 0)
        return "has a count below 1";
    if (m_record.line == 0)
        return "has a line below 1";
    if (m_record.count > UINT64_MAX - m_total)
        return "brings the counts above 18446744073709551615";
    if (m_record.file.empty() || m_record.file.find('\0') != std::string::npos)
        return "has a file name no run can give";
    if (!IsListableAddress(m_record.url))
        return "has an address no run of harvix-cli can list";
    m_total += m_record.count;
    const Tally tally{m_record.count, SourceOf(m_record.file), m_record.line};
    // A huge address goes into the list in a buffer of its own, which the list takes (the
    // line's buffer is read over next): held twice at most, the line and the address.
    const std::string_view url = m_record.url;
    UrlBytes& own = m_record.unescaped;
    if (url.size() >= UrlBytes::kKeptCapacity) {
        if (url.data() != own.Data())
            own.Assign(url.data(), url.data() + url.size());
        m_collected.Add(own, url.size(), tally);
    } else {
        m_collected.Queue(url, tally);
    }
    return nullptr;
}

const char* RecordMerger::AddLines(std::string_view& text, bool atEnd, std::uint64_t& lineNumber,
                                   std::uint64_t& records)
{
    const std::string_view all = text;
    for (;;) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos && (!atEnd || text.empty()))
            return nullptr;
        ++lineNumber;
        if (const char* refused = AddLine(text.substr(0, end), all))
            return refused;
        ++records;
        if (end == std::string_view::npos) {
            text = {};
            return nullptr;
        }
        text.remove_prefix(end + 1);
    }
}

MergeResult RecordMerger::MergeText(std::string_view text, const std::string& name)
{
    // A copy, for the room the library reads past each line.
    std::string padded;
    padded.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    padded.assign(text);
    padded.append(simdjson::SIMDJSON_PADDING, ' ');
    text = std::string_view(padded).substr(0, text.size());
    MergeResult result;
    std::uint64_t lineNumber = 0;
    const char* refused = AddLines(text, true, lineNumber, result.records);
    m_collected.Flush();
    if (refused)
        return {false, LineError(name, lineNumber, refused), result.records};
    return result;
}

MergeResult RecordMerger::MergeFile(const std::string& path)
{
    const bool standardInput = path == "-";
    FileDescriptor owned(standardInput ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const int fd = standardInput ? STDIN_FILENO : owned.Get();
    const std::string name = standardInput ? "(standard input)" : path;
    if (fd < 0)
        return {false, FileError(FileAction::Open, path, errno), 0};
    // Running out of memory (a huge record) fails the file, as a value.
    try {
        return MergeFrom(fd, name);
    } catch (const std::bad_alloc&) {
        m_collected.Flush();
        return {false, FileError(FileAction::Read, name, ENOMEM), 0};
    }
}

namespace {

// The text of a merge input: its bytes, or what they unpack to when it is compressed as a log
// may be (told by its first bytes).
class InputText
{
public:
    InputText(int fd, const std::string& name) : m_fd(fd), m_name(name) {}

    // Up to `capacity` bytes into `out`; `got` is 0 at the end. False on a failure (Failure()).
    bool Read(char* out, std::size_t capacity, std::size_t& got)
    {
        got = 0;
        if (!m_sniffed && !Sniff())
            return false;
        if (!m_decoder) {
            if (m_pos != m_end) {
                got = std::min(capacity, static_cast<std::size_t>(m_end - m_pos));
                std::memcpy(out, m_pos, got);
                m_pos += got;
                return true;
            }
            return Fill(out, capacity, got);
        }
        for (;;) {
            if (m_pos == m_end && !m_eof) {
                std::size_t read = 0;
                if (!Fill(m_in.get(), kInSize, read))
                    return false;
                m_pos = m_in.get();
                m_end = m_pos + read;
                m_eof = read == 0;
            }
            char* to = out;
            if (!m_decoder->Unpack(m_pos, m_end, to, out + capacity))
                return Fail(FileError(FileAction::Read, m_name, m_decoder->Error()));
            got = static_cast<std::size_t>(to - out);
            if (got > 0)
                return true;
            if (m_eof && m_pos == m_end) {
                if (!m_decoder->Complete())
                    return Fail(FileError(FileAction::Read, m_name, m_decoder->Error()));
                return true;
            }
        }
    }

    const Error& Failure() const { return m_error; }

private:
    static constexpr std::size_t kInSize = std::size_t{1} << 18;

    bool Sniff()
    {
        m_sniffed = true;
        m_in = std::make_unique<char[]>(kInSize);
        std::size_t have = 0;
        while (have < kMagicSize) {
            std::size_t read = 0;
            if (!Fill(m_in.get() + have, kInSize - have, read))
                return false;
            if (read == 0) {
                m_eof = true;
                break;
            }
            have += read;
        }
        m_pos = m_in.get();
        m_end = m_pos + have;
        const Compression format = DetectCompression(m_in.get(), have);
        if (format != Compression::None)
            m_decoder = MakeDecompressor(format);
        return true;
    }

    bool Fill(char* out, std::size_t capacity, std::size_t& got)
    {
        for (;;) {
            const ssize_t n = ::read(m_fd, out, capacity);
            if (n >= 0) {
                got = static_cast<std::size_t>(n);
                return true;
            }
            if (errno != EINTR)
                return Fail(FileError(FileAction::Read, m_name, errno));
        }
    }

    bool Fail(Error error)
    {
        m_error = std::move(error);
        return false;
    }

    int m_fd;
    const std::string& m_name;
    bool m_sniffed = false;
    bool m_eof = false;
    std::unique_ptr<char[]> m_in;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    std::unique_ptr<Decompressor> m_decoder;
    Error m_error;
};

} // namespace

MergeResult RecordMerger::MergeFrom(int fd, const std::string& name)
{
    MergeResult result;
    InputText input(fd, name);
    // Filled by reading alone: never cleared or zeroed, only grown for a line longer than it,
    // by half and in place where it can, as an address is while it is read. The library's
    // room follows what is filled.
    UrlBytes buffer;
    buffer.Reserve((std::size_t{1} << 20) + simdjson::SIMDJSON_PADDING);
    std::uint64_t lineNumber = 0;
    std::size_t kept = 0; // bytes of an unfinished line at the start of `buffer`
    const auto fail = [&](Error error) {
        m_collected.Flush();
        return MergeResult{false, std::move(error), result.records};
    };
    for (;;) {
        if (kept + simdjson::SIMDJSON_PADDING >= buffer.Capacity())
            buffer.Reserve(kept + simdjson::SIMDJSON_PADDING + 1);
        std::size_t got = 0;
        if (!input.Read(buffer.Data() + kept, buffer.Capacity() - simdjson::SIMDJSON_PADDING - kept,
                        got))
            return fail(input.Failure());
        std::string_view text(buffer.Data(), kept + got);
        if (const char* refused = AddLines(text, got == 0, lineNumber, result.records))
            return fail(LineError(name, lineNumber, refused));
        if (got == 0)
            break;
        kept = text.size();
        std::memmove(buffer.Data(), text.data(), kept);
    }
    m_collected.Flush();
    return result;
}

} // namespace harvix
