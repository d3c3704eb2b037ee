/*
 * Walks strings byte by byte through unsigned char, since plain char may be signed and would turn
 * 0x80 and above negative; the three functions share no state.
 */
#include "core/output/TextChecks.h"

#include <algorithm>
#include <cstdint>

namespace harvix {

bool IsValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The smallest code point that needs this length goes in least: E2 82 AC starts with code
        // 2 and ends as 0x20AC, above 0x800.
        std::size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t least = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            least = 0x10000;
        } else {
            // A continuation byte (0x80 to 0xBF) or 0xF8 and above cannot start a sequence.
            return false;
        }
        // Keeps text[i + k] inside the view when the last sequence is cut short.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // C0 80 decodes to 0, below 0x80, so it is refused as overlong.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool HasControlCharacter(std::string_view text)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}

std::string PercentEncodeNonAscii(std::string_view url)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Each byte of 0x80 and above grows to three: C3 A9 reserves 2 + 4 = 6 for %C3%A9.
    out.reserve(url.size() + 2 * static_cast<std::size_t>(std::count_if(
                                     url.begin(), url.end(), [](char c) { return c & 0x80; })));
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out += c;
            continue;
        }
        out += '%';
        out += kHex[u >> 4];
        out += kHex[u & 0xF];
    }
    return out;
}

} // namespace harvix
