// Micro-benchmarks of the core: the scanner over text in memory (no file reading) and the
// de-duplication of addresses. The texts are made here, deterministically, in the shape of
// bench/genlog.py's logs.

#include "core/extract/UrlCollector.h"
#include "core/extract/UrlScanner.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace harvix;

namespace {

constexpr std::size_t kChunk = 1 << 20; // what FileScan reads at a time

std::string Address(std::size_t i)
{
    return "http://www.site" + std::to_string(i % 9973) + ".example.com/news/item-" +
           std::to_string(i) + ".html?ref=bench&n=" + std::to_string(i * 7 % 1000);
}

// A combined-format log: half the lines with an http:// referrer drawn from `distinct`
// addresses, some with https, the rest with none.
std::string MakeLog(std::size_t bytes, std::size_t distinct)
{
    std::mt19937_64 rng(42);
    std::string log;
    log.reserve(bytes + 512);
    std::size_t httpLines = 0;
    while (log.size() < bytes) {
        log += "192.0.2." + std::to_string(rng() % 256) +
               " - - [01/Jan/2024:00:00:00 +0900] \"GET /shop/cart?page=" +
               std::to_string(rng() % 100) + " HTTP/1.1\" 200 " + std::to_string(rng() % 90000) +
               " \"";
        const auto roll = rng() % 100;
        if (roll < 50) {
            log += Address(httpLines < distinct ? httpLines : rng() % distinct);
            ++httpLines;
        } else if (roll < 65)
            log += "https://secure.example/login";
        else
            log += "-";
        log += "\" \"Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0\"\n";
    }
    return log;
}

std::size_t ScanAll(const std::string& text, std::size_t chunk)
{
    std::size_t found = 0;
    UrlScanner scanner([&](std::string_view url) { found += url.size(); });
    for (std::size_t at = 0; at < text.size(); at += chunk)
        scanner.Feed(text.data() + at, std::min(chunk, text.size() - at));
    scanner.Finish();
    return found;
}

// The same with each address's line, as -c -n and the window read.
std::size_t ScanAllWithLines(const std::string& text, std::size_t chunk)
{
    std::size_t found = 0;
    UrlScanner scanner(
        [&](std::string_view url, std::uint64_t line) { found += url.size() + line; }, false);
    for (std::size_t at = 0; at < text.size(); at += chunk)
        scanner.Feed(text.data() + at, std::min(chunk, text.size() - at));
    scanner.Finish();
    return found;
}

void Scan(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanAll(text, kChunk));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

const std::string& Log()
{
    static const std::string log = MakeLog(64 << 20, 100000);
    return log;
}

void BM_ScanLog(benchmark::State& state)
{
    Scan(state, Log());
}
BENCHMARK(BM_ScanLog)->Unit(benchmark::kMillisecond);

void BM_ScanLogWithLines(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanAllWithLines(Log(), kChunk));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Log().size()));
}
BENCHMARK(BM_ScanLogWithLines)->Unit(benchmark::kMillisecond);

// Text without addresses but full of 'h' and '/': the search alone.
void BM_ScanNoAddresses(benchmark::State& state)
{
    static const std::string text = [] {
        std::string t;
        while (t.size() < (64 << 20))
            t += "GET /path/to/the/thing.html HTTP/1.1 https://host/ hhhh ////\n";
        return t;
    }();
    Scan(state, text);
}
BENCHMARK(BM_ScanNoAddresses)->Unit(benchmark::kMillisecond);

// One 64 MiB line without a line end and without an address.
void BM_ScanOneLongLine(benchmark::State& state)
{
    static const std::string text = [] {
        std::string t;
        while (t.size() < (64 << 20))
            t += "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod ";
        return t;
    }();
    Scan(state, text);
}
BENCHMARK(BM_ScanOneLongLine)->Unit(benchmark::kMillisecond);

// One address of 64 MiB, so it spans every chunk.
void BM_ScanOneLongAddress(benchmark::State& state)
{
    static const std::string text = "x http://" + std::string(64 << 20, 'a') + " y\n";
    Scan(state, text);
}
BENCHMARK(BM_ScanOneLongAddress)->Unit(benchmark::kMillisecond);

void BM_TakeUrl(benchmark::State& state)
{
    const std::string text = Address(123456) + "\" \"Mozilla/5.0\"";
    for (auto _ : state)
        benchmark::DoNotOptimize(TakeUrl(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Address(123456).size()));
}
BENCHMARK(BM_TakeUrl);

// De-duplication of a stream of 4,000,000 addresses drawn from range(0) distinct ones (each
// seen first in order, then at random), stored back to back as the scanner would see them.
struct Stream
{
    std::string bytes;
    std::vector<std::string_view> urls;
};

const Stream& MakeStream(std::size_t distinct)
{
    static std::vector<std::pair<std::size_t, Stream>> cache;
    for (const auto& [n, stream] : cache) {
        if (n == distinct)
            return stream;
    }
    Stream s;
    std::vector<std::size_t> lengths;
    std::mt19937_64 rng(7);
    constexpr std::size_t kStream = 4000000;
    for (std::size_t i = 0; i < kStream; ++i) {
        const std::string url = Address(i < distinct ? i : rng() % distinct);
        s.bytes += url;
        s.bytes += "\" filler text between addresses\n";
        lengths.push_back(url.size());
    }
    std::size_t at = 0;
    for (std::size_t length : lengths) {
        s.urls.emplace_back(s.bytes.data() + at, length);
        at += length + std::char_traits<char>::length("\" filler text between addresses\n");
    }
    cache.emplace_back(distinct, std::move(s));
    return cache.back().second;
}

void BM_CollectorAdd(benchmark::State& state)
{
    const Stream& stream = MakeStream(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        UrlCollector collector;
        for (std::string_view url : stream.urls)
            collector.Add(url);
        benchmark::DoNotOptimize(collector.Size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * stream.urls.size()));
}
BENCHMARK(BM_CollectorAdd)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_CollectorQueue(benchmark::State& state)
{
    const Stream& stream = MakeStream(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        UrlCollector collector;
        for (std::string_view url : stream.urls)
            collector.Queue(url);
        collector.Flush();
        benchmark::DoNotOptimize(collector.Size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * stream.urls.size()));
}
BENCHMARK(BM_CollectorQueue)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The window's hand-over: a million addresses out of the collector as strings.
void BM_CollectorTake(benchmark::State& state)
{
    const Stream& stream = MakeStream(1000000);
    for (auto _ : state) {
        state.PauseTiming();
        UrlCollector collector;
        for (std::size_t i = 0; i < 1000000; ++i)
            collector.Queue(stream.urls[i]);
        collector.Flush();
        state.ResumeTiming();
        std::vector<std::string> urls = collector.Take();
        benchmark::DoNotOptimize(urls.data());
        state.PauseTiming();
        urls = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 1000000));
}
BENCHMARK(BM_CollectorTake)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
