#pragma once

// The bytes of a list item's caption or address, compact and cheap to copy. Short texts (names
// like "URL 123456") sit inside the object; longer ones are appended to shared blocks of 2 MiB
// (a huge page) that hold many texts back to back and go when the last text in them goes. A copy
// (Add All copying a million items to the Save list) takes a reference, never the bytes. The
// references are atomic, so texts of one block may be made on a reading thread while the window's
// thread copies and drops others of it.
//
// A block may also be made by someone else who keeps texts in it (the collector of a read): it
// begins with kBlockHeader bytes for the count, and a text in it is followed by a NUL. InBlock
// then refers to such a text instead of copying it.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace harvix {

class SharedText
{
public:
    SharedText() noexcept { Clear(); }
    SharedText(std::string_view text) { Assign(text); }
    SharedText(const char* text) { Assign(text); }
    SharedText(const std::string& text) { Assign(text); }
    SharedText(const SharedText& other) noexcept;
    SharedText(SharedText&& other) noexcept;
    SharedText& operator=(const SharedText& other) noexcept;
    SharedText& operator=(SharedText&& other) noexcept;
    SharedText& operator=(std::string_view text);
    SharedText& operator=(const char* text) { return *this = std::string_view(text); }
    SharedText& operator=(const std::string& text) { return *this = std::string_view(text); }
    ~SharedText() { Release(); }

    const char* data() const noexcept
    {
        return IsInline() ? m_inline.bytes : Block() + m_ref.offset;
    }
    // NUL-terminated, like std::string.
    const char* c_str() const noexcept { return data(); }
    std::size_t size() const noexcept
    {
        return IsInline() ? InlineSize() : m_ref.size != kOwnSize ? m_ref.size : OwnSize();
    }
    bool empty() const noexcept { return size() == 0; }
    void clear() noexcept
    {
        Release();
        Clear();
    }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }

    std::string_view View() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return View(); }
    operator std::string() const { return std::string(View()); }

    friend bool operator==(const SharedText& a, const SharedText& b)
    {
        return a.View() == b.View();
    }
    friend bool operator==(const SharedText& a, std::string_view b) { return a.View() == b; }
    friend bool operator==(const SharedText& a, const std::string& b) { return a.View() == b; }
    friend bool operator==(const SharedText& a, const char* b) { return a.View() == b; }

    struct Chunk;

    // What a block shared with others keeps in front of its texts.
    static constexpr std::size_t kBlockHeader = 16;
    // Makes `block` one that texts may refer to, with one reference held by its maker. A block
    // made for one text alone says that text's size, so that one of 16 MiB or more can be
    // referred to as well.
    static void StartBlock(char* block, std::size_t ownText = 0) noexcept;
    // Gives the maker's reference back; the block goes (by FreeHuge) with its last text.
    static void DropBlock(char* block) noexcept;
    // The `size` bytes at `offset` from the start of `block` (made by StartBlock), followed there
    // by a NUL, without a copy: a reference to the block.
    static SharedText InBlock(char* block, std::size_t offset, std::size_t size) noexcept;

private:
    static constexpr std::size_t kInlineMax = 14;       // and a NUL, and the size byte
    static constexpr std::uint32_t kOwnSize = 0xFFFFFF; // the size is kept in the block

    struct Ref
    {
        Chunk* chunk;
        std::uint32_t offset;
        std::uint32_t size; // its top byte is 0: the last byte of the object tells the modes apart
    };
    struct Inline
    {
        char bytes[15];
        std::uint8_t tag; // 0x80 | size
    };

    bool IsInline() const noexcept { return (m_inline.tag & 0x80) != 0; }
    std::size_t InlineSize() const noexcept { return m_inline.tag & 0x7F; }
    const char* Block() const noexcept;
    std::size_t OwnSize() const noexcept;
    void Clear() noexcept
    {
        m_inline.bytes[0] = '\0';
        m_inline.tag = 0x80;
    }
    void Assign(std::string_view text);
    void Release() noexcept;

    union {
        Ref m_ref;
        Inline m_inline;
    };
};

static_assert(sizeof(SharedText) == 16);
static_assert(std::endian::native == std::endian::little, "the mode byte is the size's top byte");

} // namespace harvix
