#include "core/output/BookmarkFile.h"

#include "core/output/TextChecks.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Error.h"
#include "core/platform/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unordered_set>

namespace harvix {
namespace {

constexpr std::string_view kDoctype = "<!DOCTYPE NETSCAPE-Bookmark-file-1>";

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return Lower(a) == Lower(b); });
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// An attribute value with its character references resolved, as an importer reads it. Named
// references other than the few that addresses need stay as written.
std::string Unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t semicolon = text.find(';', i);
        if (semicolon == std::string_view::npos || semicolon - i > 12) {
            out += '&';
            continue;
        }
        const std::string_view name = text.substr(i + 1, semicolon - i - 1);
        std::uint32_t code = 0;
        bool known = true;
        if (name == "amp")
            code = '&';
        else if (name == "quot")
            code = '"';
        else if (name == "lt")
            code = '<';
        else if (name == "gt")
            code = '>';
        else if (name == "apos")
            code = '\'';
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            known = !digits.empty();
            for (const char c : digits) {
                const int digit = c >= '0' && c <= '9'                        ? c - '0'
                                  : hex && Lower(c) >= 'a' && Lower(c) <= 'f' ? Lower(c) - 'a' + 10
                                                                              : -1;
                if (digit < 0 || code > 0x10FFFF) {
                    known = false;
                    break;
                }
                code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
            }
            known = known && code <= 0x10FFFF;
        } else {
            known = false;
        }
        if (!known) {
            out += '&';
            continue;
        }
        AppendUtf8(out, code);
        i = semicolon;
    }
    return out;
}

// What the old file holds that matters here: whether it is a bookmark file, its addresses,
// where its top-level list ends and which line break it uses.
struct BookmarkDocument
{
    bool isBookmarkFile = false;
    std::unordered_set<std::string> addresses;
    std::size_t listEnd = std::string::npos; // where the new entries go
    bool listEndStartsLine = true;           // nothing but blanks before it on its line
    bool hasList = false;
    std::string lineBreak = "\n";
};

// The value of attribute `name` in the tag text `tag` (between "<" and ">"), or nothing.
bool FindAttribute(std::string_view tag, std::string_view name, std::string& value)
{
    std::size_t i = 0;
    while (i < tag.size() && !IsBlank(tag[i]))
        ++i; // the tag name
    while (i < tag.size()) {
        while (i < tag.size() && (IsBlank(tag[i]) || tag[i] == '/'))
            ++i;
        const std::size_t nameStart = i;
        while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '=' && tag[i] != '/')
            ++i;
        const std::string_view attribute = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && IsBlank(tag[i]))
            ++i;
        std::string_view attributeValue;
        if (i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && IsBlank(tag[i]))
                ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                const char quote = tag[i++];
                const std::size_t end = std::min(tag.find(quote, i), tag.size());
                attributeValue = tag.substr(i, end - i);
                i = end + 1;
            } else {
                const std::size_t start = i;
                while (i < tag.size() && !IsBlank(tag[i]))
                    ++i;
                attributeValue = tag.substr(start, i - start);
            }
        }
        if (attribute.size() == name.size() && StartsWithNoCase(attribute, name)) {
            value = Unescape(attributeValue);
            return true;
        }
        if (attribute.empty())
            break;
    }
    return false;
}

