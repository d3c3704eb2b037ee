/*
 * Builds the bytes of one link file from a caption and an address. FileBytes checks both before it
 * writes, then puts the caption through EscapeDesktopValue and the address through
 * AppendDesktopUrl between fixed lines. DesktopUrlSize must count exactly what AppendDesktopUrl
 * writes, so a change to one belongs in the other.
 */
#include "core/output/DesktopLink.h"

#include "core/output/TextChecks.h"

namespace harvix {
namespace {

// The address as the value of URL=: bytes outside ASCII as %XX (the value must be ASCII, and
// this is how the address travels), then escaped as EscapeDesktopValue does; both in one pass,
// into room sized first by DesktopUrlSize, so that a huge address is copied once.
bool EdgeBlank(std::string_view url, std::size_t i)
{
    // A string of a single blank matches once, and blanks further in stay as they are.
    return url[i] == ' ' && (i == 0 || i + 1 == url.size());
}

std::size_t DesktopUrlSize(std::string_view url)
{
    std::size_t size = url.size();
    for (std::size_t i = 0; i < url.size(); ++i) {
        // A byte of 0x80 or more grows from one to three: C3 A9 counts as 6 and is written as
        // %C3%A9.
        if (static_cast<unsigned char>(url[i]) >= 0x80)
            size += 2;
        else if (url[i] == '\\' || EdgeBlank(url, i))
            size += 1;
    }
    return size;
}

void AppendDesktopUrl(std::string& out, std::string_view url)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < url.size(); ++i) {
        // Where char is signed, 0xC3 would be negative, miss the test against 0x80 and go out raw.
        const auto u = static_cast<unsigned char>(url[i]);
        if (u >= 0x80) {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        } else if (url[i] == '\\') {
            out += "\\\\";
        } else if (EdgeBlank(url, i)) {
            out += "\\s";
        } else {
            out += url[i];
        }
    }
}

class DesktopLink final : public LinkFileFormat
{
public:
    std::string_view Extension() const override { return ".desktop"; }

    bool FileBytes(std::string_view caption, std::string_view url, std::string& bytes,
                   std::string& reason) const override
    {
        // A refusal sets only `reason`; `bytes` keep what they held, since the checks all come
        // before the first write.
        if (!IsValidUtf8(caption)) {
            reason = "The name is not valid UTF-8";
            return false;
        }
        // A line break let through would end the Name line and start another key.
        if (HasControlCharacter(caption)) {
            reason = "The name holds a line break or another control character";
            return false;
        }
        if (HasControlCharacter(url)) {
            reason = "Invalid URL: it holds a line break or another control character";
            return false;
        }
        constexpr std::string_view tail = "\nIcon=text-html\n";
        bytes = "[Desktop Entry]\nType=Link\nName=";
        bytes += EscapeDesktopValue(caption);
        bytes += "\nURL=";
        // Reserved once the caption is in, so that the sum covers the whole file.
        bytes.reserve(bytes.size() + DesktopUrlSize(url) + tail.size());
        AppendDesktopUrl(bytes, url);
        bytes += tail;
        return true;
    }
};

} // namespace

const LinkFileFormat& DesktopEntryFormat()
{
    static const DesktopLink format;
    return format;
}

std::string EscapeDesktopValue(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // For example, " a\b " becomes "\sa\\b\s".
        if (c == '\\')
            out += "\\\\";
        else if (c == ' ' && (i == 0 || i + 1 == text.size()))
            out += "\\s";
        else
            out += c;
    }
    return out;
}

} // namespace harvix
