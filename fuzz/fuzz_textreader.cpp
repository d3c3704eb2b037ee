// The text reader: a file gives the same addresses, each at the same line, whether it is read
// on one thread or split between two, in chunks of a few bytes or of 1 MiB, plain or packed
// in any of the formats it unpacks.

#include "ScratchFolder.h"
#include "core/extract/FileScan.h"
#include "core/extract/UrlCollector.h"

#include <bzlib.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <lzma.h>
#include <string>
#include <utility>
#include <vector>
#include <zlib.h>
#include <zstd.h>

using namespace harvix;

namespace {

using Listed = std::vector<std::pair<std::string, std::uint64_t>>;

[[noreturn]] void Fail(const char* what, const Listed& expected, const Listed& got)
{
    std::fprintf(stderr, "%s: expected %zu addresses, got %zu\n", what, expected.size(),
                 got.size());
    for (std::size_t i = 0; i < expected.size() || i < got.size(); ++i) {
        if (i < expected.size() && i < got.size() && expected[i] == got[i])
            continue;
        std::fprintf(stderr, "  first difference at %zu: %s:%llu against %s:%llu\n", i,
                     i < expected.size() ? expected[i].first.c_str() : "(none)",
                     i < expected.size() ? static_cast<unsigned long long>(expected[i].second) : 0,
                     i < got.size() ? got[i].first.c_str() : "(none)",
                     i < got.size() ? static_cast<unsigned long long>(got[i].second) : 0);
        break;
    }
    std::abort();
}

// Opening with "wb" empties the file first, so nothing of a longer earlier input remains. Empty
// text passes the check, as zero bytes are asked for and zero written.
void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        std::abort();
    std::fclose(file);
}

std::string Gzip(const std::string& text)
{
    z_stream stream{};
    // 15 is the largest window, and the added 16 makes zlib write a gzip header and trailer
    // instead of its own.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    // The bound is asked for after the setup because it depends on the stream's settings. With
    // that much room a single deflate call can finish, which is why anything but Z_STREAM_END
    // aborts.
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        std::abort();
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string Xz(const std::string& text)
{
    std::string out(lzma_stream_buffer_bound(text.size()), '\0');
    // The encoder takes this as the position to write from and moves it on, so it has to start at
    // 0 and ends as the packed length.
    std::size_t size = 0;
    if (lzma_easy_buffer_encode(
            0, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const std::uint8_t*>(text.data()),
            text.size(), reinterpret_cast<std::uint8_t*>(out.data()), &size, out.size()) != LZMA_OK)
        std::abort();
    out.resize(size);
    return out;
}

// Blocks of a few dozen bytes, as `xz -T` writes larger ones: with two threads they are read
// at the places the index gives.
std::string XzBlocks(const std::string& text)
{
    lzma_mt options{};
    options.threads = 1;
    options.block_size = 48;
    options.preset = 0;
    options.check = LZMA_CHECK_CRC64;
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_stream_encoder_mt(&stream, &options) != LZMA_OK)
        std::abort();
    std::string out(lzma_stream_buffer_bound(text.size()) + text.size() / 2 + 4096, '\0');
    stream.next_in = reinterpret_cast<const std::uint8_t*>(text.data());
    stream.avail_in = text.size();
    stream.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    stream.avail_out = out.size();
    if (lzma_code(&stream, LZMA_FINISH) != LZMA_STREAM_END)
        std::abort();
    out.resize(stream.total_out);
    lzma_end(&stream);
    return out;
}

std::string Zstd(const std::string& text)
{
    std::string out(ZSTD_compressBound(text.size()), '\0');
    const std::size_t size = ZSTD_compress(out.data(), out.size(), text.data(), text.size(), 1);
    // Length and error code share one return value, so it must be tested before it is used as a
    // size.
    if (ZSTD_isError(size))
        std::abort();
    out.resize(size);
    return out;
}

std::string Bzip2(const std::string& text)
{
    // Room for data that does not shrink, as there is no bound function to ask: 250 bytes of text
    // get 250 + 2 + 700 = 952. The size variable goes in as the capacity and comes back as the
    // packed length.
    std::string out(text.size() + text.size() / 100 + 700, '\0');
    auto size = static_cast<unsigned>(out.size());
    if (BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(text.data()),
                                 static_cast<unsigned>(text.size()), 1, 0, 0) != BZ_OK)
        std::abort();
    out.resize(size);
    return out;
}

// A failed or truncated scan aborts here, so the lists compared later are complete ones. The
// addresses are copied into strings because the collector ends with this function.
Listed Collect(const std::string& path, const ScanOptions& options)
{
    UrlCollector collected(true);
    collected.AddSource("f");
    const ScanResult result = CollectFile(path, collected, options);
    if (!result.Ok() || result.truncated)
        std::abort();
    Listed listed;
    for (std::size_t i = 0; i < collected.Size(); ++i)
        listed.emplace_back(std::string(collected.At(i)), collected.TallyAt(i).line);
    return listed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto chunk = in.ConsumeIntegralInRange<std::size_t>(1, 64);
    const bool https = in.ConsumeBool();
    const bool full = in.ConsumeBool();
    const auto packing = in.ConsumeIntegralInRange<std::size_t>(0, 4);
    const std::string text = in.ConsumeRemainingBytesAsString();
    // Text that opens like packed data is read as such: the comparison is of text.
    if (DetectCompression(text.data(), text.size()) != Compression::None)
        return 0;

    static const std::string folder = fuzz::ScratchFolder();
    const std::string plain = folder + "/plain";
    WriteFile(plain, text);
    ScanOptions options;
    options.https = https;
    options.full = full;
    options.threads = 1;
    const Listed expected = Collect(plain, options);

    // Split between two threads (wherever the text offers a line end), in small chunks.
    options.threads = 2;
    options.splitFrom = 0;
    options.chunkSize = chunk;
    if (const Listed got = Collect(plain, options); got != expected)
        Fail("split in small chunks", expected, got);

    // A packed form (one a run: packing under the sanitizers is slow), unpacked on this thread
    // and on another.
    const std::pair<const char*, std::string (*)(const std::string&)> formats[] = {
        {"gzip", Gzip}, {"xz", Xz}, {"zstd", Zstd}, {"bzip2", Bzip2}, {"xz blocks", XzBlocks}};
    const auto& [name, pack] = formats[packing];
    const std::string packed = folder + "/packed";
    WriteFile(packed, pack(text));
    for (const unsigned threads : {1u, 2u}) {
        options.threads = threads;
        // On another thread, in larger pieces: handing a few bytes at a time between two
        // threads that share a processor (as in a long run, one target a processor) took
        // most of the time of a run, and the hand-over is the same for any piece size.
        options.chunkSize = threads == 1 ? chunk : chunk << 8;
        if (const Listed got = Collect(packed, options); got != expected)
            Fail(name, expected, got);
    }
    return 0;
}
