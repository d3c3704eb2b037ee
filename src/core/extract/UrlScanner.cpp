#include "core/extract/UrlScanner.h"

#include "core/extract/UrlCleaner.h"
#include "core/scan/ScalarScan.h"
#include "core/scan/ScanKernel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace harvix {
namespace {

constexpr std::string_view kScheme = "http://";

// The first C1 control character (U+0080 to U+009F) in UTF-8 within [p, end), or `end`. They
// end a full address as the other control characters do; its bytes are rare enough in text
// that a search of the address alone costs little.
const char* C1ControlIn(const char* p, const char* end)
{
    while (const void* lead = std::memchr(p, 0xC2, static_cast<std::size_t>(end - p))) {
        p = static_cast<const char*>(lead);
        if (end - p < 2)
            break;
        if (static_cast<unsigned char>(p[1]) >= 0x80 && static_cast<unsigned char>(p[1]) <= 0x9F)
            return p;
        ++p;
    }
    return end;
}

bool IsC1Second(char byte)
{
    return static_cast<unsigned char>(byte) >= 0x80 && static_cast<unsigned char>(byte) <= 0x9F;
}

constexpr std::string_view kHttps = "https://";

// The schemes of full addresses, in lower case: any case matches, and JSON's escaped slashes.
constexpr std::array<std::string_view, 4> kFullSchemes = {"http://", "http:\\/\\/", "https://",
                                                          "https:\\/\\/"};

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// How the `size` bytes at `p` stand to the schemes in force.
struct SchemeMatch
{
    bool prefix = false;    // they begin a scheme, or are one
    std::size_t length = 0; // they are a scheme: its length
    bool escaped = false;   // written with "\/"
};

SchemeMatch MatchScheme(const char* p, std::size_t size, const UrlRules& rules)
{
    SchemeMatch match;
    if (!rules.full) {
        for (const std::string_view scheme : {kScheme, kHttps}) {
            if (scheme == kHttps && !rules.https)
                break;
            const std::size_t n = std::min(size, scheme.size());
            if (std::memcmp(p, scheme.data(), n) == 0) {
                match.prefix = true;
                if (size == scheme.size())
                    match.length = size;
            }
        }
        return match;
    }
    for (std::size_t k = 0; k < kFullSchemes.size(); ++k) {
        const std::string_view scheme = kFullSchemes[k];
        if (k >= 2 && !rules.https)
            break;
        const std::size_t n = std::min(size, scheme.size());
        std::size_t i = 0;
        while (i < n && Lower(p[i]) == scheme[i])
            ++i;
        if (i == n) {
            match.prefix = true;
            if (size == scheme.size()) {
                match.length = size;
                match.escaped = (k & 1) != 0;
            }
        }
    }
    return match;
}

// The length of the scheme that starts at `p`, or 0; `escaped` tells its form.
std::size_t SchemeAt(const char* p, const char* end, const UrlRules& rules, bool& escaped)
{
    const auto left = static_cast<std::size_t>(end - p);
    if (!rules.full) {
        escaped = false;
        if (left >= kScheme.size() && std::memcmp(p, kScheme.data(), kScheme.size()) == 0)
            return kScheme.size();
        if (rules.https && left >= kHttps.size() &&
            std::memcmp(p, kHttps.data(), kHttps.size()) == 0)
            return kHttps.size();
        return 0;
    }
    // "http" in any case, then one of the four tails.
    if (left < kScheme.size() || Lower(p[0]) != 'h' || Lower(p[1]) != 't' || Lower(p[2]) != 't' ||
        Lower(p[3]) != 'p')
        return 0;
    std::size_t at = 4;
    if (Lower(p[4]) == 's') {
        if (!rules.https)
            return 0;
        at = 5;
    }
    const std::string_view tail(p + at, left - at);
    if (tail.starts_with("://")) {
        escaped = false;
        return at + 3;
    }
    if (tail.starts_with(":\\/\\/")) {
        escaped = true;
        return at + 5;
    }
    return 0;
}

// The longest scheme in force, in bytes.
std::size_t LongestScheme(const UrlRules& rules)
{
    if (rules.full)
        return rules.https ? 10 : 9;
    return rules.https ? kHttps.size() : kScheme.size();
}

// First scheme in [p, end), or end; its length goes to `length`. The kernel finds candidates by
// two bytes of the scheme and only those are checked, which keeps the scan close to memory
// speed on text that is full of 'h' and '/'. A scheme is pinned by its 'h' (in either case,
// for full addresses) and the ':' after "http" (or "https", with https on): that passes over
// the "HTTP/1.1" of every request line and, for the plain rule, every "https://".
const char* FindScheme(const ScanKernel& kernel, const char* p, const char* end,
                       const UrlRules& rules, std::size_t& length, bool& escaped)
{
    SchemeMark mark;
    mark.fold = rules.full ? 0x20 : 0;
    if (rules.https) {
        mark.thirdAt = 5;
        mark.third = ':';
    }
    while (p != end) {
        p = kernel.findMark(p, end, mark);
        if (p == end)
            break;
        length = SchemeAt(p, end, rules, escaped);
        if (length != 0)
            return p;
        ++p;
    }
    return end;
}

// Length of the longest end of [p, end) that starts a scheme without completing it. Every
// scheme holds a single 'h' (of either case), its first byte, so such an end starts at the
// last one.
std::size_t PartialSchemeAtEnd(const char* p, const char* end, const UrlRules& rules)
{
    const std::size_t longest = LongestScheme(rules) - 1;
    const char* from = end - std::min(static_cast<std::size_t>(end - p), longest);
    for (const char* q = end; q != from;) {
        --q;
        if (*q == 'h' || (rules.full && *q == 'H')) {
            const auto size = static_cast<std::size_t>(end - q);
            return MatchScheme(q, size, rules).prefix ? size : 0;
        }
    }
    return 0;
}

// How the `size` bytes at `p` stand to the escapes of an escaped address: 0 none, 1 the
// start of one, or the byte it stands for.
constexpr std::string_view kEscapedSlash = "\\/";
constexpr std::string_view kEscapedAmpersand = "\\u0026";

int MatchEscape(const char* p, std::size_t size)
{
    const std::string_view seen(p, size);
    if (seen == kEscapedSlash)
        return '/';
    if (seen == kEscapedAmpersand)
        return '&';
    return kEscapedSlash.starts_with(seen) || kEscapedAmpersand.starts_with(seen) ? 1 : 0;
}

} // namespace

