#include "core/lists/HostTally.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <utility>

namespace harvix {

namespace {

// Multiplying a byte value by this repeats it in all eight bytes: 0x7F * kOnes is
// 0x7F7F7F7F7F7F7F7F.
constexpr std::uint64_t kOnes = 0x0101010101010101;

// Works without the locale and leaves bytes of 0x80 and above as they are, so it agrees with
// LowerAscii8 on every byte.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Eight bytes with ASCII capitals made small, all at once.
std::uint64_t LowerAscii8(std::uint64_t bytes)
{
    const std::uint64_t low = bytes & (0x7F * kOnes);
    // With the top bits masked off, a sum reaches at most 0x7F + 0x3F = 0xBE, so nothing carries
    // into the next byte. The top bit of each byte then answers the question: 'A' gives 0x41 +
    // 0x3F = 0x80, '@' only 0x7F.
    const std::uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
    const std::uint64_t aboveZ = low + (0x80 - 'Z' - 1) * kOnes;
    // Shifting the marker 0x80 right by two gives 0x20, the bit between the cases: 0x41 becomes
    // 0x61. `~bytes` leaves out bytes that had their top bit set from the start, such as those of
    // UTF-8.
    const std::uint64_t capital = atLeastA & ~aboveZ & ~bytes & (0x80 * kOnes);
    return bytes | (capital >> 2);
}

// Reads no further than `size`; a short tail leaves the other bytes zero.
std::uint64_t Load(const char* bytes, std::size_t size)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, std::min<std::size_t>(size, 8));
    return word;
}

// Bytes equal to `c`: their top bit set, every other bit clear.
std::uint64_t Equal(std::uint64_t bytes, char c)
{
    const std::uint64_t x = bytes ^ (kOnes * static_cast<unsigned char>(c));
    return ~(((x & (0x7F * kOnes)) + 0x7F * kOnes) | x | (0x7F * kOnes));
}

// The same for any case of the same host: eight bytes a step, the last ones padded with 0, so
// that a host can be hashed while it is looked for in its address.
struct Hash
{
    std::uint64_t hash = 0x9E3779B97F4A7C15;
    bool capitals = false;

    void Step(std::uint64_t bytes)
    {
        const std::uint64_t lower = LowerAscii8(bytes);
        capitals |= lower != bytes;
        hash ^= lower;
        hash *= 0xBF58476D1CE4E5B9;
        hash ^= hash >> 31;
    }
    std::uint64_t Done(std::size_t size) const
    {
        std::uint64_t h = (hash ^ size) * 0x94D049BB133111EB;
        return h ^ (h >> 32);
    }
};

Hash HashSteps(std::string_view host)
{
    Hash hash;
    for (std::size_t at = 0; at < host.size(); at += 8)
        hash.Step(Load(host.data() + at, host.size() - at));
    return hash;
}

std::uint64_t HashOf(std::string_view host)
{
    return HashSteps(host).Done(host.size());
}

struct Located
{
    std::string_view host;
    std::uint64_t hash;
    bool capitals;
};

// HostOf and HashOf at once, for the usual address: "http://" or "https://" and a host without
// user information or port, read eight bytes a step.
Located Locate(std::string_view address)
{
    const char* bytes = address.data();
    const std::size_t size = address.size();
    std::size_t begin = 0;
    if (size >= 8 && std::memcmp(bytes, "http://", 7) == 0)
        begin = 7;
    else if (size >= 9 && std::memcmp(bytes, "https://", 8) == 0)
        begin = 8;
    if (begin == 0 || bytes[begin] == '[') {
        const std::string_view host = HostOf(address);
        const Hash hash = HashSteps(host);
        return {host, hash.Done(host.size()), hash.capitals};
    }
    Hash hash;
    std::size_t at = begin;
    for (;;) {
        const std::size_t left = size - at;
        const std::uint64_t word = left >= 8 ? Load(bytes + at, 8) : Load(bytes + at, left);
        const std::uint64_t stops = Equal(word, '/') | Equal(word, '?') | Equal(word, '#');
        // Padding is 0, never a stop: a host that ends the address ends with its bytes.
        const std::size_t in =
            stops != 0 ? std::countr_zero(stops) / 8 : std::min<std::size_t>(left, 8);
        const std::uint64_t kept = in == 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (in * 8)) - 1;
        if (((Equal(word, '@') | Equal(word, ':')) & kept) != 0) {
            const std::string_view host = HostOf(address);
            const Hash slow = HashSteps(host);
            return {host, slow.Done(host.size()), slow.capitals};
        }
        if (in > 0)
            hash.Step(word & kept);
        at += in;
        if (in < 8)
            break;
    }
    return {{bytes + begin, at - begin}, hash.Done(at - begin), hash.capitals};
}

