#include "core/lists/HostTally.h"

#include <algorithm>
#include <tuple>

namespace harvix {

namespace {

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string_view HostOf(std::string_view address)
{
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos)
        return {};
    std::string_view rest = address.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    if (rest.starts_with('[')) {
        const std::size_t close = rest.find(']');
        return close == std::string_view::npos ? rest : rest.substr(0, close + 1);
    }
    return rest.substr(0, rest.find(':'));
}

std::string HostKey(std::string_view host)
{
    std::string key(host);
    std::transform(key.begin(), key.end(), key.begin(), LowerAscii);
    return key;
}

void HostTally::Add(std::string_view address, std::uint64_t sightings)
{
    const std::string_view host = HostOf(address);
    m_key.assign(host);
    std::transform(m_key.begin(), m_key.end(), m_key.begin(), LowerAscii);
    auto [at, added] = m_index.try_emplace(m_key, m_hosts.size());
    if (added)
        m_hosts.push_back({m_key, 0, 0});
    HostCount& entry = m_hosts[at->second];
    ++entry.addresses;
    entry.sightings += sightings;
}

std::vector<HostCount> HostTally::Take()
{
    std::vector<HostCount> hosts = std::move(m_hosts);
    m_hosts.clear();
    m_index.clear();
    std::sort(hosts.begin(), hosts.end(), [](const HostCount& a, const HostCount& b) {
        return std::tie(b.addresses, b.sightings, a.name) <
               std::tie(a.addresses, a.sightings, b.name);
    });
    return hosts;
}

} // namespace harvix
