/*
 * Turns a caption and an address into the text of a link entry. FileBytes checks both strings
 * before it touches `bytes`, so a refused item leaves the buffer as it was and sets `reason`
 * instead. The address is then reduced to ASCII and both values are escaped. The format object has
 * no state, so DesktopEntryFormat hands every caller the same one.
 */
#include "core/output/DesktopLink.h"

#include "core/output/TextChecks.h"

namespace harvix {
namespace {

// Bytes outside ASCII as %XX: the value must be ASCII, and this is how the address travels.
std::string AsciiAddress(std::string_view url)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (const char c : url) {
        // Where char is signed, a byte such as 0xC3 is negative: without the cast it would pass as
        // ASCII. "é" (C3 A9) becomes "%C3%A9"; a "%" already present is kept.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
    return out;
}

class DesktopLink final : public LinkFileFormat
{
public:
    std::string_view Extension() const override { return ".desktop"; }

    bool FileBytes(std::string_view caption, std::string_view url, std::string& bytes,
                   std::string& reason) const override
    {
        if (!IsValidUtf8(caption)) {
            reason = "The name is not valid UTF-8";
            return false;
        }
        // A line break would end the Name line and let the caption add keys of its own.
        if (HasControlCharacter(caption)) {
            reason = "The name holds a line break or another control character";
            return false;
        }
        if (HasControlCharacter(url)) {
            reason = "Invalid URL: it holds a line break or another control character";
            return false;
        }
        bytes = "[Desktop Entry]\nType=Link\nName=";
        bytes += EscapeDesktopValue(caption);
        bytes += "\nURL=";
        bytes += EscapeDesktopValue(AsciiAddress(url));
        bytes += "\nIcon=text-html\n";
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
        // " a\b " gives "\sa\\b\s"; spaces inside the text stay as they are.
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