// The first eight bytes of `name` from `at` as a number that orders as the bytes do.
std::uint64_t OrderWord(std::string_view name, std::size_t at)
{
    if (at >= name.size())
        return 0;
    const std::uint64_t word = Load(name.data() + at, name.size() - at);
    // A little-endian load puts the first byte lowest, where it would weigh least. Swapped, "ab"
    // becomes 0x6162000000000000, and the zero padding places a shorter name before a longer one
    // that starts with it.
    if constexpr (std::endian::native == std::endian::little)
        return __builtin_bswap64(word);
    return word;
}

} // namespace

// The result is a view into `address`, valid only as long as that text is.
std::string_view HostOf(std::string_view address)
{
    // Nearly every address starts with its scheme: the "://" right after it is found without
    // a search. One pass over the rest finds the host's end, the last '@' and the port's ':'.
    const auto inScheme = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '-' || c == '.';
    };
    std::size_t scheme = 0;
    while (scheme < address.size() && inScheme(address[scheme]))
        ++scheme;
    if (address.substr(scheme, 3) != "://") {
        scheme = address.find("://");
        if (scheme == std::string_view::npos)
            return {};
    }
    const char* begin = address.data() + scheme + 3;
    const char* end = address.data() + address.size();
    const char* colon = nullptr;
    const char* stop = begin;
    for (; stop != end; ++stop) {
        const char c = *stop;
        if (c == '/' || c == '?' || c == '#')
            break;
        if (c == '@') {
            begin = stop + 1;
            colon = nullptr;
        } else if (c == ':' && colon == nullptr) {
            colon = stop;
        }
    }
    const std::string_view rest(begin, static_cast<std::size_t>(stop - begin));
    // Must come before `colon` is used, since the colons inside an IPv6 address set it:
    // "[::1]:8080" gives "[::1]". Without a closing bracket the whole rest is the host.
    if (rest.starts_with('[')) {
        const std::size_t close = rest.find(']');
        return close == std::string_view::npos ? rest : rest.substr(0, close + 1);
    }
    return {begin, static_cast<std::size_t>((colon != nullptr ? colon : stop) - begin)};
}

// Lowers as Stored does, so the key of a host equals its name in the tally.
std::string HostKey(std::string_view host)
{
    std::string key(host);
    std::transform(key.begin(), key.end(), key.begin(), LowerAscii);
    return key;
}

HostTally::Id HostTally::Add(std::string_view address, std::uint64_t sightings)
{
    // An address without a host is counted too, under the empty name.
    return Count(HostOf(address), 1, sightings);
}

void HostTally::Add(std::span<const Sighted> addresses)
{
    constexpr std::size_t kAhead = 16;
    Located hosts[kAhead];
    for (std::size_t first = 0; first < addresses.size(); first += kAhead) {
        const std::size_t count = std::min(kAhead, addresses.size() - first);
        if ((m_hosts.size() + count) * 2 >= m_slots.size())
            Rehash(std::max<std::size_t>(64, m_slots.size() * 2));
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = 0; i < count; ++i) {
            hosts[i] = Locate(addresses[first + i].address);
            __builtin_prefetch(&m_slots[hosts[i].hash & mask]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const Sighted& address = addresses[first + i];
            Insert(hosts[i].host, hosts[i].hash, !address.lasting || hosts[i].capitals, 1,
                   address.sightings);
        }
    }
}

