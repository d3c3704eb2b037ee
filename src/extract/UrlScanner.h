#pragma once

// Finds the first "http://" address of every line in a byte stream that arrives in chunks of any
// size. Lines end at CR, LF or CR LF and a NUL byte ends the text; the results are the same
// whatever the chunk boundaries are, because all state that spans a boundary lives here.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace harvix {

// True for the bytes that may continue an address.
bool IsUrlByte(unsigned char byte);

// The longest start of `text` made of address bytes.
std::string_view TakeUrl(std::string_view text);

// The first address of a single line (already cut at its end), or an empty view when the line
// holds no "http://".
std::string_view FindUrlInLine(std::string_view line);

class UrlScanner
{
public:
    using Sink = std::function<void(std::string_view url)>;

    explicit UrlScanner(Sink sink);

    // Scans the next bytes of the stream. Returns false once a NUL byte has ended the text;
    // everything after it, in this chunk and later ones, is ignored.
    bool Feed(const char* data, std::size_t size);

    // Ends the stream: an address that runs to the very end is reported now.
    void Finish();

    bool Ended() const { return m_ended; }

private:
    enum class Mode
    {
        Search,
        InUrl,
        SkipLine
    };

    void ScanChunk(const char* p, const char* end);
    const char* Search(const char* p, const char* end);
    const char* ContinueUrl(const char* p, const char* end);
    const char* SkipLine(const char* p, const char* end);

    Sink m_sink;
    Mode m_mode = Mode::Search;
    std::size_t m_prefix = 0; // bytes of "http://" seen at the end of the previous chunk
    std::string m_url;        // an address that started in an earlier chunk
    bool m_ended = false;
};

} // namespace harvix
