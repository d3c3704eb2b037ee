#pragma once

// Which sites a list's addresses point to: per host, how many distinct addresses and how many
// sightings it has. Built in one pass over the items: a million addresses with nearly as many
// hosts must be counted and ordered in well under a tenth of a second, so the hosts live in one
// table of numbers, found through a hash of their bytes, and are put in order through a vector
// of ids. Their names are copied only where they must be: fresh memory is what a million hosts
// cost most.

#include "core/platform/HugePages.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace harvix {

// The host of an address, as written: what follows "://" up to the path, query or fragment,
// without user information or port ("http://me@Example.org:8080/a" gives "Example.org"; a
// bracketed IPv6 host keeps its brackets). Empty when the address has no "://".
std::string_view HostOf(std::string_view address);

// Hosts compare without regard to ASCII case, as the web does.
std::string HostKey(std::string_view host);

struct HostCount
{
    std::string name; // lower case
    std::uint64_t addresses = 0;
    std::uint64_t sightings = 0;
};

class HostTally
{
public:
    // Hosts are numbered from 0 in the order they were first counted.
    using Id = std::uint32_t;
    static constexpr Id kNone = ~Id(0);

    enum class Order
    {
        Name,
        Addresses, // ties by sightings
        Sightings  // ties by addresses
    };

    // One distinct address and how often it was seen (0 when that is not known); its host's id.
    Id Add(std::string_view address, std::uint64_t sightings);
    struct Sighted
    {
        std::string_view address;
        std::uint64_t sightings;
        // The address's bytes stay where they are, unchanged, for as long as the tally is
        // used: its host's name can be a view of them instead of a copy (still a copy when it
        // is written with capitals).
        bool lasting = false;
    };
    // The same for many addresses at once, faster: the table is looked up for several of them
    // at a time, so that their cache misses overlap.
    void Add(std::span<const Sighted> addresses);
    // `addresses` and `sightings` counted for `host`; its id. A host's addresses stop at
    // 4,294,967,295, more than a list can hold.
    Id Count(std::string_view host, std::uint64_t addresses, std::uint64_t sightings);

    // Room for the hosts of `addresses` addresses at most, so that counting them never has to
    // grow the table.
    void Reserve(std::size_t addresses);

    // Gives back what Reserve took beyond the hosts counted.
    void ShrinkToFit();

    std::size_t Size() const { return m_hosts.size(); }
    bool Empty() const { return m_hosts.empty(); }
    // In lower case.
    std::string_view Name(Id id) const;
    std::uint64_t Addresses(Id id) const { return m_hosts[id].addresses; }
    std::uint64_t Sightings(Id id) const { return m_hosts[id].sightings; }
    // The largest counts of any host (0 when there is none).
    std::uint64_t MostAddresses() const { return m_mostAddresses; }
    std::uint64_t MostSightings() const { return m_mostSightings; }
    // The id of `host` in any case, or kNone.
    Id Find(std::string_view host) const;

    // Every id in `order`. Hosts with equal counts stay in first-seen order, whichever way the
    // counts go; by name descending is the reverse of ascending.
    using Ids = std::vector<Id, HugePageAllocator<Id>>;
    Ids Sorted(Order order, bool descending) const;

    // The hosts, most addresses first, then most sightings, then first seen first; the tally is
    // empty afterwards.
    std::vector<HostCount> Take();
    // Keeping the room of the table and the hosts, a tally counted again about as large
    // touches little fresh memory.
    void Clear(bool keepRoom = false);

private:
    // 24 bytes: a million hosts are mostly fresh memory, and its first touch is what counting
    // them costs most. The name is in m_names or, lasting, in an address.
    struct Host
    {
        const char* name;
        std::uint32_t size;
        std::uint32_t addresses; // stops at its largest value
        std::uint64_t sightings;
    };

    // 0 when free; else the host's id + 1 in the low m_idBits bits and, above them, as many
    // bits of its hash as are left (a name is compared only when they agree).
    using Slot = std::uint32_t;
    template <typename T> using LargeVector = std::vector<T, HugePageAllocator<T>>;
    using NameBlock = LargeVector<char>;

    // Room in the table must have been made.
    Id Insert(std::string_view host, std::uint64_t hash, bool copy, std::uint64_t addresses,
              std::uint64_t sightings);
    // `host` in lower case, in m_names.
    const char* Stored(std::string_view host);
    std::size_t SlotOf(std::string_view host, std::uint64_t hash) const;
    Slot TagOf(std::uint64_t hash) const;
    void Rehash(std::size_t slots);
    bool SameName(const Host& host, std::string_view name) const;
    Ids ByName() const;
    Ids ByCounts(Order order, bool descending) const;
    template <typename Key>
    static void RadixSort(LargeVector<Key>& keys, std::uint64_t varies, Ids& into);

    // A million hosts are looked up at random: each look-up should cost one cache miss, and
    // fresh memory comes in huge pages.
    LargeVector<Host> m_hosts;
    // The names copied, in lower case, back to back in blocks that never move: growing one
    // block would copy every name and touch twice the memory.
    std::vector<NameBlock> m_names;
    std::size_t m_nameBytes = 0;
    LargeVector<Slot> m_slots; // open addressing, a power of two, at most half full
    int m_idBits = 0;          // log2 of the slots: the ids stay below half of them
    std::uint64_t m_mostAddresses = 0;
    std::uint64_t m_mostSightings = 0;
};

} // namespace harvix
