#pragma once

// Finds the first address of every line (or every address, by a rule) in a byte stream that
// arrives in chunks of any size. Lines end at CR, LF or CR LF and a NUL byte ends the text
// (unless a rule says otherwise); the results are the same whatever the chunk boundaries are,
// because all state that spans a boundary lives here.
//
// An address begins with "http://"; with https on, it begins with "http://" or "https://",
// whichever comes first in the line. Either way it runs on through the address bytes.
//
// Full addresses (an option) take the whole of today's addresses: any case of the scheme, the
// characters of RFC 3986 and every byte of 0x80 or above, less the punctuation that ends a
// sentence; JSON's escaped form "http:\/\/host\/path" is found and listed unescaped.

#include "core/extract/UrlBytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace harvix {

struct ScanKernel;

// True for the bytes that may continue an address.
bool IsUrlByte(unsigned char byte);

// The longest start of `text` made of address bytes.
std::string_view TakeUrl(std::string_view text);

// The first address of a single line (already cut at its end), or an empty view when the line
// holds none.
std::string_view FindUrlInLine(std::string_view line, bool https = false);

// What counts as an address, and in which form it is reported.
// The longest address listed, in bytes as it runs on in the text (escapes undone): a longer
// one is not listed but told of (UrlScanner::OnTooLong), so that memory stays bounded whatever
// the input. Documented in the manual pages and the help.
inline constexpr std::size_t kLongestUrl = std::size_t{128} << 20;

struct UrlRules
{
    bool https = false; // also "https://"
    bool full = false;  // full addresses: see above
    bool clean = false; // each address in its cleaned form (see UrlCleaner.h)
    bool every = false; // every address of a line, left to right, not only the first
    bool text = false;  // a NUL byte is a control byte like any other and ends no text
    std::size_t longest = kLongestUrl;
};

// True for the bytes that may continue a full address.
bool IsFullUrlByte(unsigned char byte);

// Whether every address that `rules` take is printable ASCII (bytes 0x20 to 0x7E): those of
// the plain rule are, by the bytes an address may hold, with or without "https://".
inline bool TakesOnlyPrintable(const UrlRules& rules)
{
    return !rules.full && !rules.clean;
}

// A full address as cut from the text, less the trailing punctuation that is not its own:
// ". , ; : ! ? ' *" and any ")" or "]" without an opening partner inside the address.
std::string_view TrimUrlEnd(std::string_view url);

class UrlScanner
{
public:
    using Sink = std::function<void(std::string_view url)>;
    // `line` counts from 1 by the line rule above.
    using LineSink = std::function<void(std::string_view url, std::uint64_t line)>;

    explicit UrlScanner(Sink sink, bool https = false);
    // Also counts lines, which costs one more pass over the bytes.
    UrlScanner(LineSink sink, bool https);
    UrlScanner(Sink sink, const UrlRules& rules);
    UrlScanner(LineSink sink, const UrlRules& rules);

    // Receives, in place of the sink, an address of kAdoptFrom bytes or more that was built in
    // the scanner's own buffer: its first `size` bytes, with `line` as the line sink has it (0
    // when lines are not counted). The buffer keeps `room` bytes free in front, so that the
    // receiver may take it (UrlBytes::Release) rather than copy a huge address. Set it before
    // the first Feed.
    using Adopter = std::function<void(UrlBytes& bytes, std::size_t size, std::uint64_t line)>;
    static constexpr std::size_t kAdoptFrom = UrlBytes::kKeptCapacity;
    void AdoptLarge(Adopter adopter, std::size_t room);

    // Receives, in place of the sink, the addresses that lie whole within the chunk being fed,
    // a group at a time and in order, while the chunk's bytes are still there, so that they can
    // be looked up where they are rather than copied. The others still reach the sink, each
    // after the group before it. Set it before the first Feed; it is not used for cleaned
    // addresses.
    using GroupSink = std::function<void(const std::string_view* urls, std::size_t count)>;
    void SendGroups(GroupSink groups) { m_groupSink = std::move(groups); }
    // The same with line counts, each address's line beside it, in place of the line sink.
    using LineGroupSink = std::function<void(const std::string_view* urls,
                                             const std::uint64_t* lines, std::size_t count)>;
    void SendLineGroups(LineGroupSink groups) { m_lineGroupSink = std::move(groups); }