bool IsUrlByte(unsigned char byte)
{
    return scalar::kUrlTable[byte];
}

bool IsFullUrlByte(unsigned char byte)
{
    return scalar::kFullUrlTable[byte];
}

std::string_view TakeUrl(std::string_view text)
{
    const char* end = ActiveScanKernel().urlEnd(text.data(), text.data() + text.size());
    return text.substr(0, static_cast<std::size_t>(end - text.data()));
}

std::string_view TrimUrlEnd(std::string_view url)
{
    // Trimming from the end stops at the first byte that stays; every byte before the run of
    // candidates stays, so one pass finds the brackets open there and matches the run forward.
    const auto candidate = [](char c) {
        switch (c) {
        case '.':
        case ',':
        case ';':
        case ':':
        case '!':
        case '?':
        case '\'':
        case '*':
        case ')':
        case ']':
            return true;
        default:
            return false;
        }
    };
    std::size_t run = url.size();
    while (run > 0 && candidate(url[run - 1]))
        --run;
    // Most addresses end in none of them, and a run without a closing bracket goes whole.
    const std::string_view candidates = url.substr(run);
    if (candidates.find_first_of(")]") == std::string_view::npos)
        return url.substr(0, run);
    int parens = 0;
    int squares = 0;
    const auto track = [&](char c) {
        if (c == '(')
            ++parens;
        else if (c == '[')
            ++squares;
        else if (c == ')' && parens > 0)
            return --parens, true;
        else if (c == ']' && squares > 0)
            return --squares, true;
        return false;
    };
    for (std::size_t i = 0; i < run; ++i)
        track(url[i]);
    std::size_t keep = run;
    for (std::size_t i = run; i < url.size(); ++i) {
        if (track(url[i]))
            keep = i + 1; // a closing bracket with its partner, and all before it, stay
    }
    return url.substr(0, keep);
}