void HostTally::Reserve(std::size_t addresses)
{
    // The size stays a power of two because SlotOf masks instead of dividing: 1000 addresses give
    // 2048 slots.
    std::size_t slots = 64;
    while (slots < addresses * 2)
        slots *= 2;
    if (slots > m_slots.size())
        Rehash(slots);
    m_hosts.reserve(addresses);
}

void HostTally::ShrinkToFit()
{
    std::size_t slots = 64;
    // Stops strictly above twice the hosts, so that the next Count does not grow the table again
    // at once: 31 hosts fit 64 slots, 32 take 128.
    while (slots <= m_hosts.size() * 2)
        slots *= 2;
    if (slots < m_slots.size())
        Rehash(slots);
    if (m_hosts.capacity() > m_hosts.size() * 2)
        m_hosts.shrink_to_fit();
}

HostTally::Id HostTally::Count(std::string_view host, std::uint64_t addresses,
                               std::uint64_t sightings)
{
    if (m_hosts.size() * 2 >= m_slots.size())
        Rehash(std::max<std::size_t>(64, m_slots.size() * 2));
    return Insert(host, HashOf(host), true, addresses, sightings);
}

HostTally::Id HostTally::Insert(std::string_view host, std::uint64_t hash, bool copy,
                                std::uint64_t addresses, std::uint64_t sightings)
{
    Slot& slot = m_slots[SlotOf(host, hash)];
    const Slot ids = static_cast<Slot>((std::uint64_t(1) << m_idBits) - 1);
    if (slot == 0) {
        m_hosts.push_back(
            {copy ? Stored(host) : host.data(), static_cast<std::uint32_t>(host.size()), 0, 0});
        slot = TagOf(hash) | static_cast<Slot>(m_hosts.size());
    }
    Host& counted = m_hosts[(slot & ids) - 1];
    constexpr std::uint32_t kMost = std::numeric_limits<std::uint32_t>::max();
    counted.addresses = addresses >= kMost - counted.addresses
                            ? kMost
                            : counted.addresses + static_cast<std::uint32_t>(addresses);
    counted.sightings += sightings;
    m_mostAddresses = std::max<std::uint64_t>(m_mostAddresses, counted.addresses);
    m_mostSightings = std::max(m_mostSightings, counted.sightings);
    return (slot & ids) - 1;
}

const char* HostTally::Stored(std::string_view host)
{
    if (m_names.empty() || m_names.back().capacity() - m_names.back().size() < host.size()) {
        // Small for a few hosts, 2 MiB pieces for many.
        NameBlock block;
        block.reserve(std::max(host.size(), std::clamp<std::size_t>(m_nameBytes, 4096, kHugePage)));
        m_names.push_back(std::move(block));
    }
    NameBlock& block = m_names.back();
    const std::size_t at = block.size();
    block.resize(at + host.size());
    std::transform(host.begin(), host.end(), block.begin() + static_cast<std::ptrdiff_t>(at),
                   LowerAscii);
    m_nameBytes += host.size();
    return block.data() + at;
}

std::string_view HostTally::Name(Id id) const
{
    const Host& host = m_hosts[id];
    return {host.name, host.size};
}

HostTally::Id HostTally::Find(std::string_view host) const
{
    if (m_slots.empty())
        return kNone;
    const Slot slot = m_slots[SlotOf(host, HashOf(host))];
    if (slot == 0)
        return kNone;
    return (slot & static_cast<Slot>((std::uint64_t(1) << m_idBits) - 1)) - 1;
}

HostTally::Slot HostTally::TagOf(std::uint64_t hash) const
{
    // The top bits of the hash: the slot's place comes from the low ones.
    return m_idBits >= 32 ? 0 : static_cast<Slot>(hash >> (32 + m_idBits) << m_idBits);
}

std::size_t HostTally::SlotOf(std::string_view host, std::uint64_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    const Slot ids = static_cast<Slot>((std::uint64_t(1) << m_idBits) - 1);
    const Slot tag = TagOf(hash);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot slot = m_slots[at];
        if (slot == 0 || ((slot & ~ids) == tag && SameName(m_hosts[(slot & ids) - 1], host)))
            return at;
    }
}

