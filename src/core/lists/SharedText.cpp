#include "core/lists/SharedText.h"

#include "core/platform/HugePages.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace harvix {

// A block of texts: a reference count, then the texts, each followed by a NUL.
struct SharedText::Chunk
{
    std::atomic<std::uint32_t> refs;
    std::uint32_t used;
    std::uint64_t capacity; // for a text of its own: that text's size and its NUL
    char* Bytes() { return reinterpret_cast<char*>(this + 1); }
};

static_assert(sizeof(SharedText::Chunk) == SharedText::kBlockHeader);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

namespace {

SharedText::Chunk* StartChunk(void* memory, std::uint32_t used, std::uint64_t capacity) noexcept
{
    auto* chunk = static_cast<SharedText::Chunk*>(memory);
    new (&chunk->refs) std::atomic<std::uint32_t>(1);
    chunk->used = used;
    chunk->capacity = capacity;
    return chunk;
}

void Retain(SharedText::Chunk* chunk) noexcept
{
    chunk->refs.fetch_add(1, std::memory_order_relaxed);
}

void Drop(SharedText::Chunk* chunk) noexcept
{
    if (chunk->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        FreeHuge(chunk);
}

// A shared block is one huge page, header included.
constexpr auto kChunkBytes = static_cast<std::uint32_t>(kHugePage - sizeof(SharedText::Chunk));
// Texts too long for a shared block (and their sizes) get a block of their own.
constexpr std::size_t kLargestShared = kChunkBytes / 8;

} // namespace

// The block new texts are appended to, one per thread; it holds a reference of its own while it
// is current.
namespace {
struct CurrentChunk
{
    SharedText::Chunk* chunk = nullptr;
    ~CurrentChunk()
    {
        if (chunk != nullptr)
            Drop(chunk);
    }
};
thread_local CurrentChunk g_current;
} // namespace

void SharedText::StartBlock(char* block, std::size_t ownText) noexcept
{
    StartChunk(block, 0, ownText >= kOwnSize ? ownText + 1 : 0);
}

void SharedText::DropBlock(char* block) noexcept
{
    Drop(reinterpret_cast<Chunk*>(block));
}

SharedText SharedText::InBlock(char* block, std::size_t offset, std::size_t size) noexcept
{
    SharedText text;
    const char* bytes = block + offset;
    if (size <= kInlineMax) {
        std::memcpy(text.m_inline.bytes, bytes, size);
        text.m_inline.bytes[size] = '\0';
        text.m_inline.tag = static_cast<std::uint8_t>(0x80 | size);
        return text;
    }
    auto* chunk = reinterpret_cast<Chunk*>(block);
    Retain(chunk);
    text.m_ref = {chunk, static_cast<std::uint32_t>(offset - kBlockHeader),
                  size < kOwnSize ? static_cast<std::uint32_t>(size) : kOwnSize};
    return text;
}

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
    Chunk* chunk = g_current.chunk;
    if (text.size() > kLargestShared) {
        void* memory = std::malloc(sizeof(Chunk) + text.size() + 1);
        if (memory == nullptr)
            throw std::bad_alloc();
        chunk = StartChunk(memory, 0, text.size() + 1);
        std::memcpy(chunk->Bytes(), text.data(), text.size());
        chunk->Bytes()[text.size()] = '\0';
        m_ref = {chunk, 0, kOwnSize};
        return;
    }
    const auto need = static_cast<std::uint32_t>(text.size() + 1);
    if (chunk == nullptr || chunk->capacity - chunk->used < need) {
        Chunk* fresh = StartChunk(AllocateHuge(sizeof(Chunk) + kChunkBytes), 0, kChunkBytes);
        if (g_current.chunk != nullptr)
            Drop(g_current.chunk);
        g_current.chunk = chunk = fresh;
    }
    std::memcpy(chunk->Bytes() + chunk->used, text.data(), text.size());
    chunk->Bytes()[chunk->used + text.size()] = '\0';
    m_ref = {chunk, chunk->used, static_cast<std::uint32_t>(text.size())};
    chunk->used += need;
    Retain(chunk);
}

void SharedText::Release() noexcept
{
    if (!IsInline())
        Drop(m_ref.chunk);
}

SharedText::SharedText(const SharedText& other) noexcept
{
    std::memcpy(static_cast<void*>(this), &other, sizeof *this);
    if (!IsInline())
        Retain(m_ref.chunk);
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
            Retain(other.m_ref.chunk);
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