std::string_view FindUrlInLine(std::string_view line, bool https)
{
    std::size_t length = 0;
    bool escaped = false;
    const char* end = line.data() + line.size();
    const char* hit =
        FindScheme(ActiveScanKernel(), line.data(), end, UrlRules{https}, length, escaped);
    return hit == end ? std::string_view{}
                      : TakeUrl(line.substr(static_cast<std::size_t>(hit - line.data())));
}

UrlScanner::UrlScanner(Sink sink, bool https) : UrlScanner(std::move(sink), UrlRules{https}) {}

UrlScanner::UrlScanner(LineSink sink, bool https) : UrlScanner(std::move(sink), UrlRules{https}) {}

UrlScanner::UrlScanner(Sink sink, const UrlRules& rules)
    : m_sink(std::move(sink)), m_kernel(ActiveScanKernel()), m_https(rules.https),
      m_full(rules.full), m_clean(rules.clean), m_every(rules.every), m_text(rules.text),
      m_longest(rules.longest)
{
}

UrlScanner::UrlScanner(LineSink sink, const UrlRules& rules)
    : m_lineSink(std::move(sink)), m_kernel(ActiveScanKernel()), m_https(rules.https),
      m_full(rules.full), m_clean(rules.clean), m_every(rules.every), m_text(rules.text),
      m_countLines(true), m_longest(rules.longest)
{
}

UrlBytes::~UrlBytes()
{
    std::free(m_block);
}

void UrlBytes::Grow(std::size_t count, bool exact)
{
    if (count > SIZE_MAX / 2 - m_room - m_size)
        throw std::bad_alloc();
    const std::size_t need = m_size + count;
    const std::size_t capacity =
        exact ? need : std::max({need, m_capacity + m_capacity / 2, std::size_t{64}});
    void* grown = std::realloc(m_block, m_room + capacity);
    if (grown == nullptr)
        throw std::bad_alloc();
    m_block = static_cast<char*>(grown);
    m_data = m_block + m_room;
    m_capacity = capacity;
}

void UrlBytes::Resize(std::size_t size)
{
    if (size > m_capacity)
        Grow(size - m_size, true);
    m_size = size;
}

void UrlBytes::Clear()
{
    m_size = 0;
    if (m_capacity > kKeptCapacity) {
        std::free(m_block);
        m_block = nullptr;
        m_data = nullptr;
        m_capacity = 0;
    }
}

void UrlBytes::SetRoom(std::size_t room)
{
    std::free(m_block);
    m_block = nullptr;
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_room = room;
}

char* UrlBytes::Release()
{
    char* block = m_block;
    // The buffer grew ahead of its bytes; shrinking gives the rest back in place, but for a
    // byte after them where there was one (a list ends its texts with a NUL).
    if (block != nullptr && m_room + m_size > 0) {
        const std::size_t after = m_capacity > m_size ? 1 : 0;
        if (void* fitted = std::realloc(block, m_room + m_size + after))
            block = static_cast<char*>(fitted);
    }
    m_block = nullptr;
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    return block;
}

void UrlScanner::AdoptLarge(Adopter adopter, std::size_t room)
{
    m_adopter = std::move(adopter);
    m_url.SetRoom(room);
    m_cleaned.SetRoom(room);
}

bool UrlScanner::Feed(const char* data, std::size_t size)
{
    if (m_ended)
        return false;
    m_unchecked = !m_text;
    m_nulAt = nullptr;
    ScanChunk(data, data + size);
    if (m_nulAt == nullptr)
        return true;
    Finish();
    return false;
}

void UrlScanner::Finish()
{
    // An escape cut off by the end is no escape: the address ends before it.
    if (m_mode == Mode::InUrl)
        EndUrl(m_url, nullptr);
    m_url.Clear();
    m_mode = Mode::Search;
    m_partialSize = 0;
    m_escapeSize = 0;
    m_ended = true;
}

void UrlScanner::Emit(std::string_view url)
{
    // An address built in m_url is cleaned where it is (it is cleared after), so that a huge
    // one is not held twice; one within the chunk gets a copy.
    if (m_clean)
        url = url.data() == m_url.Data() ? CleanedInPlace(m_url, url.size())
                                         : CleanedUrl(url, m_cleaned);
    // Built in one of the scanner's buffers, a huge address can go over without a copy.
    if (m_adopter && url.size() >= kAdoptFrom &&
        (url.data() == m_url.Data() || url.data() == m_cleaned.Data()))
        m_adopter(url.data() == m_url.Data() ? m_url : m_cleaned, url.size(),
                  m_countLines ? m_urlLine : 0);
    else if (m_countLines)
        m_lineSink(url, m_urlLine);
    else
        m_sink(url);
    m_cleaned.Clear();
}

