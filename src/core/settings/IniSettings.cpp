#include "core/settings/IniSettings.h"

#include "core/platform/AtomicFile.h"
#include "core/platform/Error.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// Plain bytes through the char interface: no converter library is wanted.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

namespace harvix {
namespace {

constexpr std::size_t kValueLimit = 1023;

enum class LoadResult
{
    Loaded,
    Missing,
    Failed
};

LoadResult LoadBytes(const std::string& path, std::string& bytes, Error& error)
{
    // Non-blocking so that a pipe in place of the file cannot hang the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            return LoadResult::Missing;
        error = FileError(FileAction::Open, path, err);
        return LoadResult::Failed;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        error = FileError(FileAction::Open, path, errno);
        ::close(fd);
        return LoadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode)
                    ? FileError(FileAction::Open, path, EISDIR)
                    : FileError(FileAction::Open, path, std::string("Not a regular file"));
        ::close(fd);
        return LoadResult::Failed;
    }
    bytes.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = FileError(FileAction::Read, path, errno);
            ::close(fd);
            return LoadResult::Failed;
        }
        if (n == 0)
            break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return LoadResult::Loaded;
}

// Keys that repeat are all kept (the first one counts, as with the system's own profile
// functions); multi-line values and quotes are off so that a value is exactly its line.
void Configure(CSimpleIniA& ini)
{
    ini.SetUnicode(false);
    ini.SetMultiKey(true);
    ini.SetMultiLine(false);
    ini.SetQuotes(false);
    ini.SetSpaces(false);
}

bool IsCommentStart(char c)
{
    return c == ';' || c == '#';
}

bool IsSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsSpaceOrTab(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpaceOrTab(text.back()))
        text.remove_suffix(1);
    return text;
}

// Where the reader finds a key's value, and where a new key or section would go, as offsets
// into the file's bytes. Lines are found the way the reader finds them: they end at CR, LF or
// CR LF, a line that holds a NUL is damaged and skipped (the text goes on after it, so a
// section further on is still the one written to), a UTF-8 signature is skipped; a line is a
// section when its
// first non-blank is "[" and it has a "]", a comment when it is ";" or "#", a key when it has
// an "=" after at least one other byte, and nothing otherwise (kept, but not read).
struct IniPlace
{
    bool keyFound = false;
    std::size_t valueBegin = 0; // the value as read, blanks around it excluded
    std::size_t valueEnd = 0;

    bool sectionFound = false;
    std::size_t insertAt = 0;     // just after the section's last key line (or its header)
    bool insertAfterBreak = true; // false when that line ends the text without a line break
    std::string_view lineBreak;   // the break of that line, or the file's first one

    std::size_t textBegin = 0;
    std::size_t textEnd = 0;
};