bool HostTally::SameName(const Host& host, std::string_view name) const
{
    if (host.size != name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (host.name[i] != LowerAscii(name[i]))
            return false;
    }
    return true;
}

void HostTally::Rehash(std::size_t slots)
{
    // Ids and tags share 32 bits: more than 2^31 hosts would take more memory than there is.
    if (slots > (std::uint64_t(1) << 32))
        throw std::bad_alloc();
    m_slots.assign(slots, 0);
    m_idBits = std::countr_zero(slots);
    const std::size_t mask = slots - 1;
    for (std::size_t id = 0; id < m_hosts.size(); ++id) {
        const std::uint64_t hash = HashOf(Name(static_cast<Id>(id)));
        std::size_t at = hash & mask;
        while (m_slots[at] != 0)
            at = (at + 1) & mask;
        m_slots[at] = TagOf(hash) | static_cast<Slot>(id + 1);
    }
}

HostTally::Ids HostTally::Sorted(Order order, bool descending) const
{
    if (order != Order::Name)
        return ByCounts(order, descending);
    Ids ids = ByName();
    // Names are distinct, so reversing is exact; with counts it would also turn round the
    // first-seen order of ties.
    if (descending)
        std::reverse(ids.begin(), ids.end());
    return ids;
}

HostTally::Ids HostTally::ByCounts(Order order, bool descending) const
{
    // Equal counts keep first-seen order: a stable sort of the ids as they are. Comparing a
    // million keys would take most of the time allowed; both counts usually fit a number of 32
    // bits together, which a radix sort orders in a pass or two.
    using Counts = std::pair<std::uint64_t, std::uint64_t>;
    const auto key = [&](const Host& h) {
        return order == Order::Sightings ? Counts(h.sightings, h.addresses)
                                         : Counts(h.addresses, h.sightings);
    };
    const std::uint64_t most[2] = {order == Order::Sightings ? m_mostSightings : m_mostAddresses,
                                   order == Order::Sightings ? m_mostAddresses : m_mostSightings};
    Ids ids(m_hosts.size());
    constexpr std::uint64_t kHalf = std::numeric_limits<std::uint32_t>::max();
    if (most[0] > kHalf || most[1] > kHalf) {
        std::iota(ids.begin(), ids.end(), Id(0));
        std::stable_sort(ids.begin(), ids.end(), [&](Id a, Id b) {
            return descending ? key(m_hosts[a]) > key(m_hosts[b])
                              : key(m_hosts[a]) < key(m_hosts[b]);
        });
        return ids;
    }
    // The second count in the low bits, the first above it; descending turns every bit over.
    const int low = std::bit_width(most[1]);
    if (const int bits = std::bit_width(most[0]) + low; bits <= 16) {
        // Small counts, the usual case: one counting pass straight from the hosts, no keys
        // stored (that would be fresh memory as large as the ids).
        const std::uint64_t all = (std::uint64_t(1) << bits) - 1;
        const auto packed = [&](const Host& h) {
            const auto [first, second] = key(h);
            const std::uint64_t k = first << low | second;
            return descending ? ~k & all : k;
        };
        std::vector<std::size_t> start(std::size_t(1) << bits);
        for (const Host& host : m_hosts)
            ++start[packed(host)];
        std::size_t at = 0;
        for (std::size_t& s : start)
            at += std::exchange(s, at);
        for (std::size_t i = 0; i < m_hosts.size(); ++i)
            ids[start[packed(m_hosts[i])]++] = static_cast<Id>(i);
        return ids;
    }
    const auto sorted = [&]<typename Number>(Number) {
        const int bits = std::bit_width(most[0]) + low;
        const std::uint64_t all = bits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
        struct Keyed
        {
            Number key;
            Id id;
        };
        LargeVector<Keyed> keyed(m_hosts.size());
        Number any = 0;
        Number every = static_cast<Number>(all);
        for (std::size_t i = 0; i < keyed.size(); ++i) {
            const auto [first, second] = key(m_hosts[i]);
            const std::uint64_t packed = first << low | second;
            const auto k = static_cast<Number>(descending ? ~packed & all : packed);
            keyed[i] = {k, static_cast<Id>(i)};
            any |= k;
            every &= k;
        }
        RadixSort(keyed, std::uint64_t(any ^ every), ids);
    };
    if (std::bit_width(most[0]) + std::bit_width(most[1]) <= 32)
        sorted(std::uint32_t(0));
    else
        sorted(std::uint64_t(0));
    return ids;
}