void UrlScanner::CountLinesTo(const char* p)
{
    m_lineEnds += m_kernel.countLineEnds(m_countedTo, p, m_afterCr);
    m_countedTo = p;
}

void UrlScanner::ScanChunk(const char* p, const char* end)
{
    m_countedTo = p;
    while (p != end) {
        if (m_mode == Mode::Search && m_partialSize == 0) {
            p = SearchWithin(p, end);
            if (m_nulAt != nullptr)
                end = m_nulAt;
            continue;
        }
        // Without full addresses the rest of an address or of a line (as a chunk starts) stops
        // at a NUL too, since no address byte is one; the byte there is not looked at yet.
        if (m_unchecked && !m_full && m_mode != Mode::Search) {
            p = m_mode == Mode::InUrl ? ContinueUrl(p, end) : SkipLine(p, end);
            if (p != end && *p == '\0')
                end = m_nulAt = p;
            continue;
        }
        // The other steps do not stop at a NUL: the rest of the chunk is looked at first, once.
        if (m_unchecked) {
            m_unchecked = false;
            if (const void* nul = std::memchr(p, '\0', static_cast<std::size_t>(end - p))) {
                end = m_nulAt = static_cast<const char*>(nul);
                if (p == end)
                    break;
            }
        }
        switch (m_mode) {
        case Mode::Search:
            p = Search(p, end);
            break;
        case Mode::InUrl:
            p = ContinueUrl(p, end);
            break;
        case Mode::SkipLine:
            p = SkipLine(p, end);
            break;
        }
    }
    if (m_countLines)
        CountLinesTo(end);
}

const char* UrlScanner::Search(const char* p, const char* end)
{
    const UrlRules rules{m_https, m_full};
    if (m_partialSize > 0) {
        // A scheme holds one 'h', its first byte, so a mismatch cannot start a scheme inside
        // what was kept: the search simply resumes at the mismatching byte.
        while (p != end) {
            m_partial[m_partialSize] = *p;
            const SchemeMatch match = MatchScheme(m_partial.data(), m_partialSize + 1, rules);
            if (!match.prefix) {
                m_partialSize = 0;
                break;
            }
            ++m_partialSize;
            ++p;
            if (match.length != 0) {
                // It began in the previous chunk, after the last line end counted there.
                m_urlLine = m_lineEnds + 1;
                m_escaped = match.escaped;
                m_url.Clear();
                for (std::size_t i = 0; i < m_partialSize; ++i) {
                    if (m_partial[i] != '\\')
                        m_url.Append(m_partial[i]);
                }
                m_schemeSize = m_url.Size();
                m_partialSize = 0;
                m_mode = Mode::InUrl;
                return p;
            }
        }
        if (p == end)
            return p;
    }
    std::size_t length = 0;
    bool escaped = false;
    const char* hit = FindScheme(m_kernel, p, end, rules, length, escaped);
    if (hit == end) {
        m_partialSize = PartialSchemeAtEnd(p, end, rules);
        std::memcpy(m_partial.data(), end - m_partialSize, m_partialSize);
        return end;
    }
    if (m_countLines) {
        CountLinesTo(hit);
        m_urlLine = m_lineEnds + 1;
    }
    return StartUrl(hit, length, escaped, end);
}

