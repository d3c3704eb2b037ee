#include "shell/IniSettings.h"

#include "platform/AtomicFile.h"
#include "platform/SystemError.h"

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

LoadResult LoadBytes(const std::string& path, std::string& bytes, std::string& error)
{
    // Non-blocking so that a pipe in place of the file cannot hang the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            return LoadResult::Missing;
        error = FileErrorMessage("Cannot open file", path, err);
        return LoadResult::Failed;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        error = FileErrorMessage("Cannot open file", path, errno);
        ::close(fd);
        return LoadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? FileErrorMessage("Cannot open file", path, EISDIR)
                                    : "Cannot open file \"" + path + "\". Not a regular file";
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
            error = FileErrorMessage("Cannot read file", path, errno);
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

// SimpleIni ties a comment to the section or key after it, so comments after the last entry
// have nothing to belong to and are not written back. This finds that closing text the way
// SimpleIni's parser sees the file (up to a NUL, after a UTF-8 signature) and returns it with
// LF line ends, or nothing when it holds no comment.
std::string TrailingComments(std::string_view data)
{
    data = data.substr(0, data.find('\0'));
    if (data.substr(0, 3) == "\xEF\xBB\xBF")
        data.remove_prefix(3);

    std::size_t pos = 0;
    auto nextLine = [&data](std::size_t at) {
        while (at < data.size() && data[at] != '\r' && data[at] != '\n')
            ++at;
        if (at < data.size())
            at += (data[at] == '\r' && at + 1 < data.size() && data[at + 1] == '\n') ? 2 : 1;
        return at;
    };
    // The file comment: lines starting with a comment character in the first column.
    while (pos < data.size() && IsCommentStart(data[pos]))
        pos = nextLine(pos);

    std::size_t tailStart = pos;
    bool hasComment = false;
    while (pos < data.size()) {
        std::size_t first = pos;
        while (first < data.size() && IsSpaceOrTab(data[first]))
            ++first;
        const std::size_t end = nextLine(pos);
        if (first < data.size() && data[first] != '\r' && data[first] != '\n') {
            if (IsCommentStart(data[first])) {
                hasComment = true;
            } else {
                tailStart = end;
                hasComment = false;
            }
        }
        pos = end;
    }
    if (!hasComment)
        return {};

    std::string tail;
    const std::string_view rest = data.substr(tailStart);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\r') {
            tail += '\n';
            if (i + 1 < rest.size() && rest[i + 1] == '\n')
                ++i;
        } else {
            tail += rest[i];
        }
    }
    return tail;
}

// SimpleIni skips a section line that has no "]", but keeps pointing at it as the section of
// the keys that follow: they end up in a section whose name spans two lines, which cannot be
// read by name and is written back garbled. Blanked out, such a line is skipped cleanly, like
// any other line that is neither a section, a key nor a comment, and its keys belong to the
// section before it.
void BlankBrokenSectionLines(std::string& bytes)
{
    std::size_t end = bytes.find('\0');
    if (end == std::string::npos)
        end = bytes.size();
    std::size_t pos = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (pos < end) {
        std::size_t lineEnd = pos;
        while (lineEnd < end && bytes[lineEnd] != '\r' && bytes[lineEnd] != '\n')
            ++lineEnd;
        std::size_t first = pos;
        while (first < lineEnd && IsSpaceOrTab(bytes[first]))
            ++first;
        if (first < lineEnd && bytes[first] == '[' &&
            std::string_view(bytes).substr(first, lineEnd - first).find(']') ==
                std::string_view::npos)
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

std::string WriteError(const std::string& path, const char* reason)
{
    return "Cannot write file \"" + path + "\". " + reason;
}

} // namespace

IniSettings::IniSettings(std::string path) : m_path(std::move(path)) {}

std::string IniSettings::ReadText(std::string_view section, std::string_view key,
                                  std::string_view def) const
{
    std::string bytes;
    std::string error;
    if (LoadBytes(m_path, bytes, error) != LoadResult::Loaded)
        return std::string(def);
    BlankBrokenSectionLines(bytes);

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

std::string IniSettings::WriteText(std::string_view section, std::string_view key,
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
    std::string error;
    // An existing file that cannot be read must not be replaced by one that lacks its content.
    if (LoadBytes(m_path, bytes, error) == LoadResult::Failed)
        return error;
    BlankBrokenSectionLines(bytes);

    CSimpleIniA ini;
    Configure(ini);
    if (ini.LoadData(bytes.data(), bytes.size()) < 0)
        return FileErrorMessage("Cannot read file", m_path, ENOMEM);

    const std::string sectionName(section);
    std::string keyName(key);
    if (const CSimpleIniA::TKeyVal* keys = ini.GetSection(sectionName.c_str())) {
        const auto found = keys->find(CSimpleIniA::Entry(keyName.c_str()));
        if (found != keys->end())
            keyName = found->first.pItem;
    }
    if (ini.SetValue(sectionName.c_str(), keyName.c_str(), std::string(value).c_str(), nullptr,
                     true) < 0)
        return FileErrorMessage("Cannot write file", m_path, ENOMEM);

    std::string out;
    // A UTF-8 signature the file had is written back.
    if (ini.Save(out, ini.IsUnicode()) < 0)
        return FileErrorMessage("Cannot write file", m_path, ENOMEM);
    // Nor may a file without one begin with those bytes as part of its first key: the reader
    // would take them for a signature and strip them off.
    if (!ini.IsUnicode() && out.starts_with("\xEF\xBB\xBF"))
        out.insert(0, "\n");
    out += TrailingComments(bytes);
    return WriteFileAtomically(m_path, out);
}

std::string IniSettings::WriteInteger(std::string_view section, std::string_view key, int value)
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
