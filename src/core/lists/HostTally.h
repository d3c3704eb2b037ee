#pragma once

// Which sites a list's addresses point to: per host, how many distinct addresses and how many
// sightings it has. Built in one pass over the items, then handed out most first.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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
    // One distinct address and how often it was seen (0 when that is not known).
    void Add(std::string_view address, std::uint64_t sightings);
    // The hosts, most addresses first, then most sightings, then by name; the tally is empty
    // afterwards.
    std::vector<HostCount> Take();

private:
    std::unordered_map<std::string, std::size_t> m_index;
    std::vector<HostCount> m_hosts;
    std::string m_key; // reused, so that a known host costs no allocation
};

} // namespace harvix
