#pragma once

// Turns the bytes of a file into the text the scanner reads. Byte text (ASCII, UTF-8, any
// code page) passes through untouched and uncopied; UTF-16, told by its byte order mark or
// named by the caller, is transcoded to UTF-8 as it streams, in a buffer of fixed size. The
// bytes may arrive in pieces of any size: an odd byte or a surrogate cut by a piece's end
// waits for the next. Invalid sequences (a lone surrogate, a last odd byte) become U+FFFD.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace harvix {

enum class TextEncoding
{
    Bytes,   // as read: ASCII, UTF-8 or any code page
    Utf16Le, // UTF-16, low byte first
    Utf16Be, // UTF-16, high byte first
};

// The name of --encoding's value ("utf-8", "utf-16le", "utf-16be", any case), or none.
std::optional<TextEncoding> EncodingNamed(std::string_view name);

// The encoding a byte order mark at the start of `head` names, or none.
std::optional<TextEncoding> EncodingOfMark(std::string_view head);

class TextDecoder
{
public:
    // Receives text; returning false stops the feeding.
    using Out = std::function<bool(const char* text, std::size_t size)>;

    // `unmarked`: what text without a byte order mark is. A mark always wins.
    explicit TextDecoder(TextEncoding unmarked = TextEncoding::Bytes);

    // Feeds the next bytes. False once `out` has returned false.
    bool Feed(const char* data, std::size_t size, const Out& out);
    // Ends the bytes: what waits for more is given out now.
    bool Finish(const Out& out);

    // The encoding in force, once the first bytes have told it.
    TextEncoding Encoding() const { return m_encoding; }

private:
    bool Decode(const unsigned char* p, const unsigned char* end, const Out& out);
    void Unit(std::uint32_t unit);
    void Put(std::uint32_t codePoint);
    bool Flush(const Out& out);

    TextEncoding m_encoding;
    bool m_decided = false;
    std::array<char, 2> m_head{}; // the first bytes, while they may be a mark
    std::size_t m_headSize = 0;
    int m_oddByte = -1;       // the first byte of a code unit whose second has not come
    std::uint32_t m_high = 0; // a high surrogate waiting for its low one
    std::unique_ptr<char[]> m_out;
    std::size_t m_outSize = 0;
};

} // namespace harvix