IniPlace FindPlace(std::string_view bytes, std::string_view section, std::string_view key)
{
    IniPlace place;
    place.textEnd = bytes.size();
    place.textBegin = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    const std::string_view text = bytes.substr(0, place.textEnd);

    // Keys before the first section line belong to the section without a name.
    bool inSection = section.empty();
    bool inFirstBlock = inSection;
    place.sectionFound = inSection;
    place.insertAt = place.textBegin;
    for (std::size_t pos = place.textBegin; pos < text.size();) {
        std::size_t lineEnd = pos;
        while (lineEnd < text.size() && text[lineEnd] != '\r' && text[lineEnd] != '\n')
            ++lineEnd;
        std::size_t next = lineEnd;
        if (next < text.size())
            next +=
                (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
        const std::string_view lineBreak = text.substr(lineEnd, next - lineEnd);
        if (place.lineBreak.empty())
            place.lineBreak = lineBreak;

        const std::string_view line = text.substr(pos, lineEnd - pos);
        if (line.find('\0') != std::string_view::npos) {
            pos = next; // a damaged line: kept, not read
            continue;
        }
        std::size_t first = 0;
        while (first < line.size() && IsSpaceOrTab(line[first]))
            ++first;
        const auto markLine = [&] {
            place.insertAt = next;
            place.insertAfterBreak = !lineBreak.empty();
            if (!lineBreak.empty())
                place.lineBreak = lineBreak;
        };
        if (first < line.size() && line[first] == '[') {
            const std::size_t close = line.find(']', first + 1);
            if (close != std::string_view::npos) {
                const std::string_view name = TrimBlanks(line.substr(first + 1, close - first - 1));
                inSection = SameName(name, section);
                // New keys go into the first block of the section.
                inFirstBlock = inSection && !place.sectionFound;
                if (inFirstBlock) {
                    place.sectionFound = true;
                    markLine();
                }
            }
        } else if (first < line.size() && !IsCommentStart(line[first])) {
            const std::size_t equals = line.find('=', first);
            if (equals != std::string_view::npos && equals > first) {
                if (inSection && !place.keyFound &&
                    SameName(TrimBlanks(line.substr(first, equals - first)), key)) {
                    std::size_t begin = equals + 1;
                    while (begin < line.size() && IsSpaceOrTab(line[begin]))
                        ++begin;
                    std::size_t end = line.size();
                    while (end > begin && IsSpaceOrTab(line[end - 1]))
                        --end;
                    place.keyFound = true;
                    place.valueBegin = pos + begin;
                    place.valueEnd = pos + end;
                }
                if (inFirstBlock)
                    markLine();
            }
        }
        pos = next;
    }
    return place;
}

// The file with the key set: only the value's own line changes, or one line (or a section of
// two lines) is added; every other byte stays where and as it was.
std::string EditedBytes(const std::string& bytes, std::string_view section, std::string_view key,
                        std::string_view value)
{
    const IniPlace place = FindPlace(bytes, section, key);
    if (place.keyFound) {
        std::string out = bytes.substr(0, place.valueBegin);
        out.append(value);
        out.append(bytes, place.valueEnd);
        return out;
    }
    const std::string lineBreak(place.lineBreak.empty() ? "\n" : place.lineBreak);
    std::string keyLine(key);
    keyLine += '=';
    keyLine.append(value);

    std::size_t at = 0;
    std::string added;
    if (place.sectionFound) {
        at = place.insertAt;
        if (!place.insertAfterBreak)
            added = lineBreak;
        added += keyLine;
        if (place.insertAfterBreak)
            added += lineBreak;
    } else {
        at = place.textEnd;
        const std::string_view text =
            std::string_view(bytes).substr(place.textBegin, at - place.textBegin);
        if (!text.empty()) {
            if (text.back() != '\r' && text.back() != '\n')
                added = lineBreak;
            added += lineBreak;
        }
        added += '[';
        added += section;
        added += ']';
        added += lineBreak;
        added += keyLine;
        added += lineBreak;
    }
    // At the very start of a file without a signature, a line must not begin with the
    // signature's bytes: the reader would strip them off.
    if (at == 0 && added.starts_with("\xEF\xBB\xBF"))
        added.insert(0, lineBreak);
    std::string out = bytes.substr(0, at);
    out += added;
    out.append(bytes, at);
    return out;
}

// SimpleIni skips a section line that has no "]", but keeps pointing at it as the section of
// the keys that follow: they end up in a section whose name spans two lines, which cannot be
// read by name and is written back garbled. Blanked out, such a line is skipped cleanly, like
// any other line that is neither a section, a key nor a comment, and its keys belong to the
// section before it. A line that holds a NUL, where SimpleIni would end the text, is blanked
// out whole: the lines after it are read, as the writer finds them.
void BlankBrokenLines(std::string& bytes)
{
    const std::size_t end = bytes.size();
    std::size_t pos = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (pos < end) {
        std::size_t lineEnd = pos;
        while (lineEnd < end && bytes[lineEnd] != '\r' && bytes[lineEnd] != '\n')
            ++lineEnd;
        std::size_t first = pos;
        while (first < lineEnd && IsSpaceOrTab(bytes[first]))
            ++first;
        const std::string_view line = std::string_view(bytes).substr(first, lineEnd - first);
        if (line.find('\0') != std::string_view::npos)
            std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                      bytes.begin() + static_cast<std::ptrdiff_t>(lineEnd), ' ');
        else if (line.starts_with('[') && line.find(']') == std::string_view::npos)
            std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(first),
                      bytes.begin() + static_cast<std::ptrdiff_t>(lineEnd), ' ');
        pos = lineEnd + 1;
    }
}

