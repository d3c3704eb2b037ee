// The desktop link writer: a link it writes, read back by the Desktop Entry rules, holds the
// very name and address it was given (the address's bytes outside ASCII percent-encoded), and
// nothing is ever written outside the chosen folder.

#include "ScratchFolder.h"
#include "core/output/DesktopLink.h"
#include "core/output/ShortcutWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace harvix;

namespace {

// The views carry no terminator, hence the explicit lengths; even so, printing stops at the first
// NUL inside the text.
[[noreturn]] void Fail(const char* what, std::string_view caption, std::string_view detail)
{
    std::fprintf(stderr, "%s\n  caption \"%.*s\"\n  %.*s\n", what, static_cast<int>(caption.size()),
                 caption.data(), static_cast<int>(detail.size()), detail.data());
    std::abort();
}

bool HasControl(std::string_view text)
{
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass for a control
        // character without the cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return true;
    }
    return false;
}

// Only bytes from 0x80 up are changed; a "%" or a blank already in the address stays as it is. The
// bytes C3 A9 become "%C3%A9".
std::string PercentEncoded(std::string_view url)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out += c;
        } else {
            out += '%';
            // The high half picks the first digit and the low half the second: 0xC3 gives index
            // 12, "C", then index 3, "3".
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
    return out;
}

// A value as a Desktop Entry reader takes it: \s \n \t \r \\ are escapes.
bool Unescape(std::string_view value, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        // The escape is used up as a pair, so backslash, backslash, "s" reads as a backslash and
        // an "s", not as a blank. A backslash at the very end has no partner and makes the value
        // invalid.
        if (++i == value.size())
            return false;
        switch (value[i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        // An escape outside the five is an error, so a writer that emits one is caught instead of
        // being read leniently.
        default:
            return false;
        }
    }
    return true;
}

// Name and URL of a link file, or false when it is not one.
bool ReadLink(const std::string& bytes, std::string& name, std::string& url)
{
    std::vector<std::string> lines(1);
    for (const char c : bytes) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    // Five lines, each closed by a newline, leave an empty sixth element. A missing last newline
    // gives five elements and an unescaped one in the name gives seven; both are refused.
    if (lines.size() != 6 || !lines[5].empty() || lines[0] != "[Desktop Entry]" ||
        lines[1] != "Type=Link" || lines[4] != "Icon=text-html")
        return false;
    if (lines[2].rfind("Name=", 0) != 0 || lines[3].rfind("URL=", 0) != 0)
        return false;
    return Unescape(std::string_view(lines[2]).substr(5), name) &&
           Unescape(std::string_view(lines[3]).substr(4), url);
}

// The order of the names is whatever readdir gives, so callers check that there is a single entry
// before relying on the first.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        std::abort();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool write = in.ConsumeBool();
    const std::string url = in.ConsumeRandomLengthString(120);
    const std::string caption = in.ConsumeRemainingBytesAsString();

    const LinkFileFormat& format = DesktopEntryFormat();
    std::string bytes;
    std::string reason;
    if (format.FileBytes(caption, url, bytes, reason)) {
        // Acceptance is checked before the contents: a control character has to be refused, even
        // if it would survive escaping and read back correctly.
        if (HasControl(caption) || HasControl(url))
            Fail("a control character was taken", caption, url);
        std::string name;
        std::string address;
        if (!ReadLink(bytes, name, address))
            Fail("the link does not read back", caption, bytes);
        if (name != caption)
            Fail("the name reads back otherwise", caption, name);
        if (address != PercentEncoded(url))
            Fail("the address reads back otherwise", caption, address);
    } else if (reason.empty()) {
        Fail("refused without a reason", caption, url);
    } else if (!HasControl(caption) && !HasControl(url) &&
               reason.find("UTF-8") == std::string::npos) {
        Fail("refused for no reason it names", caption, reason);
    }
    if (!write)
        return 0;

    // root/in is the folder written to; root itself must stay as it is.
    static const std::string root = [] {
        // The initializer runs once per process; mkdir fails on a folder that exists, so doing
        // this for each input would abort on the second.
        if (::mkdir((fuzz::ScratchFolder() + "/in").c_str(), 0700) != 0)
            std::abort();
        return fuzz::ScratchFolder();
    }();
    const std::string inside = root + "/in";
    const std::string_view items[] = {caption, url};
    const SaveStatus saved = SaveLinkFiles(inside, format, 1, [&](std::size_t) {
        return OutputItem{items[0], items[1]};
    });
    // A caption such as "../x" used as a path would show up here as a second entry.
    const std::vector<std::string> outside = Entries(root);
    if (outside.size() != 1 || outside[0] != "in")
        Fail("something was written beside the folder", caption, url);
    const std::vector<std::string> entries = Entries(inside);
    if (saved.Ok()) {
        if (entries.size() != 1 || entries[0] != caption + ".desktop")
            Fail("the written file is not the caption's", caption,
                 entries.empty() ? "" : entries[0]);
        // The file must hold what FileBytes returned above, which ties the saving path to the
        // bytes already checked by ReadLink.
        if (fuzz::FileBytes(inside + "/" + entries[0]) != bytes)
            Fail("the file is not the link's bytes", caption, bytes);
    } else if (!entries.empty()) {
        Fail("a refused link left a file", caption, entries[0]);
    }
    // The next input uses the same folder and counts its entries, so a leftover file would make it
    // fail.
    for (const std::string& entry : entries) {
        if (::unlink((inside + "/" + entry).c_str()) != 0)
            std::abort();
    }
    return 0;
}