// Each pass keeps the order of equal digits, which preserves the work of earlier passes and leaves
// ties as first seen. `into` must already have the size of `keyed`, whose contents are used up as
// working space.
template <typename Keyed>
void HostTally::RadixSort(LargeVector<Keyed>& keyed, std::uint64_t varies, Ids& into)
{
    // 16 bits a pass, from the lowest; digits that are the same in every key are skipped. The
    // last pass puts the ids in their places directly.
    constexpr int kBits = 16;
    constexpr std::uint64_t kDigit = (std::uint64_t(1) << kBits) - 1;
    std::vector<int> shifts;
    for (int shift = 0; shift < int(sizeof(Keyed::key) * 8); shift += kBits) {
        if ((varies >> shift & kDigit) != 0)
            shifts.push_back(shift);
    }
    LargeVector<Keyed> spare;
    std::vector<std::size_t> start(std::size_t(1) << kBits);
    for (std::size_t pass = 0; pass < shifts.size(); ++pass) {
        const int shift = shifts[pass];
        std::fill(start.begin(), start.end(), 0);
        for (const Keyed& k : keyed)
            ++start[k.key >> shift & kDigit];
        std::size_t at = 0;
        // Turns counts into first positions: {2, 0, 3} becomes {0, 2, 2}.
        for (std::size_t& s : start)
            at += std::exchange(s, at);
        if (pass + 1 == shifts.size()) {
            for (const Keyed& k : keyed)
                into[start[k.key >> shift & kDigit]++] = k.id;
            return;
        }
        spare.resize(keyed.size());
        for (const Keyed& k : keyed)
            spare[start[k.key >> shift & kDigit]++] = k;
        keyed.swap(spare);
    }
    // Reached only when no digit differs: all keys are equal and already in first-seen order.
    for (std::size_t i = 0; i < keyed.size(); ++i)
        into[i] = keyed[i].id;
}

HostTally::Ids HostTally::ByName() const
{
    // Each key carries the first 16 bytes of its name as numbers; only names that agree that
    // far are compared in full.
    struct Key
    {
        std::uint64_t name[2];
        Id id;
    };
    LargeVector<Key> keys(m_hosts.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string_view name = Name(static_cast<Id>(i));
        keys[i] = {{OrderWord(name, 0), OrderWord(name, 8)}, static_cast<Id>(i)};
    }
    // The words order as unsigned bytes, just as string_view compares, so both steps agree. An
    // unstable sort will do because no two hosts share a name.
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.name[0] != b.name[0])
            return a.name[0] < b.name[0];
        if (a.name[1] != b.name[1])
            return a.name[1] < b.name[1];
        return Name(a.id) < Name(b.id);
    });
    Ids ids(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        ids[i] = keys[i].id;
    return ids;
}

std::vector<HostCount> HostTally::Take()
{
    std::vector<HostCount> hosts;
    hosts.reserve(m_hosts.size());
    // Names are copied out before Clear, which frees the blocks they lie in.
    for (const Id id : Sorted(Order::Addresses, true))
        hosts.push_back({std::string(Name(id)), Addresses(id), Sightings(id)});
    Clear();
    return hosts;
}

void HostTally::Clear(bool keepRoom)
{
    // The names copied go either way: most hosts are usually views.
    m_names = {};
    m_nameBytes = 0;
    if (keepRoom) {
        m_hosts.clear();
        std::fill(m_slots.begin(), m_slots.end(), Slot(0));
    } else {
        m_hosts = {};
        m_slots = {};
        m_idBits = 0;
    }
    m_mostAddresses = m_mostSightings = 0;
}

} // namespace harvix