bool HasLineBreakOrNul(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A name the reader would not give back as written: blanks around it are trimmed away, and a
// key that starts like a comment or a section line is not read as a key at all.
bool NameChangesOnRead(std::string_view name, bool key)
{
    if (!name.empty() && (IsSpaceOrTab(name.front()) || IsSpaceOrTab(name.back())))
        return true;
    return key && !name.empty() && (IsCommentStart(name.front()) || name.front() == '[');
}

Unexpected<Error> WriteError(const std::string& path, const char* reason)
{
    return Unexpected{FileError(FileAction::Write, path, std::string(reason))};
}

} // namespace

IniSettings::IniSettings(std::string path) : m_path(std::move(path)) {}

std::string IniSettings::ReadText(std::string_view section, std::string_view key,
                                  std::string_view def) const
{
    std::string bytes;
    Error error;
    if (LoadBytes(m_path, bytes, error) != LoadResult::Loaded)
        return std::string(def);
    BlankBrokenLines(bytes);

    CSimpleIniA ini;
    Configure(ini);
    if (ini.LoadData(bytes.data(), bytes.size()) < 0)
        return std::string(def);
    const char* value = ini.GetValue(std::string(section).c_str(), std::string(key).c_str());
    if (value == nullptr)
        return std::string(def);
    std::string text(value);
    if (text.size() > kValueLimit)
        text.resize(kValueLimit);
    return text;
}

int IniSettings::ReadInteger(std::string_view section, std::string_view key, int def) const
{
    return ParseIniInteger(ReadText(section, key, {}), def);
}

Expected<void> IniSettings::WriteText(std::string_view section, std::string_view key,
                                      std::string_view value)
{
    // A line break would end the line early and turn the rest into lines of its own.
    if (HasLineBreakOrNul(value))
        return WriteError(m_path, "A value cannot contain a line break");
    if (key.empty() || HasLineBreakOrNul(section) || HasLineBreakOrNul(key) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
        NameChangesOnRead(section, false) || NameChangesOnRead(key, true))
        return WriteError(m_path, "Invalid section or key name");

    std::string bytes;
    Error error;
    // An existing file that cannot be read must not be replaced by one that lacks its content.
    if (LoadBytes(m_path, bytes, error) == LoadResult::Failed)
        return Unexpected{std::move(error)};
    const std::string edited = EditedBytes(bytes, section, key, value);
    if (edited == bytes)
        return {};
    return WriteFileAtomically(m_path, edited);
}

Expected<void> IniSettings::WriteInteger(std::string_view section, std::string_view key, int value)
{
    return WriteText(section, key, std::to_string(value));
}

int ParseIniInteger(std::string_view text, int def)
{
    std::string_view digits = text;
    const bool hex = (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) ||
                     (!text.empty() && text[0] == '$');
    digits.remove_prefix(hex ? (text[0] == '$' ? 1 : 2) : 0);

    bool negative = false;
    if (!hex && !digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return def;

    const std::uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    const unsigned base = hex ? 16 : 10;
    std::uint64_t value = 0;
    for (const char c : digits) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return def;
        value = value * base + digit;
        if (value > limit)
            return def;
    }
    if (hex)
        return static_cast<int>(static_cast<std::uint32_t>(value));
    return negative ? static_cast<int>(-static_cast<std::int64_t>(value)) : static_cast<int>(value);
}

} // namespace harvix
