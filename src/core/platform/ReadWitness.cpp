#include "core/platform/ReadWitness.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace harvix {
namespace {

// Whether the file holds `bytes` at `at`, as far as it reaches there now: bytes that are gone
// with a file that shrank were true when they were read, and nothing else has come in their
// place. A read that fails is left to the reader's own reads to report.
bool HoldsAt(int fd, std::uint64_t at, const std::string& bytes)
{
    if (bytes.empty())
        return true;
    char buffer[ReadWitness::kKept];
    std::size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t n =
            ::pread(fd, buffer + have, bytes.size() - have, static_cast<off_t>(at + have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return true;
        if (n == 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    return std::memcmp(buffer, bytes.data(), have) == 0;
}

} // namespace

void ReadWitness::Start(std::uint64_t at)
{
    m_start = at;
    m_end = at;
    m_head.clear();
    m_tail.clear();
}

void ReadWitness::Resume(std::uint64_t at, std::uint64_t start, std::string head)
{
    m_start = start;
    m_end = at;
    m_head = std::move(head);
    m_head.resize(std::min(m_head.size(), kKept));
    m_tail.clear();
}

void ReadWitness::Saw(const char* data, std::size_t size)
{
    if (m_end == m_start + m_head.size() && m_head.size() < kKept)
        m_head.append(data, std::min(size, kKept - m_head.size()));
    if (size >= kKept) {
        m_tail.assign(data + size - kKept, kKept);
    } else {
        const std::size_t keep = std::min(m_tail.size(), kKept - size);
        m_tail.erase(0, m_tail.size() - keep);
        m_tail.append(data, size);
    }
    m_end += size;
}

bool ReadWitness::Holds(int fd) const
{
    return HoldsAt(fd, m_start, m_head) && HoldsAt(fd, m_end - m_tail.size(), m_tail);
}

} // namespace harvix
