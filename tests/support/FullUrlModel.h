#pragma once

// The full-address rule written for obviousness, not speed, and sharing no code with the
// scanner: the tests and the fuzz target compare the scanner with it.

#include <string>
#include <string_view>
#include <vector>

namespace harvix::model {

// The text's lines: a NUL ends the text; CR, LF and CR LF end a line.
inline std::vector<std::string> Lines(std::string_view bytes)
{
    std::string text;
    for (const char c : bytes) {
        if (c == '\0')
            break;
        text += c;
    }
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        open = true;
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.push_back(line);
            line.clear();
            open = false;
        } else {
            line += text[i];
        }
    }
    if (open)
        lines.push_back(line);
    return lines;
}

inline bool InFullAddress(char c)
{
    static const std::string kRfc3986 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                        "0123456789-._~:/?#[]@!$&'()*+,;=%";
    return static_cast<unsigned char>(c) >= 0x80 || kRfc3986.find(c) != std::string::npos;
}

inline std::string LowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Whether the last byte of `url`, a closing bracket, has an opening partner before it.
inline bool HasPartner(const std::string& url)
{
    const char close = url.back();
    const char open = close == ')' ? '(' : '[';
    int depth = 0;
    for (std::size_t i = 0; i + 1 < url.size(); ++i) {
        if (url[i] == open)
            ++depth;
        else if (url[i] == close && depth > 0)
            --depth;
    }
    return depth > 0;
}

// The line's first full address, or "" when it holds none.
inline std::string FullUrlInLine(const std::string& line, bool https)
{
    std::vector<std::string> schemes = {"http://", "http:\\/\\/"};
    if (https) {
        schemes.push_back("https://");
        schemes.push_back("https:\\/\\/");
    }
    std::size_t from = 0;
    for (;;) {
        std::size_t at = std::string::npos;
        std::string scheme;
        for (std::size_t i = from; i < line.size() && at == std::string::npos; ++i) {
            const std::string ahead = LowerAscii(line.substr(i, 10));
            for (const std::string& s : schemes) {
                if (ahead.compare(0, s.size(), s) == 0) {
                    at = i;
                    scheme = s;
                }
            }
        }
        if (at == std::string::npos)
            return {};
        const bool escaped = scheme.find('\\') != std::string::npos;
        std::string url;
        for (std::size_t i = at; i < at + scheme.size(); ++i) {
            if (line[i] != '\\')
                url += line[i];
        }
        const std::size_t schemeSize = url.size();
        std::size_t i = at + scheme.size();
        while (i < line.size()) {
            if (escaped && line.compare(i, 2, "\\/") == 0) {
                url += '/';
                i += 2;
            } else if (escaped && line.compare(i, 6, "\\u0026") == 0) {
                url += '&';
                i += 6;
            } else if (static_cast<unsigned char>(line[i]) == 0xC2 && i + 1 < line.size() &&
                       static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
                       static_cast<unsigned char>(line[i + 1]) <= 0x9F) {
                break; // a C1 control character, in UTF-8
            } else if (InFullAddress(line[i])) {
                url += line[i];
                ++i;
            } else {
                break;
            }
        }
        for (;;) {
            if (url.empty())
                break;
            const char last = url.back();
            if (std::string(".,;:!?'*").find(last) != std::string::npos) {
                url.pop_back();
                continue;
            }
            if ((last == ')' || last == ']') && !HasPartner(url)) {
                url.pop_back();
                continue;
            }
            break;
        }
        if (url.size() > schemeSize)
            return url;
        from = i; // a scheme alone: the line may hold an address further on
    }
}

// Each line's first full address, with its line number from 1.
struct Found
{
    std::string url;
    std::size_t line;
};

inline std::vector<Found> FullUrls(std::string_view bytes, bool https)
{
    std::vector<Found> found;
    const std::vector<std::string> lines = Lines(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string url = FullUrlInLine(lines[i], https);
        if (!url.empty())
            found.push_back({std::move(url), i + 1});
    }
    return found;
}

} // namespace harvix::model
