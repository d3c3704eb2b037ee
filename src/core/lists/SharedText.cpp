#include "core/lists/SharedText.h"

#include "core/platform/HugePages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace harvix {

// A block of texts: a reference count, then the texts, each followed by a NUL.
struct SharedText::Chunk
{
    std::uint32_t refs;
    std::uint32_t used;
    std::uint64_t capacity; // for a text of its own: that text's size and its NUL
    char* Bytes() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

// A shared block is one huge page, header included.
constexpr auto kChunkBytes = static_cast<std::uint32_t>(kHugePage - sizeof(SharedText::Chunk));
// Texts too long for a shared block (and their sizes) get a block of their own.
constexpr std::size_t kLargestShared = kChunkBytes / 8;

} // namespace

// The block new texts are appended to; it holds a reference of its own while it is current.
static SharedText::Chunk* g_current = nullptr;

const char* SharedText::Block() const noexcept
{
    return m_ref.chunk->Bytes();
}

std::size_t SharedText::OwnSize() const noexcept
{
    return static_cast<std::size_t>(m_ref.chunk->capacity - 1);
}

void SharedText::Assign(std::string_view text)
{
    if (text.size() <= kInlineMax) {
        std::memcpy(m_inline.bytes, text.data(), text.size());
        m_inline.bytes[text.size()] = '\0';
        m_inline.tag = static_cast<std::uint8_t>(0x80 | text.size());
        return;
    }
    Chunk* chunk = g_current;
    if (text.size() > kLargestShared) {
        chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + text.size() + 1));
        if (chunk == nullptr)
            throw std::bad_alloc();
        *chunk = {1, 0, text.size() + 1};
        std::memcpy(chunk->Bytes(), text.data(), text.size());
        chunk->Bytes()[text.size()] = '\0';
        m_ref = {chunk, 0, kOwnSize};
        return;
    }
    const auto need = static_cast<std::uint32_t>(text.size() + 1);
    if (chunk == nullptr || chunk->capacity - chunk->used < need) {
        auto* fresh = static_cast<Chunk*>(AllocateHuge(sizeof(Chunk) + kChunkBytes));
        *fresh = {1, 0, kChunkBytes};
        if (g_current != nullptr && --g_current->refs == 0)
            FreeHuge(g_current);
        g_current = chunk = fresh;
    }
    std::memcpy(chunk->Bytes() + chunk->used, text.data(), text.size());
    chunk->Bytes()[chunk->used + text.size()] = '\0';
    m_ref = {chunk, chunk->used, static_cast<std::uint32_t>(text.size())};
    chunk->used += need;
    ++chunk->refs;
}

void SharedText::Release() noexcept
{
    if (!IsInline() && --m_ref.chunk->refs == 0)
        FreeHuge(m_ref.chunk);
}

SharedText::SharedText(const SharedText& other) noexcept
{
    std::memcpy(static_cast<void*>(this), &other, sizeof *this);
    if (!IsInline())
        ++m_ref.chunk->refs;
}

SharedText::SharedText(SharedText&& other) noexcept
{
    std::memcpy(static_cast<void*>(this), &other, sizeof *this);
    other.Clear();
}

SharedText& SharedText::operator=(const SharedText& other) noexcept
{
    if (this != &other) {
        if (!other.IsInline())
            ++other.m_ref.chunk->refs;
        Release();
        std::memcpy(static_cast<void*>(this), &other, sizeof *this);
    }
    return *this;
}

SharedText& SharedText::operator=(SharedText&& other) noexcept
{
    if (this != &other) {
        Release();
        std::memcpy(static_cast<void*>(this), &other, sizeof *this);
        other.Clear();
    }
    return *this;
}

SharedText& SharedText::operator=(std::string_view text)
{
    SharedText fresh(text); // `text` may point into this one
    return *this = std::move(fresh);
}

} // namespace harvix
