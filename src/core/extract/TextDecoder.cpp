#include "core/extract/TextDecoder.h"

#include <algorithm>

namespace harvix {
namespace {

// Output is handed on whenever it may not have room for the next unit's bytes.
constexpr std::size_t kOutCapacity = 64 << 10;
// The 8 spare bytes cover a run's one overshoot: a high surrogate left from before it can add a
// 3-byte U+FFFD beyond the 3 bytes reckoned per unit.
constexpr std::size_t kOutLimit = kOutCapacity - 8;
constexpr std::uint32_t kReplacement = 0xFFFD;

// `lower` must already be in lower case, since only `text` is folded. Texts of different lengths
// compare unequal.
bool EqualsIgnoringCase(std::string_view text, std::string_view lower)
{
    return std::equal(text.begin(), text.end(), lower.begin(), lower.end(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

} // namespace

std::optional<TextEncoding> EncodingNamed(std::string_view name)
{
    if (EqualsIgnoringCase(name, "utf-8"))
        return TextEncoding::Bytes;
    if (EqualsIgnoringCase(name, "utf-16le"))
        return TextEncoding::Utf16Le;
    if (EqualsIgnoringCase(name, "utf-16be"))
        return TextEncoding::Utf16Be;
    return std::nullopt;
}

std::optional<TextEncoding> EncodingOfMark(std::string_view head)
{
    if (head.starts_with("\xFF\xFE"))
        return TextEncoding::Utf16Le;
    if (head.starts_with("\xFE\xFF"))
        return TextEncoding::Utf16Be;
    return std::nullopt;
}

TextDecoder::TextDecoder(TextEncoding unmarked) : m_encoding(unmarked) {}

bool TextDecoder::Feed(const char* data, std::size_t size, const Out& out)
{
    if (!m_decided) {
        // Two bytes tell a mark; a first byte that cannot begin one tells at once.
        while (size > 0 && m_headSize < 2) {
            // Bytes moved into the head are taken off `data`, so they must be given out from the
            // head unless they prove to be a mark.
            m_head[m_headSize++] = *data++;
            --size;
            const unsigned char first = static_cast<unsigned char>(m_head[0]);
            if (first != 0xFF && first != 0xFE)
                break;
        }
        const unsigned char first = static_cast<unsigned char>(m_head[0]);
        if (m_headSize < 2 && (first == 0xFF || first == 0xFE))
            return true;
        m_decided = true;
        const std::string_view head(m_head.data(), m_headSize);
        if (const std::optional<TextEncoding> marked = EncodingOfMark(head)) {
            // The mark itself is dropped: it is neither decoded nor handed to `out`.
            m_encoding = *marked;
        } else if (m_encoding == TextEncoding::Bytes) {
            if (!out(m_head.data(), m_headSize))
                return false;
        } else {
            const auto* p = reinterpret_cast<const unsigned char*>(m_head.data());
            // The head may be a single byte here. For "h" in UTF-16LE (68 00), Decode keeps 68 as
            // the odd byte, and the 00 still in `data` completes it below.
            if (!Decode(p, p + m_headSize, out))
                return false;
        }
    }
    if (size == 0)
        return true;
    if (m_encoding == TextEncoding::Bytes)
        return out(data, size);
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    return Decode(p, p + size, out);
}

bool TextDecoder::Finish(const Out& out)
{
    if (!m_decided) {
        m_decided = true;
        if (m_headSize > 0) {
            if (m_encoding == TextEncoding::Bytes) {
                if (!out(m_head.data(), m_headSize))
                    return false;
            } else {
                const auto* p = reinterpret_cast<const unsigned char*>(m_head.data());
                if (!Decode(p, p + m_headSize, out))
                    return false;
            }
        }
    }
    if (m_encoding == TextEncoding::Bytes)
        return true;
    if (!m_out)
        m_out.reset(new char[kOutCapacity]);
    // Both may be waiting: D83D followed by one stray byte ends as two U+FFFD.
    if (m_high != 0)
        Put(kReplacement);
    if (m_oddByte >= 0)
        Put(kReplacement);
    m_high = 0;
    m_oddByte = -1;
    return Flush(out);
}

bool TextDecoder::Decode(const unsigned char* p, const unsigned char* end, const Out& out)
{
    if (!m_out)
        m_out.reset(new char[kOutCapacity]);
    const bool little = m_encoding == TextEncoding::Utf16Le;
    // Completes the unit cut by the previous piece's end, so that the pairs below start on a unit
    // boundary.
    if (m_oddByte >= 0 && p != end) {
        const auto first = static_cast<std::uint32_t>(m_oddByte);
        Unit(little ? first | (std::uint32_t{*p} << 8) : (first << 8) | *p);
        m_oddByte = -1;
        ++p;
    }
    while (end - p >= 2) {
        // Units are taken in runs that leave the buffer room for their bytes (3 at most each).
        const auto units = std::min<std::size_t>(static_cast<std::size_t>(end - p) / 2,
                                                 (kOutLimit - m_outSize) / 3);
        for (std::size_t i = 0; i < units; ++i, p += 2)
            Unit(little ? p[0] | (std::uint32_t{p[1]} << 8) : (std::uint32_t{p[0]} << 8) | p[1]);
        // Leaves room for at least two units; with none, the next run would have length 0 and the
        // loop would never end.
        if (m_outSize + 3 * 2 > kOutLimit && !Flush(out))
            return false;
    }
    if (p != end)
        m_oddByte = *p;
    // Emptying the buffer after each piece means the next call starts with all of its room.
    return Flush(out);
}

void TextDecoder::Unit(std::uint32_t unit)
{
    if (m_high != 0) {
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            // Each half carries 10 bits: D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600 (all
            // hex).
            Put(0x10000 + ((m_high - 0xD800) << 10) + (unit - 0xDC00));
            m_high = 0;
            return;
        }
        // Only the lone high surrogate is replaced; the unit after it is still handled below, and
        // may itself be a high surrogate that waits.
        Put(kReplacement);
        m_high = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF)
        m_high = unit;
    else if (unit >= 0xDC00 && unit <= 0xDFFF)
        Put(kReplacement);
    else
        Put(unit);
}

// Does not check for room: Decode sizes its runs so that the bytes fit. E9, for example, becomes
// C3 A9.
void TextDecoder::Put(std::uint32_t c)
{
    char* o = m_out.get() + m_outSize;
    if (c < 0x80) {
        o[0] = static_cast<char>(c);
        m_outSize += 1;
    } else if (c < 0x800) {
        o[0] = static_cast<char>(0xC0 | (c >> 6));
        o[1] = static_cast<char>(0x80 | (c & 0x3F));
        m_outSize += 2;
    } else if (c < 0x10000) {
        o[0] = static_cast<char>(0xE0 | (c >> 12));
        o[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        o[2] = static_cast<char>(0x80 | (c & 0x3F));
        m_outSize += 3;
    } else {
        o[0] = static_cast<char>(0xF0 | (c >> 18));
        o[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        o[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        o[3] = static_cast<char>(0x80 | (c & 0x3F));
        m_outSize += 4;
    }
}

bool TextDecoder::Flush(const Out& out)
{
    if (m_outSize == 0)
        return true;
    const std::size_t size = m_outSize;
    // Reset before the call, so the buffer counts as empty even when `out` refuses the text.
    m_outSize = 0;
    return out(m_out.get(), size);
}

} // namespace harvix
