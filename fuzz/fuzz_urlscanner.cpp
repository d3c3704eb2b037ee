// The chunked reader and address finder against a plain whole-buffer rendering of the same
// rules. The input's first bytes pick the chunk sizes, so every boundary position gets tried,
// and the rules: classic or full addresses, cleaned or as found.

#include "core/extract/Decompressor.h"
#include "core/extract/FileScan.h"
#include "core/extract/TextLines.h"
#include "core/extract/UrlCleaner.h"
#include "core/extract/UrlScanner.h"
#include "support/FullUrlModel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace harvix;

namespace {

// Written for obviousness, not speed: no shared code with the scanner.
bool Continues(unsigned char c)
{
    static const std::string_view kBytes = "$%&-./0123456789:=?ABCDEFGHIJKLMNOPQRSTUVWXYZ_"
                                           "abcdefghijklmnopqrstuvwxyz|~";
    return kBytes.find(static_cast<char>(c)) != std::string_view::npos;
}

std::vector<std::string> Simple(std::string_view bytes, bool https)
{
    std::string text;
    for (const char c : bytes) {
        if (c == '\0')
            break;
        text += c;
    }
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    std::vector<std::string> urls;
    for (const std::string& line : lines) {
        std::size_t at = line.find("http://");
        if (https)
            at = std::min(at, line.find("https://"));
        if (at == std::string::npos)
            continue;
        std::size_t end = at;
        while (end < line.size() && Continues(static_cast<unsigned char>(line[end])))
            ++end;
        urls.push_back(line.substr(at, end - at));
    }
    return urls;
}

[[noreturn]] void Mismatch(const char* what, const std::vector<std::string>& got,
                           const std::vector<std::string>& want)
{
    std::fprintf(stderr, "%s: %zu addresses, expected %zu\n", what, got.size(), want.size());
    for (std::size_t i = 0; i < got.size() || i < want.size(); ++i) {
        std::fprintf(stderr, "  got  %s\n  want %s\n", i < got.size() ? got[i].c_str() : "-",
                     i < want.size() ? want[i].c_str() : "-");
    }
    std::abort();
}

void Check(const char* what, const std::vector<std::string>& got,
           const std::vector<std::string>& want)
{
    if (got != want)
        Mismatch(what, got, want);
}

// A small generator seeded from the input, for the chunk sizes.
struct Chunks
{
    std::uint32_t state;
    std::size_t Next()
    {
        state = state * 1664525u + 1013904223u;
        // Mostly tiny chunks, now and then a large one.
        const std::uint32_t r = state >> 16;
        return (r & 0xF) != 0 ? 1 + (r >> 4) % 9 : 1 + (r >> 4) % 4096;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint32_t seed = data[0] | (std::uint32_t(data[1]) << 8);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    // Three bits of the seed turn https, full addresses and cleaning on.
    const bool https = (seed & 0x8000u) != 0;
    const bool full = (seed & 0x4000u) != 0;
    const bool clean = (seed & 0x2000u) != 0;
    std::vector<std::string> want;
    if (full) {
        for (const model::Found& found : model::FullUrls(bytes, https))
            want.push_back(found.url);
    } else {
        want = Simple(bytes, https);
    }
    if (clean) {
        for (std::string& url : want) {
            url = CleanUrl(url);
            // Cleaning twice changes nothing more.
            if (CleanUrl(url) != url)
                std::abort();
        }
    }

    // The line splitter and the single-line finder.
    if (!full && !clean) {
        std::vector<std::string> lines;
        for (const std::string_view line : SplitLines(bytes)) {
            const std::string_view url = FindUrlInLine(line, https);
            if (!url.empty())
                lines.emplace_back(url);
        }
        Check("SplitLines + FindUrlInLine", lines, want);
    }

    // The scanner fed at random chunk sizes.
    std::vector<std::string> fed;
    UrlScanner scanner([&](std::string_view url) { fed.emplace_back(url); },
                       UrlRules{https, full, clean});
    Chunks chunks{seed};
    bool open = true;
    for (std::size_t at = 0; at < bytes.size() && open;) {
        const std::size_t n = std::min(chunks.Next(), bytes.size() - at);
        open = scanner.Feed(bytes.data() + at, n);
        at += n;
    }
    if (open)
        scanner.Finish();
    Check("UrlScanner", fed, want);

    // A file that starts with a UTF-16 mark is read as UTF-16 text, not as these bytes.
    const bool utf16Mark = bytes.size() >= 2 && ((static_cast<unsigned char>(bytes[0]) == 0xFE &&
                                                  static_cast<unsigned char>(bytes[1]) == 0xFF) ||
                                                 (static_cast<unsigned char>(bytes[0]) == 0xFF &&
                                                  static_cast<unsigned char>(bytes[1]) == 0xFE));
    if (utf16Mark)
        return 0;
    // Nor is one that opens like packed data: it is unpacked, or refused as damaged (a long run
    // found the four bytes of zstd's magic alone, which are a cut-off frame).
    if (DetectCompression(bytes.data(), bytes.size()) != Compression::None)
        return 0;

    // The file reader over a descriptor, at one chunk size picked from the seed.
    static const int fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
    if (fd < 0)
        std::abort();
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
        ::lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    std::vector<std::string> read;
    ScanOptions options;
    options.chunkSize = 1 + seed % 64;
    options.https = https;
    options.full = full;
    options.clean = clean;
    const ScanResult result = ScanDescriptor(
        fd, "fuzz", [&](std::string_view url) { read.emplace_back(url); }, options);
    if (!result.Ok() || result.bytesRead > bytes.size())
        std::abort();
    Check("ScanDescriptor", read, want);
    return 0;
}