// The common case in one loop, without going back through the modes for each address: the
// addresses that end within the chunk, and the rest of each line skipped. An address that runs
// to the chunk's end, is too long to list or has an escaped scheme goes the general way. Where
// a NUL ends the text, the searches stop at it too, in the same pass: the text ends there, as
// after an address that ran to the end of the chunk.
const char* UrlScanner::SearchWithin(const char* p, const char* end)
{
    const UrlRules rules{m_https, m_full};
    SchemeMark mark;
    mark.fold = m_full ? 0x20 : 0;
    if (m_https) {
        mark.thirdAt = 5;
        mark.third = ':';
    }
    mark.nul = m_unchecked;
    const auto endsText = [&](const char* at) {
        if (at == end || *at != '\0' || !m_unchecked)
            return false;
        SendGroup();
        m_nulAt = at;
        return true;
    };
    // Where this stretch of search began: a scheme cut by the chunk's end lies after it, and a
    // candidate passed over near the end may be its start.
    const char* from = p;
    for (;;) {
        const char* hit = nullptr;
        if (m_countLines) {
            // The lines are counted by the search itself, up to what it finds.
            if (p != m_countedTo)
                CountLinesTo(p);
            hit = m_kernel.findMarkCounting(p, end, mark, m_lineEnds, m_afterCr);
            m_countedTo = hit;
        } else {
            hit = m_kernel.findMark(p, end, mark);
        }
        if (endsText(hit))
            return hit;
        if (hit == end) {
            SendGroup();
            m_partialSize = PartialSchemeAtEnd(from, end, rules);
            std::memcpy(m_partial.data(), end - m_partialSize, m_partialSize);
            return end;
        }
        bool escaped = false;
        const std::size_t length = SchemeAt(hit, end, rules, escaped);
        if (length == 0) {
            if (m_countLines) {
                // A candidate's first byte is no line end.
                m_countedTo = hit + 1;
                m_afterCr = false;
            }
            p = hit + 1;
            continue;
        }
        if (m_countLines)
            m_urlLine = m_lineEnds + 1;
        const char* urlEnd = nullptr;
        if (!escaped)
            urlEnd = m_full ? C1ControlIn(hit + length, m_kernel.fullUrlEnd(hit + length, end))
                            : m_kernel.urlEnd(hit + length, end);
        if (escaped || urlEnd == end || static_cast<std::size_t>(urlEnd - hit) > m_longest) {
            SendGroup();
            return StartUrl(hit, length, escaped, end);
        }
        std::string_view url(hit, static_cast<std::size_t>(urlEnd - hit));
        if (m_full) {
            url = TrimUrlEnd(url);
            // A scheme alone is no full address; the line may still hold one further on.
            if (url.size() <= length) {
                p = from = urlEnd;
                continue;
            }
        }
        if (!m_clean && (m_countLines ? bool(m_lineGroupSink) : bool(m_groupSink))) {
            m_groupLines[m_groupSize] = m_urlLine;
            m_group[m_groupSize++] = url;
            if (m_groupSize == kGroup)
                SendGroup();
        } else {
            Emit(url);
        }
        if (endsText(urlEnd))
            return urlEnd;
        if (m_every) {
            p = from = urlEnd;
            continue;
        }
        const char* lineEnd =
            m_unchecked ? m_kernel.lineOrNulEnd(urlEnd, end) : m_kernel.lineEnd(urlEnd, end);
        if (endsText(lineEnd))
            return lineEnd;
        if (lineEnd == end) {
            SendGroup();
            m_mode = Mode::SkipLine;
            return end;
        }
        if (m_countLines) {
            // From the address to this first CR or LF there is no other: the count moves past
            // it without a pass of its own.
            ++m_lineEnds;
            m_afterCr = *lineEnd == '\r';
            m_countedTo = lineEnd + 1;
        }
        p = from = lineEnd + 1;
    }
}

void UrlScanner::SendGroup()
{
    if (m_groupSize == 0)
        return;
    if (m_countLines)
        m_lineGroupSink(m_group.data(), m_groupLines.data(), std::exchange(m_groupSize, 0));
    else
        m_groupSink(m_group.data(), std::exchange(m_groupSize, 0));
}

const char* UrlScanner::StartUrl(const char* hit, std::size_t length, bool escaped, const char* end)
{
    m_escaped = escaped;
    if (escaped) {
        // Unescaped as it goes, so it is built in m_url even within one chunk.
        m_url.Clear();
        for (const char* q = hit; q != hit + length; ++q) {
            if (*q != '\\')
                m_url.Append(*q);
        }
        m_schemeSize = m_url.Size();
        m_mode = Mode::InUrl;
        return hit + length;
    }
    m_schemeSize = length;
    // A C1 lead byte at the very end of the chunk is told by the next one.
    const char* urlEnd = m_full ? C1ControlIn(hit + length, m_kernel.fullUrlEnd(hit + length, end))
                                : m_kernel.urlEnd(hit + length, end);
    if (urlEnd == end) {
        m_url.Clear();
        AddToUrl(hit, end);
        m_mode = Mode::InUrl;
        return end;
    }
    m_overLong = static_cast<std::size_t>(urlEnd - hit) > m_longest;
    return EndUrl(std::string_view(hit, static_cast<std::size_t>(urlEnd - hit)), urlEnd);
}