BookmarkDocument Inspect(std::string_view text)
{
    BookmarkDocument doc;
    std::size_t pos = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    doc.isBookmarkFile = StartsWithNoCase(text.substr(pos), kDoctype);
    if (!doc.isBookmarkFile)
        return doc;
    if (const std::size_t lf = text.find('\n');
        lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r')
        doc.lineBreak = "\r\n";

    int depth = 0;
    while ((pos = text.find('<', pos)) != std::string_view::npos) {
        if (text.substr(pos, 4) == "<!--") {
            const std::size_t end = text.find("-->", pos + 4);
            pos = end == std::string_view::npos ? text.size() : end + 3;
            continue;
        }
        // The tag ends at the first ">" outside quotes.
        std::size_t end = pos + 1;
        char quote = 0;
        while (end < text.size() && (quote != 0 || text[end] != '>')) {
            if (quote != 0 && text[end] == quote)
                quote = 0;
            else if (quote == 0 && (text[end] == '"' || text[end] == '\'') && text[end - 1] == '=')
                quote = text[end];
            ++end;
        }
        const std::string_view tag = text.substr(pos + 1, end - pos - 1);
        const auto isTag = [&tag](std::string_view name) {
            return StartsWithNoCase(tag, name) &&
                   (tag.size() == name.size() || IsBlank(tag[name.size()]) ||
                    tag[name.size()] == '/' || tag[name.size()] == '>');
        };
        if (isTag("a")) {
            std::string href;
            if (FindAttribute(tag, "href", href))
                doc.addresses.insert(std::move(href));
        } else if (isTag("dl")) {
            doc.hasList = true;
            ++depth;
        } else if (isTag("/dl")) {
            if (depth == 1 && doc.listEnd == std::string::npos) {
                std::size_t lineStart = pos;
                while (lineStart > 0 && (text[lineStart - 1] == ' ' || text[lineStart - 1] == '\t'))
                    --lineStart;
                doc.listEndStartsLine =
                    lineStart == 0 || text[lineStart - 1] == '\n' || text[lineStart - 1] == '\r';
                doc.listEnd = doc.listEndStartsLine ? lineStart : pos;
            }
            depth = std::max(depth - 1, 0);
        }
        pos = end;
    }
    return doc;
}

std::string BookmarkLine(std::string_view title, std::string_view url, std::string_view lineBreak)
{
    std::string line = "    <DT><A HREF=\"";
    line += EscapeHtml(url);
    line += "\">";
    line += EscapeHtml(title);
    line += "</A>";
    line += lineBreak;
    return line;
}

std::string NewFileHead(std::string_view lineBreak)
{
    std::string head(kDoctype);
    for (const std::string_view line :
         {"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">",
          "<TITLE>Bookmarks</TITLE>", "<H1>Bookmarks</H1>"}) {
        head += lineBreak;
        head += line;
    }
    head += lineBreak;
    return head;
}

enum class ReadResult
{
    Read,
    Missing,
    Failed
};

ReadResult ReadWhole(const std::string& path, std::string& bytes, Error& error)
{
    // Non-blocking so that a pipe under the name is refused instead of waited on.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.Valid()) {
        if (errno == ENOENT) {
            // A dangling symbolic link is a new file at the place it names.
            return ReadResult::Missing;
        }
        error = FileError(FileAction::Open, path, errno);
        return ReadResult::Failed;
    }
    struct stat st
    {
    };
    if (::fstat(file.Get(), &st) != 0) {
        error = FileError(FileAction::Open, path, errno);
        return ReadResult::Failed;
    }
    if (S_ISDIR(st.st_mode)) {
        error = FileError(FileAction::Open, path, EISDIR);
        return ReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = FileError(FileAction::Open, path, std::string("Not a regular file"));
        return ReadResult::Failed;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ReadSome(file.Get(), buffer, sizeof buffer);
        if (n < 0) {
            error = FileError(FileAction::Read, path, errno);
            return ReadResult::Failed;
        }
        if (n == 0)
            return ReadResult::Read;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace

std::string EscapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

SaveStatus SaveBookmarks(const std::string& path, std::size_t count,
                         const std::function<OutputItem(std::size_t)>& itemAt)
{
    SaveStatus result;
    std::string old;
    const ReadResult read = ReadWhole(path, old, result.error);
    if (read == ReadResult::Failed) {
        result.state = SaveStatus::State::Failed;
        return result;
    }

    // An empty file (made with touch, say) is taken as a new one.
    const bool fresh = old.find_first_not_of(" \t\r\n") == std::string::npos;
    BookmarkDocument doc;
    if (!fresh) {
        doc = Inspect(old);
        if (!doc.isBookmarkFile) {
            result.state = SaveStatus::State::Failed;
            result.error = FileError(FileAction::Write, path,
                                     "It is not a bookmark file (it does not begin with " +
                                         std::string(kDoctype) + ")");
            return result;
        }
    }

    std::string entries;
    for (std::size_t i = 0; i < count; ++i) {
        const OutputItem item = itemAt(i);
        const char* problem = nullptr;
        if (!IsValidUtf8(item.name))
            problem = "its name is not valid UTF-8";
        else if (HasControlCharacter(item.name))
            problem = "its name holds a line break or another control character";
        else if (HasControlCharacter(item.url))
            problem = "its URL holds a line break or another control character";
        else if (!IsValidUtf8(item.url))
            problem = "its URL is not valid UTF-8";
        if (problem != nullptr) {
            result.state = SaveStatus::State::Failed;
            result.error =
                FileError(FileAction::Write, path,
                          "Item " + std::to_string(i + 1) + " cannot be a bookmark: " + problem);
            result.saved = 0;
            return result;
        }
        ++result.saved;
        if (!doc.addresses.insert(std::string(item.url)).second)
            continue;
        entries += BookmarkLine(item.name, item.url, doc.lineBreak);
        ++result.added;
    }
    if (result.added == 0 && !fresh)
        return result;

    std::string updated;
    if (fresh) {
        updated = NewFileHead(doc.lineBreak) + "<DL><p>" + doc.lineBreak + entries + "</DL><p>" +
                  doc.lineBreak;
    } else if (!doc.hasList) {
        updated = old;
        if (!updated.empty() && updated.back() != '\n')
            updated += doc.lineBreak;
        updated += "<DL><p>" + doc.lineBreak + entries + "</DL><p>" + doc.lineBreak;
    } else if (doc.listEnd == std::string::npos) {
        // A list that is never closed: its end is the end of the file.
        updated = old;
        if (!updated.empty() && updated.back() != '\n')
            updated += doc.lineBreak;
        updated += entries;
    } else {
        updated = old.substr(0, doc.listEnd);
        if (!doc.listEndStartsLine)
            updated += doc.lineBreak;
        updated += entries;
        updated.append(old, doc.listEnd);
    }

    AtomicFile file;
    if (!file.Open(path) || !file.Write(updated) || !file.Commit()) {
        result.state = SaveStatus::State::Failed;
        result.error = file.Failure();
        result.saved = result.added = 0;
    }
    return result;
}

} // namespace harvix
