#pragma once

// Tells whether what was read from a file is still the start of what it holds. A file cut
// short and written again (logrotate's copytruncate, with a logger that goes on) can grow past
// the place a reader reached before the reader looks at its size again; the bytes there then
// belong to a new text, and numbering their lines on from the old ones would be false. So the
// first and the last bytes read are kept and compared with what the file holds there now.
// Without sharing bytes by chance with the old text at both places, a new text shows.

#include <cstddef>
#include <cstdint>
#include <string>

namespace harvix {

class ReadWitness
{
public:
    // Bytes kept at each end.
    static constexpr std::size_t kKept = 512;

    // The text starts at `at`; nothing of it is read yet.
    void Start(std::uint64_t at);
    // Reading goes on at `at` in a text whose first bytes, `head`, are known.
    void Resume(std::uint64_t at, std::uint64_t start, std::string head);
    // `size` bytes were read where the last read ended.
    void Saw(const char* data, std::size_t size);
    // True when the file behind `fd` holds the kept bytes where they were read, as far as it
    // reaches there now (or cannot be read at places, as a pipe). It reads at most 2 * kKept
    // bytes.
    bool Holds(int fd) const;
    // Where the next read takes place.
    std::uint64_t End() const { return m_end; }

private:
    std::uint64_t m_start = 0;
    std::uint64_t m_end = 0;
    std::string m_head;
    std::string m_tail; // the last bytes before m_end
};

} // namespace harvix