const char* UrlScanner::ContinueUrl(const char* p, const char* end)
{
    for (;;) {
        if (m_escapeSize > 0) {
            while (p != end) {
                m_escape[m_escapeSize] = *p;
                const int match = MatchEscape(m_escape.data(), m_escapeSize + 1);
                if (match == 0) {
                    // Not an escape after all: the address ends at the backslash, and the
                    // byte that told is looked at again.
                    m_escapeSize = 0;
                    return EndUrl(m_url, p);
                }
                ++m_escapeSize;
                ++p;
                if (match != 1) {
                    const char byte = static_cast<char>(match);
                    AddToUrl(&byte, &byte + 1);
                    m_escapeSize = 0;
                    break;
                }
            }
            if (m_escapeSize > 0)
                return end;
        }
        const char* urlEnd = m_full ? m_kernel.fullUrlEnd(p, end) : m_kernel.urlEnd(p, end);
        if (m_full) {
            // The lead byte of a C1 control came at the end of the previous chunk.
            if (p != end && IsC1Second(*p) && LastUrlByte() == 0xC2) {
                if (!m_overLong)
                    m_url.Resize(m_url.Size() - 1);
                return EndUrl(m_url, p);
            }
            urlEnd = C1ControlIn(p, urlEnd);
        }
        AddToUrl(p, urlEnd);
        if (urlEnd == end)
            return end;
        if (!m_escaped || *urlEnd != '\\')
            return EndUrl(m_url, urlEnd);
        m_escape[0] = '\\';
        m_escapeSize = 1;
        p = urlEnd + 1;
    }
}

void UrlScanner::AddToUrl(const char* from, const char* to)
{
    if (from == to)
        return;
    const auto count = static_cast<std::size_t>(to - from);
    if (!m_overLong && (m_url.Size() > m_longest || count > m_longest - m_url.Size())) {
        m_overLong = true;
        m_url.Clear(); // a large buffer goes back at once
    }
    if (m_overLong)
        m_lastByte = static_cast<unsigned char>(to[-1]);
    else
        m_url.Append(from, to);
}

unsigned char UrlScanner::LastUrlByte() const
{
    if (m_overLong)
        return m_lastByte;
    return m_url.Size() > m_schemeSize ? static_cast<unsigned char>(m_url.Data()[m_url.Size() - 1])
                                       : 0;
}

const char* UrlScanner::EndUrl(std::string_view url, const char* resumeAt)
{
    if (m_overLong) {
        // Told of rather than listed; what follows it is read as after any address.
        m_overLong = false;
        m_url.Clear();
        if (m_tooLong)
            m_tooLong(m_countLines ? m_urlLine : 0);
        m_mode = m_every ? Mode::Search : Mode::SkipLine;
        return resumeAt;
    }
    if (m_full) {
        url = TrimUrlEnd(url);
        // A scheme alone is no full address; the line may still hold one further on.
        if (url.size() <= m_schemeSize) {
            m_url.Clear();
            m_mode = Mode::Search;
            return resumeAt;
        }
    }
    Emit(url);
    m_url.Clear();
    // The byte that ended it cannot begin a scheme, so the search goes on right there.
    m_mode = m_every ? Mode::Search : Mode::SkipLine;
    return resumeAt;
}

const char* UrlScanner::SkipLine(const char* p, const char* end)
{
    const char* lineEnd = m_unchecked ? m_kernel.lineOrNulEnd(p, end) : m_kernel.lineEnd(p, end);
    if (lineEnd == end || *lineEnd == '\0')
        return lineEnd; // a NUL: the text ends there (ScanChunk)
    // CR LF is one line end, but an empty line in between would add nothing either way.
    m_mode = Mode::Search;
    return lineEnd + 1;
}

} // namespace harvix
