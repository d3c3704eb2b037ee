#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace harvix {

// The bytes of an address in progress. It grows by half its size, and by realloc, which moves
// a large buffer by remapping its pages rather than copying them, so that a huge address
// costs little more than its own length; a large buffer is given back when it is cleared.
//
// It may keep room in front of the bytes, so that whoever lists a huge address can take the
// buffer itself, header and all, instead of a copy (see Release).
// (Built with the scanner, its first user: see UrlScanner.cpp.)
class UrlBytes
{
public:
    // Below this a buffer is kept for the next address; above, it goes back when cleared.
    static constexpr std::size_t kKeptCapacity = std::size_t{1} << 20;

    explicit UrlBytes(std::size_t room = 0) : m_room(room) {}
    ~UrlBytes();
    UrlBytes(const UrlBytes&) = delete;
    UrlBytes& operator=(const UrlBytes&) = delete;

    void Append(const char* from, const char* to)
    {
        const auto count = static_cast<std::size_t>(to - from);
        if (count > m_capacity - m_size)
            Grow(count);
        if (count > 0)
            std::memcpy(m_data + m_size, from, count);
        m_size += count;
    }
    void Append(char byte) { Append(&byte, &byte + 1); }
    void Assign(const char* from, const char* to)
    {
        Clear();
        Append(from, to);
    }
    void Clear();
    // Room for `size` bytes in all, so that filling it to there takes no growth.
    void Reserve(std::size_t size)
    {
        if (size > m_capacity)
            Grow(size - m_size);
    }
    // Makes the size `size`; bytes past the old size are unspecified. Room beyond the capacity
    // is taken to exactly `size`, not half as much again: the one byte that cleaning may add.
    void Resize(std::size_t size);
    std::size_t Size() const { return m_size; }
    std::size_t Capacity() const { return m_capacity; }
    const char* Data() const { return m_data; }
    char* Data() { return m_data; }
    operator std::string_view() const { return {m_data, m_size}; }

    std::size_t Room() const { return m_room; }
    // Makes the buffer keep `room` bytes in front from now on; what it held is dropped.
    void SetRoom(std::size_t room);
    // Hands the buffer over and leaves this empty: the bytes begin Room() bytes into it, one
    // byte more follows them when Capacity() was above Size(), and it goes back by std::free.
    // Null when nothing was ever allocated.
    char* Release();

private:
    void Grow(std::size_t count, bool exact = false);

    char* m_block = nullptr; // as allocated; the bytes begin m_room into it
    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0; // after the room
    std::size_t m_room = 0;
};

} // namespace harvix
