#pragma once

// The byte-at-a-time forms of the searches: the generic set, and the tails of the wide ones.
// Internal to the kernels: each includes it into a namespace of its own file.

#include "core/scan/ScanKernel.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace harvix::scalar {
namespace {

constexpr std::array<bool, 256> MakeUrlTable()
{
    std::array<bool, 256> table{};
    auto range = [&](int from, int to) {
        for (int c = from; c <= to; ++c)
            table[static_cast<std::size_t>(c)] = true;
    };
    range(0x24, 0x26); // $ % &
    range(0x2D, 0x3A); // - . / 0-9 :
    range(0x3D, 0x3D); // =
    range(0x3F, 0x3F); // ?
    range(0x41, 0x5A); // A-Z
    range(0x5F, 0x5F); // _
    range(0x61, 0x7A); // a-z
    range(0x7C, 0x7C); // |
    range(0x7E, 0x7E); // ~
    return table;
}

// Full addresses: every byte but white space, control bytes and the few that RFC 3986 leaves
// out of an address, which is the same as its characters plus every byte of 0x80 or above.
constexpr std::array<bool, 256> MakeFullUrlTable()
{
    std::array<bool, 256> table{};
    for (int c = 0x21; c <= 0xFF; ++c)
        table[static_cast<std::size_t>(c)] = c != 0x7F;
    for (const char c : {'"', '<', '>', '\\', '^', '`', '{', '|', '}'})
        table[static_cast<unsigned char>(c)] = false;
    return table;
}

constexpr std::array<bool, 256> kUrlTable = MakeUrlTable();
constexpr std::array<bool, 256> kFullUrlTable = MakeFullUrlTable();

// The table-driven sets of the vector kernels, by nibbles: a byte is in the set when
// low[its low nibble] & high[its high nibble] is not 0, where high[h] = 1 << h for h < 8 and 0
// above (bytes of 0x80 and above fall out of both sets' tables).
constexpr std::array<std::uint8_t, 16> NibbleLow(const std::array<bool, 256>& set, bool inverse)
{
    std::array<std::uint8_t, 16> low{};
    for (int c = 0; c < 128; ++c) {
        if (set[static_cast<std::size_t>(c)] != inverse)
            low[static_cast<std::size_t>(c & 15)] |= static_cast<std::uint8_t>(1u << (c >> 4));
    }
    return low;
}

// The bytes that continue an address, by nibbles; none of 0x80 and above does.
constexpr std::array<std::uint8_t, 16> kUrlLow = NibbleLow(kUrlTable, false);
// The bytes that end a full address, by nibbles; none of 0x80 and above does.
constexpr std::array<std::uint8_t, 16> kFullStopLow = NibbleLow(kFullUrlTable, true);
constexpr std::array<std::uint8_t, 16> kHighBit = {1, 2, 4, 8, 16, 32, 64, 128,
                                                   0, 0, 0, 0, 0,  0,  0,  0};

inline bool IsMark(const char* p, const char* end, const SchemeMark& mark)
{
    if (mark.nul && *p == '\0')
        return true;
    if (static_cast<char>(*p | mark.fold) != mark.first)
        return false;
    const auto left = static_cast<std::size_t>(end - p);
    if (left <= mark.secondAt || p[mark.secondAt] == mark.second)
        return true;
    return mark.thirdAt != 0 && (left <= mark.thirdAt || p[mark.thirdAt] == mark.third);
}

inline const char* FindMark(const char* p, const char* end, const SchemeMark& mark)
{
    while (p != end && !IsMark(p, end, mark))
        ++p;
    return p;
}

inline const char* UrlEnd(const char* p, const char* end)
{
    while (p != end && kUrlTable[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

inline const char* FullUrlEnd(const char* p, const char* end)
{
    while (p != end && kFullUrlTable[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

inline const char* LineEnd(const char* p, const char* end)
{
    while (p != end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

inline const char* LineOrNulEnd(const char* p, const char* end)
{
    while (p != end && *p != '\r' && *p != '\n' && *p != '\0')
        ++p;
    return p;
}

inline std::uint64_t CountLineEnds(const char* p, const char* end, bool& afterCr)
{
    // Kept in a local: through the reference each byte's store waited for the one before.
    bool cr = afterCr;
    std::uint64_t count = 0;
    for (; p != end; ++p) {
        if (*p == '\n') {
            if (!cr)
                ++count;
            cr = false;
        } else {
            cr = *p == '\r';
            count += cr ? 1 : 0;
        }
    }
    afterCr = cr;
    return count;
}

// findMarkCounting as the two searches one after the other: the byte-at-a-time set's, and the
// answer every kernel's must give.
template <const char* (*kFind)(const char*, const char*, const SchemeMark&),
          std::uint64_t (*kCount)(const char*, const char*, bool&)>
const char* FindMarkThenCount(const char* p, const char* end, const SchemeMark& mark,
                              std::uint64_t& lineEnds, bool& afterCr)
{
    const char* hit = kFind(p, end, mark);
    lineEnds += kCount(p, hit, afterCr);
    return hit;
}

} // namespace
} // namespace harvix::scalar
