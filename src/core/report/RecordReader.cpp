#include "core/report/RecordReader.h"

#include "core/extract/UrlCollector.h"
#include "core/extract/UrlScanner.h"
#include "core/platform/Error.h"
#include "core/platform/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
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
        return m_p > start && (m_p == m_end || (*m_p != '.' && *m_p != 'e' && *m_p != 'E'));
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

    // Any value of a member this reader does not know; nested values are not expected.
    bool SkipValue(std::string& scratch)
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
        default: {
            SkipBlanks();
            const char* start = m_p;
            while (m_p < m_end && (std::string_view("+-.eE").find(*m_p) != std::string_view::npos ||
                                   (*m_p >= '0' && *m_p <= '9')))
                ++m_p;
            return m_p > start;
        }
        }
    }

private:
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
                ok = bytes || cursor.Word("false");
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

RecordMerger::RecordMerger(UrlCollector& collected) : m_collected(collected)
{
    m_record.unescaped.SetRoom(collected.RecordHeader());
}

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

const char* RecordMerger::AddLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos)
        return nullptr; // blank lines carry nothing
    if (!ParseJsonRecord(line, m_record))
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

MergeResult RecordMerger::MergeText(std::string_view text, const std::string& name)
{
    MergeResult result;
    std::uint64_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        ++lineNumber;
        if (const char* refused = AddLine(line)) {
            m_collected.Flush();
            return {false, LineError(name, lineNumber, refused), result.records};
        }
        ++result.records;
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    m_collected.Flush();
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
        return {false, FileError(FileAction::Read, name, ENOMEM), 0};
    }
}

MergeResult RecordMerger::MergeFrom(int fd, const std::string& name)
{
    MergeResult result;
    // Filled by read() alone: never cleared or zeroed, only grown for a line longer than it,
    // by half and in place where it can, as an address is while it is read.
    UrlBytes buffer;
    buffer.Reserve(std::size_t{1} << 20);
    std::uint64_t lineNumber = 0;
    std::size_t kept = 0; // bytes of an unfinished line at the start of `buffer`
    for (;;) {
        if (kept == buffer.Capacity())
            buffer.Reserve(kept + 1);
        const ssize_t got = ::read(fd, buffer.Data() + kept, buffer.Capacity() - kept);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_collected.Flush();
            return {false, FileError(FileAction::Read, name, errno), result.records};
        }
        std::string_view text(buffer.Data(), kept + static_cast<std::size_t>(got));
        for (;;) {
            const std::size_t end = text.find('\n');
            if (end == std::string_view::npos && (got > 0 || text.empty()))
                break;
            ++lineNumber;
            if (const char* refused = AddLine(text.substr(0, end))) {
                m_collected.Flush();
                return {false, LineError(name, lineNumber, refused), result.records};
            }
            ++result.records;
            if (end == std::string_view::npos) {
                text = {};
                break;
            }
            text.remove_prefix(end + 1);
        }
        if (got == 0)
            break;
        kept = text.size();
        std::memmove(buffer.Data(), text.data(), kept);
    }
    m_collected.Flush();
    return result;
}

} // namespace harvix
