#include "core/extract/UrlCleaner.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace harvix {
namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

void Put(std::string& out, std::string_view text)
{
    out += text;
}

void Put(std::string& out, char c)
{
    out += c;
}

void Put(UrlBytes& out, std::string_view text)
{
    out.Append(text.data(), text.data() + text.size());
}

void Put(UrlBytes& out, char c)
{
    out.Append(c);
}

// The cleaned form written over the address itself. Each piece of it is no longer than what it
// comes from and lands at or before where it was read, so copying forward never overwrites a
// byte still to be read; the one piece that grows (an empty path written "/") is put in first.
struct InPlace
{
    char* data;
    std::size_t size = 0;
};

void Put(InPlace& out, std::string_view text)
{
    if (!text.empty() && text.data() != out.data + out.size)
        std::memmove(out.data + out.size, text.data(), text.size());
    out.size += text.size();
}

void Put(InPlace& out, char c)
{
    out.data[out.size++] = c;
}

template <typename Out> void AppendLower(Out& out, std::string_view text)
{
    for (const char c : text)
        Put(out, Lower(c));
}

// The simple lower case of a letter written in two bytes of UTF-8 (Latin-1, Latin Extended-A,
// Greek, Cyrillic) whose lower case is written in two as well; any other code point as it is.
// A host is cleaned in place, so no letter may grow; those whose lower case is longer (U+0130)
// or that need more than a table (decomposed accents) are left for IDNA, which this is not.
char32_t LowerTwoByteLetter(char32_t c)
{
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c % 2 == 0 ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return c % 2 == 1 ? c + 1 : c;
    switch (c) {
    case 0x178:
        return 0xFF;
    case 0x386:
        return 0x3AC;
    case 0x388:
    case 0x389:
    case 0x38A:
        return c + 0x25;
    case 0x38C:
        return 0x3CC;
    case 0x38E:
    case 0x38F:
        return c + 0x3F;
    default:
        return c;
    }
}

// A host in lower case: ASCII letters, and the letters above written in two bytes; bytes that
// are not UTF-8 stay as they are.
template <typename Out> void AppendLowerHost(Out& out, std::string_view host)
{
    for (std::size_t i = 0; i < host.size(); ++i) {
        const auto lead = static_cast<unsigned char>(host[i]);
        const auto next = i + 1 < host.size() ? static_cast<unsigned char>(host[i + 1]) : 0;
        if (lead < 0xC2 || lead > 0xDF || (next & 0xC0) != 0x80) {
            Put(out, Lower(host[i]));
            continue;
        }
        const char32_t lower = LowerTwoByteLetter((char32_t(lead & 0x1F) << 6) | (next & 0x3F));
        Put(out, static_cast<char>(0xC0 | (lower >> 6)));
        Put(out, static_cast<char>(0x80 | (lower & 0x3F)));
        ++i;
    }
}

// A port of digits without its leading zeros ("080" is port 80); anything else as written.
std::string_view PortNumber(std::string_view port)
{
    if (port.empty() || port.find_first_not_of("0123456789") != std::string_view::npos)
        return port;
    const std::size_t first = port.find_first_not_of('0');
    return first == std::string_view::npos ? port.substr(port.size() - 1) : port.substr(first);
}

bool EqualsLower(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (Lower(text[i]) != lower[i])
            return false;
    }
    return true;
}

constexpr std::string_view kTrackingPrefix = "utm_";
constexpr std::array<std::string_view, 8> kTrackingNames = {"fbclid", "gclid",  "dclid", "msclkid",
                                                            "mc_eid", "mc_cid", "_ga",   "yclid"};

// The first bytes of the tracking names: a parameter that starts with none of them is kept
// without a closer look.
constexpr std::array<bool, 256> MakeTrackingFirst()
{
    std::array<bool, 256> table{};
    table[static_cast<unsigned char>(kTrackingPrefix[0])] = true;
    for (const std::string_view name : kTrackingNames)
        table[static_cast<unsigned char>(name[0])] = true;
    return table;
}

constexpr std::array<bool, 256> kTrackingFirst = MakeTrackingFirst();

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

// The bytes IsClean looks for, as bit flags.
enum : unsigned
{
    kStop = 1,     // ends the host part: / ? #
    kHostBad = 2,  // in the host part, may make cleaning change it: A-Z, non-ASCII, : and @
    kQuery = 4,    // ? #
    kParameter = 8 // ends a parameter: & #
};