    // Receives, in place of the sink, each address longer than the rules' longest, once, with
    // its line as the line sink has it (0 when lines are not counted). Its bytes are not kept:
    // the scan goes on after it.
    using TooLong = std::function<void(std::uint64_t line)>;
    void OnTooLong(TooLong tooLong) { m_tooLong = std::move(tooLong); }

    // Scans the next bytes of the stream. Returns false once a NUL byte has ended the text;
    // everything after it, in this chunk and later ones, is ignored. With the text rule a NUL
    // only ends an address, and this is always true.
    bool Feed(const char* data, std::size_t size);

    // Ends the stream: an address that runs to the very end is reported now.
    void Finish();

    bool Ended() const { return m_ended; }
    // Line ends seen so far, when counting lines.
    std::uint64_t LineEnds() const { return m_lineEnds; }

private:
    enum class Mode
    {
        Search,
        InUrl,
        SkipLine
    };

    void ScanChunk(const char* p, const char* end);
    const char* Search(const char* p, const char* end);
    const char* SearchWithin(const char* p, const char* end);
    void SendGroup();
    const char* ContinueUrl(const char* p, const char* end);
    const char* SkipLine(const char* p, const char* end);
    const char* StartUrl(const char* hit, std::size_t length, bool escaped, const char* end);
    const char* EndUrl(std::string_view url, const char* resumeAt);
    void Emit(std::string_view url);
    void AddToUrl(const char* from, const char* to);
    unsigned char LastUrlByte() const;
    void CountLinesTo(const char* p);

    Sink m_sink;
    LineSink m_lineSink;
    Adopter m_adopter;
    GroupSink m_groupSink;
    LineGroupSink m_lineGroupSink;
    static constexpr std::size_t kGroup = 32;
    std::array<std::string_view, kGroup> m_group;
    std::array<std::uint64_t, kGroup> m_groupLines;
    std::size_t m_groupSize = 0;
    const ScanKernel& m_kernel; // the byte searches, for this processor
    bool m_https = false;
    bool m_full = false;
    bool m_clean = false;
    bool m_every = false;
    bool m_text = false;
    bool m_countLines = false;
    Mode m_mode = Mode::Search;
    // The start of a scheme seen at the end of the previous chunk.
    std::array<char, 16> m_partial{};
    std::size_t m_partialSize = 0;
    UrlBytes m_url;               // an address that started in an earlier chunk, or an escaped one
    std::size_t m_schemeSize = 0; // of the address in progress, as listed
    bool m_escaped = false;       // its scheme was written "http:\/\/"
    // The start of an escape ("\/", "\u0026") seen at the end of the previous chunk.
    std::array<char, 8> m_escape{};
    std::size_t m_escapeSize = 0;
    UrlBytes m_cleaned; // the cleaned form of an address read within one chunk
    bool m_ended = false;
    // Of the chunk being fed, without the text rule: whether the rest is still to be looked at
    // for a NUL (SearchWithin looks as it goes, the other steps after one look at the rest), and
    // the NUL that ends the text, once seen.
    bool m_unchecked = false;
    const char* m_nulAt = nullptr;
    // The address in progress is longer than the longest listed: its bytes go, but for its
    // last one (a C1 control's first byte may end a chunk).
    TooLong m_tooLong;
    std::size_t m_longest = kLongestUrl;
    bool m_overLong = false;
    unsigned char m_lastByte = 0;

    // Line counting: line ends before m_countedTo, and whether the byte before it was a CR
    // (a LF right after one ends no further line).
    std::uint64_t m_lineEnds = 0;
    const char* m_countedTo = nullptr;
    bool m_afterCr = false;
    std::uint64_t m_urlLine = 0;
};

} // namespace harvix
