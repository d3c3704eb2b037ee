#include "core/output/BookmarkMerge.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace harvix {
namespace {

constexpr std::string_view kDoctype = "<!DOCTYPE NETSCAPE-Bookmark-file-1>";
constexpr std::size_t kNone = std::string_view::npos;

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

// The blanks of HTML; a CR counts as the line break a parser turns it into.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool IsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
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
        if (semicolon == kNone || semicolon - i > 12) {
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

// A start or end tag, read from its name on as the HTML tokenizer reads it.
struct Tag
{
    std::string name; // in lower case
    std::string_view href;
    bool hasHref = false;
    std::size_t end = kNone; // just after its ">"; kNone when the file ends inside it
    bool endsInQuote = false;
};

Tag ReadTag(std::string_view text, std::size_t i)
{
    Tag tag;
    const std::size_t n = text.size();
    while (i < n && !IsSpace(text[i]) && text[i] != '/' && text[i] != '>')
        tag.name += Lower(text[i++]);
    for (;;) {
        while (i < n && (IsSpace(text[i]) || text[i] == '/'))
            ++i;
        if (i >= n)
            return tag;
        if (text[i] == '>') {
            tag.end = i + 1;
            return tag;
        }
        // An attribute name; its first character may be "=" (or a quote, or "<").
        const std::size_t nameStart = i++;
        while (i < n && !IsSpace(text[i]) && text[i] != '/' && text[i] != '>' && text[i] != '=')
            ++i;
        const std::string_view name = text.substr(nameStart, i - nameStart);
        while (i < n && IsSpace(text[i]))
            ++i;
        std::string_view value;
        if (i < n && text[i] == '=') {
            ++i;
            while (i < n && IsSpace(text[i]))
                ++i;
            if (i < n && (text[i] == '"' || text[i] == '\'')) {
                const std::size_t close = text.find(text[i], i + 1);
                if (close == kNone) {
                    tag.endsInQuote = true;
                    return tag;
                }
                value = text.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const std::size_t start = i;
                while (i < n && !IsSpace(text[i]) && text[i] != '>')
                    ++i;
                value = text.substr(start, i - start);
            }
        }
        // Of attributes with the same name, the first counts.
        if (!tag.hasHref && name.size() == 4 && StartsWithNoCase(name, "href")) {
            tag.href = value;
            tag.hasHref = true;
        }
    }
}

// Whether "</" + `name` + a blank, "/" or ">" begins at `i` - 2: the end tag that closes a
// raw-text element.
bool IsEndTagOf(std::string_view text, std::size_t i, std::string_view name)
{
    if (!StartsWithNoCase(text.substr(i), name) || i + name.size() >= text.size())
        return false;
    const char next = text[i + name.size()];
    return IsSpace(next) || next == '/' || next == '>';
}

// Where the "</name" that ends the text of a style, textarea, title (or similar) element
// begins, or kNone: nothing inside such an element is markup.
std::size_t RawTextEnd(std::string_view text, std::size_t i, std::string_view name)
{
    while ((i = text.find("</", i)) != kNone) {
        if (IsEndTagOf(text, i + 2, name))
            return i;
        i += 2;
    }
    return kNone;
}

// The same for a script, whose text may hold "<!--" and "<script>" that hide a "</script>"
// (the escaped states of the HTML tokenizer).
std::size_t ScriptEnd(std::string_view text, std::size_t i)
{
    enum State
    {
        Data,
        EscapeStart,
        EscapeStartDash,
        Escaped,
        EscapedDash,
        EscapedDashDash,
        DoubleEscaped,
        DoubleEscapedDash,
        DoubleEscapedDashDash
    };
    const auto readName = [&text](std::size_t& at) {
        const std::size_t start = at;
        while (at < text.size() && IsAlpha(text[at]))
            ++at;
        return at < text.size() && (IsSpace(text[at]) || text[at] == '/' || text[at] == '>') &&
               at - start == 6 && StartsWithNoCase(text.substr(start), "script");
    };
    State state = Data;
    const std::size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        switch (state) {
        case Data:
            if (c == '<' && i + 1 < n && text[i + 1] == '/' && IsEndTagOf(text, i + 2, "script"))
                return i;
            if (c == '<' && i + 1 < n && text[i + 1] == '!') {
                state = EscapeStart;
                i += 2;
                continue;
            }
            break;
        case EscapeStart:
        case EscapeStartDash:
            if (c != '-') {
                state = Data;
                continue;
            }
            state = state == EscapeStart ? EscapeStartDash : EscapedDashDash;
            break;
        case Escaped:
        case EscapedDash:
        case EscapedDashDash:
            if (c == '-') {
                state = state == Escaped ? EscapedDash : EscapedDashDash;
            } else if (c == '>' && state == EscapedDashDash) {
                state = Data;
            } else if (c == '<') {
                state = Escaped;
                if (i + 1 < n && text[i + 1] == '/') {
                    if (IsEndTagOf(text, i + 2, "script"))
                        return i;
                } else if (i + 1 < n && IsAlpha(text[i + 1])) {
                    std::size_t at = i + 1;
                    if (readName(at))
                        state = DoubleEscaped;
                    i = at;
                    continue;
                }
            } else {
                state = Escaped;
            }
            break;
        case DoubleEscaped:
        case DoubleEscapedDash:
        case DoubleEscapedDashDash:
            if (c == '-') {
                state = state == DoubleEscaped ? DoubleEscapedDash : DoubleEscapedDashDash;
            } else if (c == '>' && state == DoubleEscapedDashDash) {
                state = Data;
            } else if (c == '<') {
                state = DoubleEscaped;
                if (i + 1 < n && text[i + 1] == '/') {
                    std::size_t at = i + 2;
                    if (readName(at))
                        state = Escaped;
                    i = at;
                    continue;
                }
            } else {
                state = DoubleEscaped;
            }
            break;
        }
        ++i;
    }
    return kNone;
}

// Where the comment whose text begins at `i` (just after "<!--") ends, just after its closing,
// or kNone. "<!-->" and "<!--->" are whole (empty) comments; "--!>" closes one too.
std::size_t CommentEnd(std::string_view text, std::size_t i)
{
    if (text.substr(i, 1) == ">")
        return i + 1;
    if (text.substr(i, 2) == "->")
        return i + 2;
    // Looked for together, so that many comments cost one pass.
    while ((i = text.find("--", i)) != kNone) {
        if (text.substr(i + 2, 1) == ">")
            return i + 3;
        if (text.substr(i + 2, 2) == "!>")
            return i + 4;
        ++i;
    }
    return kNone;
}

bool IsRawText(std::string_view name)
{
    for (const std::string_view raw :
         {"style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"})
        if (name == raw)
            return true;
    return false;
}

// Elements that change which "</DL>" closes a list (tables, templates, objects, foreign content
// and the like), or that are parsed one way with scripting and another without.
bool ChangesListScope(std::string_view name)
{
    for (const std::string_view scope : {"table", "template", "object", "applet", "marquee",
                                         "select", "svg", "math", "frameset", "noscript"})
        if (name == scope)
            return true;
    return false;
}

bool IsUtf16(std::string_view text)
{
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")
        return true;
    // Without a byte order mark: markup in UTF-16 has a NUL in every other byte.
    const std::size_t sample = std::min<std::size_t>(text.size(), 4096);
    std::size_t nuls[2] = {0, 0};
    for (std::size_t i = 0; i < sample; ++i)
        if (text[i] == '\0')
            ++nuls[i % 2];
    return sample >= 4 && std::max(nuls[0], nuls[1]) * 4 >= sample;
}

// What the old file holds that matters here: its addresses, where its top-level list ends and
// which line break it uses.
struct BookmarkDocument
{
    std::unordered_set<std::string> addresses;
    std::size_t listEnd = kNone;   // where the new entries go
    bool listEndStartsLine = true; // nothing but blanks before it on its line
    bool hasList = false;
    std::string lineBreak = "\n";
};

Expected<BookmarkDocument, std::string> Inspect(std::string_view text)
{
    if (IsUtf16(text))
        return Unexpected<std::string>{
            "It is a UTF-16 file; bookmarks are only added to UTF-8 bookmark files"};
    std::size_t pos = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    if (!StartsWithNoCase(text.substr(pos), kDoctype))
        return Unexpected<std::string>{"It is not a bookmark file (it does not begin with " +
                                       std::string(kDoctype) + ")"};

    BookmarkDocument doc;
    if (const std::size_t lf = text.find('\n'); lf != kNone && lf > 0 && text[lf - 1] == '\r')
        doc.lineBreak = "\r\n";
    // What follows the list's end no longer moves it; before it, a file that ends inside
    // markup leaves the end unknown: appended entries would become part of that markup.
    const auto uncertain = [&doc](std::string_view why) -> Expected<BookmarkDocument, std::string> {
        if (doc.listEnd != kNone)
            return std::move(doc);
        return Unexpected<std::string>{"The end of its bookmark list is uncertain: " +
                                       std::string(why)};
    };
    const auto unclosed = [&uncertain](const Tag& tag) {
        return uncertain(tag.endsInQuote ? "a quoted attribute value is never closed"
                                         : "a tag is never closed");
    };

    int depth = 0;
    const std::size_t n = text.size();
    while ((pos = text.find('<', pos)) != kNone) {
        const std::size_t lt = pos++;
        if (pos >= n)
            break; // a "<" at the end is text
        const char c = text[pos];
        if (c == '!' && text.substr(pos + 1, 2) == "--") {
            pos = CommentEnd(text, pos + 3);
            if (pos == kNone)
                return uncertain("a comment is never closed");
        } else if (c == '!' || c == '?' || (c == '/' && pos + 1 < n && !IsAlpha(text[pos + 1]))) {
            // A doctype or a bogus comment: all up to the next ">". "</>" is nothing.
            const std::size_t end = text.find('>', pos);
            if (end == kNone)
                return uncertain("a \"" + std::string(text.substr(lt, 2)) + "\" is never closed");
            pos = end + 1;
        } else if (c == '/') {
            if (pos + 1 >= n)
                return uncertain("it ends in \"</\"");
            const Tag tag = ReadTag(text, pos + 1);
            if (tag.end == kNone)
                return unclosed(tag);
            if (tag.name == "dl") {
                if (depth == 1 && doc.listEnd == kNone) {
                    std::size_t lineStart = lt;
                    while (lineStart > 0 &&
                           (text[lineStart - 1] == ' ' || text[lineStart - 1] == '\t'))
                        --lineStart;
                    doc.listEndStartsLine = lineStart == 0 || text[lineStart - 1] == '\n' ||
                                            text[lineStart - 1] == '\r';
                    doc.listEnd = doc.listEndStartsLine ? lineStart : lt;
                }
                depth = std::max(depth - 1, 0);
            }
            pos = tag.end;
        } else if (IsAlpha(c)) {
            const Tag tag = ReadTag(text, pos);
            if (tag.end == kNone)
                return unclosed(tag);
            pos = tag.end;
            if (tag.name == "a" && tag.hasHref) {
                doc.addresses.insert(Unescape(tag.href));
            } else if (tag.name == "dl") {
                doc.hasList = true;
                ++depth;
            } else if (doc.listEnd == kNone && ChangesListScope(tag.name)) {
                return Unexpected<std::string>{
                    "The end of its bookmark list is uncertain: it holds a <" + tag.name +
                    "> element"};
            } else if (tag.name == "plaintext") {
                return uncertain("a <plaintext> element holds the rest of the file");
            } else if (tag.name == "script" || IsRawText(tag.name)) {
                const std::size_t close =
                    tag.name == "script" ? ScriptEnd(text, pos) : RawTextEnd(text, pos, tag.name);
                if (close == kNone)
                    return uncertain("a <" + tag.name + "> element is never closed");
                const Tag endTag = ReadTag(text, close + 2);
                if (endTag.end == kNone)
                    return unclosed(endTag);
                pos = endTag.end;
            }
        }
        // Anything else after "<" is text.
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

Expected<BookmarkMerge, std::string>
MergeBookmarks(std::string_view old, std::size_t count,
               const std::function<OutputItem(std::size_t)>& itemAt)
{
    // An empty file (made with touch, say) is taken as a new one.
    const bool fresh = old.find_first_not_of(" \t\r\n") == kNone;
    BookmarkDocument doc;
    if (!fresh) {
        auto inspected = Inspect(old);
        if (!inspected)
            return Unexpected<std::string>{inspected.error()};
        doc = std::move(*inspected);
    }

    BookmarkMerge merge;
    std::string entries;
    for (std::size_t i = 0; i < count; ++i) {
        const OutputItem item = itemAt(i);
        if (!doc.addresses.insert(std::string(item.url)).second)
            continue;
        entries += BookmarkLine(item.name, item.url, doc.lineBreak);
        ++merge.added;
    }
    if (merge.added == 0 && !fresh) {
        merge.bytes = old;
        return merge;
    }

    std::string& updated = merge.bytes;
    if (fresh) {
        updated = NewFileHead(doc.lineBreak) + "<DL><p>" + doc.lineBreak + entries + "</DL><p>" +
                  doc.lineBreak;
    } else if (doc.listEnd == kNone) {
        // No list yet, or one that is never closed and so ends with the file.
        updated = old;
        if (updated.back() != '\n')
            updated += doc.lineBreak;
        if (doc.hasList)
            updated += entries;
        else
            updated += "<DL><p>" + doc.lineBreak + entries + "</DL><p>" + doc.lineBreak;
    } else {
        updated = old.substr(0, doc.listEnd);
        if (!doc.listEndStartsLine)
            updated += doc.lineBreak;
        updated += entries;
        updated.append(old, doc.listEnd);
    }
    merge.changed = updated != old;
    return merge;
}

} // namespace harvix