constexpr std::array<unsigned char, 256> MakeClasses()
{
    std::array<unsigned char, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c)
        table[static_cast<std::size_t>(c)] = kHostBad;
    for (int c = 0x80; c <= 0xFF; ++c)
        table[static_cast<std::size_t>(c)] = kHostBad;
    table[':'] = table['@'] = kHostBad;
    table['/'] = kStop;
    table['?'] = kStop | kQuery;
    table['#'] = kStop | kQuery | kParameter;
    table['&'] = kParameter;
    return table;
}

constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

#if defined(__SSE2__)
inline unsigned Equal(__m128i v, char c)
{
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

// Bytes of the 16 at `v` that are in `classes`.
inline unsigned MaskOf(__m128i v, unsigned classes)
{
    unsigned mask = 0;
    if (classes & kStop)
        mask |= Equal(v, '/') | Equal(v, '?') | Equal(v, '#');
    if (classes & kHostBad) {
        const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('A'));
        mask |= static_cast<unsigned>(_mm_movemask_epi8(
                    _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8('Z' - 'A')), d))) |
                static_cast<unsigned>(_mm_movemask_epi8(v)) | Equal(v, ':') | Equal(v, '@');
    }
    if (classes & kQuery)
        mask |= Equal(v, '?') | Equal(v, '#');
    if (classes & kParameter)
        mask |= Equal(v, '&') | Equal(v, '#');
    return mask;
}
#endif

// The first place at or after `from` whose byte is in `classes`, or the size.
std::size_t FindClass(std::string_view text, std::size_t from, unsigned classes)
{
    const std::size_t n = text.size();
#if defined(__SSE2__)
    if (n >= 16) {
        const char* data = text.data();
        for (; n - from >= 16; from += 16) {
            const unsigned mask =
                MaskOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from)), classes);
            if (mask != 0)
                return from + static_cast<std::size_t>(__builtin_ctz(mask));
        }
        if (from == n)
            return n;
        // The last 16 bytes, less those already looked at.
        const unsigned mask =
            MaskOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + n - 16)), classes) >>
            (from - (n - 16));
        return mask != 0 ? from + static_cast<std::size_t>(__builtin_ctz(mask)) : n;
    }
#endif
    while (from < n && (kClasses[static_cast<unsigned char>(text[from])] & classes) == 0)
        ++from;
    return from;
}

// True when CleanUrl would give `url` back unchanged. It may answer false for some that would
// (a port, a user part, capitals in the user part): those take the full path.
bool IsClean(std::string_view url)
{
    // The scanner's addresses start with the scheme, nearly always in lower case.
    std::size_t schemeEnd = url.starts_with("http://") ? 4 : url.starts_with("https://") ? 5 : 0;
    if (schemeEnd == 0) {
        schemeEnd = url.find("://");
        if (schemeEnd == std::string_view::npos)
            return true;
        for (std::size_t i = 0; i < schemeEnd; ++i) {
            if (IsUpper(url[i]))
                return false;
        }
    }
    const std::size_t n = url.size();
    const std::size_t authorityStart = schemeEnd + 3;
    std::size_t i = FindClass(url, authorityStart, kStop | kHostBad);
    if (i < n && (kClasses[static_cast<unsigned char>(url[i])] & kStop) == 0)
        return false;
    if ((i == n || url[i] != '/') && i != authorityStart)
        return false; // an empty path, written "/" when cleaned
    i = FindClass(url, i, kQuery);
    if (i == n || url[i] != '?')
        return true;
    // Parameters up to the fragment: none may be empty (an empty query is kept as written)
    // or a tracking one.
    for (std::size_t start = i + 1;;) {
        const std::size_t end = FindClass(url, start, kParameter);
        if (start == end && (start != i + 1 || (end < n && url[end] == '&')))
            return false;
        if (start < end && kTrackingFirst[static_cast<unsigned char>(url[start])]) {
            const std::string_view parameter = url.substr(start, end - start);
            if (IsTrackingParameter(parameter.substr(0, parameter.find('='))))
                return false;
        }
        if (end == n || url[end] == '#')
            return true;
        start = end + 1;
    }
}

// Appends the cleaned form of `url` to `out`.
template <typename Out> void Clean(std::string_view url, Out& out)
{
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) {
        Put(out, url);
        return;
    }
    const std::string_view scheme = url.substr(0, schemeEnd);
    AppendLower(out, scheme);
    Put(out, "://");
    std::string_view rest = url.substr(schemeEnd + 3);

    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    rest.remove_prefix(authority.size());
    // The user part is kept as written; only the host is a name without case.
    const std::size_t at = authority.rfind('@');
    const std::string_view user =
        at == std::string_view::npos ? std::string_view{} : authority.substr(0, at + 1);
    std::string_view host = authority.substr(user.size());
    std::string_view port;
    // An IPv6 host holds colons of its own inside its brackets.
    const std::size_t bracket = host.starts_with('[') ? host.find(']') : 0;
    const std::size_t colon =
        bracket == std::string_view::npos ? std::string_view::npos : host.find(':', bracket);
    if (colon != std::string_view::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (host.empty()) {
        // No host: dropping the port would leave "http:///", another address altogether.
        Put(out, authority);
    } else {
        Put(out, user);
        AppendLowerHost(out, host);
        // ":080" is port 80 and an empty ":" the scheme's own, as a browser takes them.
        port = PortNumber(port);
        const bool defaultPort = port.empty() || (EqualsLower(scheme, "http") && port == "80") ||
                                 (EqualsLower(scheme, "https") && port == "443");
        if (colon != std::string_view::npos && !defaultPort) {
            Put(out, ':');
            Put(out, port);
        }
    }

    const std::size_t pathEnd = rest.find_first_of("?#");
    const std::string_view path = rest.substr(0, pathEnd);
    rest.remove_prefix(path.size());
    if (path.empty() && !authority.empty())
        Put(out, '/');
    else
        Put(out, path);

    if (rest.starts_with('?')) {
        const std::string_view query = rest.substr(1, rest.find('#') - 1);
        rest.remove_prefix(1 + query.size());
        bool first = true;
        std::string_view left = query;
        if (query.empty())
            Put(out, '?'); // written so, not left so by cleaning
        for (;;) {
            const std::size_t amp = left.find('&');
            const std::string_view parameter = left.substr(0, amp);
            if (!parameter.empty() &&
                !IsTrackingParameter(parameter.substr(0, parameter.find('=')))) {
                Put(out, first ? '?' : '&');
                Put(out, parameter);
                first = false;
            }
            if (amp == std::string_view::npos)
                break;
            left.remove_prefix(amp + 1);
        }
    }
    Put(out, rest); // the fragment
}

} // namespace

bool IsTrackingParameter(std::string_view name)
{
    if (name.starts_with(kTrackingPrefix))
        return true;
    for (const std::string_view known : kTrackingNames) {
        if (name == known)
            return true;
    }
    return false;
}

void CleanUrl(std::string_view url, std::string& out)
{
    out.clear();
    Clean(url, out);
}

void CleanUrl(std::string_view url, UrlBytes& out)
{
    out.Clear();
    out.Reserve(url.size() + 1); // at once: a huge address then never grows its copy
    Clean(url, out);
}

std::string_view CleanedUrl(std::string_view url, std::string& scratch)
{
    if (IsClean(url))
        return url;
    CleanUrl(url, scratch);
    return scratch;
}

std::string_view CleanedUrl(std::string_view url, UrlBytes& scratch)
{
    if (IsClean(url))
        return url;
    CleanUrl(url, scratch);
    return scratch;
}

std::string_view CleanedInPlace(UrlBytes& bytes, std::size_t size)
{
    bytes.Resize(size);
    if (IsClean(bytes))
        return bytes;
    const std::string_view url = bytes;
    if (const std::size_t schemeEnd = url.find("://"); schemeEnd != std::string_view::npos) {
        const std::size_t authorityStart = schemeEnd + 3;
        const std::size_t authorityEnd = std::min(url.find_first_of("/?#", authorityStart), size);
        if (authorityEnd > authorityStart && (authorityEnd == size || url[authorityEnd] != '/')) {
            bytes.Resize(size + 1);
            char* data = bytes.Data();
            std::memmove(data + authorityEnd + 1, data + authorityEnd, size - authorityEnd);
            data[authorityEnd] = '/';
        }
    }
    InPlace out{bytes.Data()};
    Clean(bytes, out);
    bytes.Resize(out.size);
    return bytes;
}

std::string CleanUrl(std::string_view url)
{
    std::string out;
    CleanUrl(url, out);
    return out;
}

} // namespace harvix
