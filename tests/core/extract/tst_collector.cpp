// The fast paths of extraction against plain references: the block-wise end of an address for
// every byte value at every position of a block, and the collector's hash table, growth and
// grouped look-ups against a std::unordered_set; a huge address handed over without a copy;
// the addresses of a split read kept by hash between threads, filled by threads at once.

#include "core/extract/FileScan.h"
#include "core/extract/PartitionedUrlSet.h"
#include "core/extract/UrlCollector.h"
#include "core/extract/UrlScanner.h"
#include "support/FileBytes.h"

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <array>
#include <atomic>
#include <random>
#include <sched.h>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace harvix;

namespace {

// The address bytes, written out from the rule rather than taken from the code.
bool InUrlSet(unsigned char c)
{
    return (c >= 0x24 && c <= 0x26) || (c >= 0x2D && c <= 0x3A) || c == 0x3D || c == 0x3F ||
           (c >= 0x41 && c <= 0x5A) || c == 0x5F || (c >= 0x61 && c <= 0x7A) || c == 0x7C ||
           c == 0x7E;
}

// A stream of `count` addresses drawn from `distinct` ones, in pairs that differ only in case,
// of lengths from 7 to over 5,000 bytes (past the limit for grouped look-ups).
std::vector<std::string> Stream(std::size_t count, std::size_t distinct)
{
    std::mt19937 rng(3);
    std::vector<std::string> pool{"http://"};
    for (std::size_t j = 0; pool.size() < distinct; ++j) {
        const std::size_t filler = j % 50 == 0 ? 4000 + rng() % 1500 : rng() % 40;
        std::string url = "http://h" + std::to_string(j % 97) + "/" +
                          std::string(filler, "abcXYZ"[j % 6]) + std::to_string(j);
        pool.push_back(url);
        url[7] = 'H';
        pool.push_back(url);
    }
    std::vector<std::string> stream;
    for (std::size_t i = 0; i < count; ++i)
        stream.push_back(pool[i < pool.size() ? i : rng() % pool.size()]);
    std::shuffle(stream.begin(), stream.end(), rng);
    return stream;
}

std::vector<std::string> FirstSeen(const std::vector<std::string>& stream)
{
    std::unordered_set<std::string> seen;
    std::vector<std::string> out;
    for (const std::string& url : stream) {
        if (seen.insert(url).second)
            out.push_back(url);
    }
    return out;
}

} // namespace

class TestCollector : public QObject
{
    Q_OBJECT

private slots:
    void addressEndsAtEveryByteAndPosition()
    {
        for (int byte = 0; byte < 256; ++byte) {
            const auto c = static_cast<unsigned char>(byte);
            for (std::size_t at = 0; at < 40; ++at) {
                std::string text = "http://" + std::string(at, 'a');
                text += static_cast<char>(c);
                text += "bcdefghijklmnopqrstuvwxyz0123456789 tail";
                const std::size_t end = InUrlSet(c) ? text.find(' ') : 7 + at;
                QCOMPARE(TakeUrl(text).size(), end);

                std::string found;
                UrlScanner scanner([&](std::string_view url) { found = url; });
                scanner.Feed(text.data(), text.size());
                scanner.Finish();
                // A NUL ends the text, which ends the address the same way.
                QCOMPARE(found.size(), end);
            }
        }
    }

    void collectorMatchesASet_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("distinct");
        QTest::addColumn<int>("how"); // 0 one by one, 1 queued, 2 in groups with some queued
        QTest::newRow("small, one by one") << 3000 << 500 << 0;
        QTest::newRow("small, queued") << 3000 << 500 << 1;
        QTest::newRow("small, in groups") << 3000 << 500 << 2;
        QTest::newRow("large, one by one") << 200000 << 60000 << 0;
        QTest::newRow("large, queued") << 200000 << 60000 << 1;
        QTest::newRow("large, in groups") << 200000 << 60000 << 2;
    }

    void collectorMatchesASet()
    {
        QFETCH(int, count);
        QFETCH(int, distinct);
        QFETCH(int, how);
        const std::vector<std::string> stream =
            Stream(static_cast<std::size_t>(count), static_cast<std::size_t>(distinct));
        const std::vector<std::string> expected = FirstSeen(stream);

        UrlCollector collector;
        std::size_t added = 0;
        if (how == 2) {
            // Groups of many sizes, and now and then one queued in between: the order stays
            // that of the calls.
            constexpr std::array<std::size_t, 6> kSizes = {1, 7, 31, 32, 33, 100};
            std::vector<std::string_view> group;
            for (std::size_t at = 0, k = 0; at < stream.size(); ++k) {
                if (k % 5 == 4) {
                    collector.Queue(stream[at++]);
                    continue;
                }
                group.assign(stream.begin() + static_cast<std::ptrdiff_t>(at),
                             stream.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                  stream.size(), at + kSizes[k % kSizes.size()])));
                collector.AddGroup(group.data(), group.size());
                at += group.size();
            }
        }
        for (std::size_t i = 0; how != 2 && i < stream.size(); ++i) {
            if (how == 1)
                collector.Queue(stream[i]);
            else
                added += collector.Add(stream[i]);
        }
        collector.Flush();
        if (how == 0)
            QCOMPARE(added, expected.size());
        QCOMPARE(collector.Size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            QVERIFY(collector.At(i) == expected[i]);
        QCOMPARE(collector.Take(), expected);
        QVERIFY(collector.Empty());
    }

    void queueCopiesAndKeepsCallOrder()
    {
        UrlCollector collector;
        std::vector<std::string> expected;
        std::string buffer;
        // Past the size from which look-ups are grouped, so that the queue is in play.
        for (int i = 0; i < 20000; ++i) {
            buffer = "http://q/" + std::to_string(i);
            collector.Queue(buffer); // the buffer is overwritten right after
            expected.push_back(buffer);
        }
        buffer = "http://q/late";
        expected.push_back(buffer);
        QVERIFY(collector.Add(buffer)); // Add sees the queued addresses first
        QVERIFY(!collector.Add("http://q/19999"));
        collector.Queue("http://q/0");
        collector.Queue("http://q/last");
        expected.push_back("http://q/last");
        QCOMPARE(collector.Take(), expected); // Take includes what is still queued

        collector.Queue("http://q/0");
        collector.Clear();
        QVERIFY(collector.Empty());
        QVERIFY(collector.Add("http://q/0")); // Clear forgets what was seen and queued
        QCOMPARE(collector.Size(), std::size_t{1});
    }

    void hugeAddressGoesOverInTheScannersBuffer_data()
    {
        QTest::addColumn<bool>("tally");
        QTest::addColumn<bool>("clean");
        QTest::addColumn<int>("chunk");
        QTest::newRow("plain, 64 KiB chunks") << false << false << (64 << 10);
        QTest::newRow("tallied, 1 MiB chunks") << true << false << (1 << 20);
        QTest::newRow("cleaned, tallied") << true << true << (64 << 10);
    }

    void hugeAddressGoesOverInTheScannersBuffer()
    {
        QFETCH(bool, tally);
        QFETCH(bool, clean);
        QFETCH(int, chunk);
        const std::string path = std::string(3 << 20, 'a');
        const std::string big = "http://big.example/" + path;
        // Then in another spelling, which cleaning makes the same, and a new one that
        // cleaning changes (so it goes over in the cleaned copy).
        const std::string text = "x http://a.example/\n" + big +
                                 " tail\nhttp://b.example/\nhttp://BIG.example:80/" + path +
                                 "\nhttp://Other.example/" + path + "\n";
        UrlCollector collector(tally);
        std::vector<std::size_t> leftAfter;
        UrlScanner scanner(
            [&](std::string_view url, std::uint64_t line) { collector.Queue(url, line); },
            UrlRules{false, false, clean});
        scanner.AdoptLarge(
            [&](UrlBytes& bytes, std::size_t size, std::uint64_t line) {
                QVERIFY(size > path.size());
                collector.Add(bytes, size, Tally{1, collector.CurrentSource(), line});
                leftAfter.push_back(bytes.Size());
            },
            collector.RecordHeader());
        for (std::size_t at = 0; at < text.size(); at += static_cast<std::size_t>(chunk))
            scanner.Feed(text.data() + at, std::min<std::size_t>(chunk, text.size() - at));
        scanner.Finish();
        collector.Flush();
        // Taken when new, dropped when listed: either way the scanner's buffer is left empty.
        QCOMPARE(leftAfter, std::vector<std::size_t>(3, 0));
        if (tally) {
            QCOMPARE(collector.TallyAt(1).count, std::uint64_t(clean ? 2 : 1));
            QCOMPARE(collector.TallyAt(1).line, std::uint64_t{2});
        }
        std::vector<std::string> expected{"http://a.example/", big, "http://b.example/"};
        if (!clean)
            expected.push_back("http://BIG.example:80/" + path);
        expected.push_back((clean ? "http://other.example/" : "http://Other.example/") + path);
        QCOMPARE(collector.Take(), expected);
    }

    // Only a long address with room for a block's header is taken; a short one goes into a
    // shared block, and bytes without the room stay with their owner.
    void scannersBufferTakenOnlyWhenItCanBeABlock_data()
    {
        QTest::addColumn<bool>("room");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("taken");
        QTest::newRow("no room, long") << false << (2 << 20) << false;
        QTest::newRow("room, short") << true << 22 << false;
        QTest::newRow("room, long") << true << (2 << 20) << true;
    }

    void scannersBufferTakenOnlyWhenItCanBeABlock()
    {
        QFETCH(bool, room);
        QFETCH(int, size);
        QFETCH(bool, taken);
        const std::string url = "http://copied.example/" + std::string(std::size_t(size) - 22, 'u');
        UrlCollector collector(true);
        UrlBytes bytes(room ? UrlCollector::RecordHeader() : 8);
        bytes.Assign(url.data(), url.data() + url.size());
        QVERIFY(collector.Add(bytes, bytes.Size(), Tally{3, 0, 7}));
        QCOMPARE(bytes.Size(), taken ? std::size_t{0} : url.size());
        QVERIFY(collector.At(0) == url);
        QCOMPARE(collector.TallyAt(0).count, std::uint64_t{3});
        QVERIFY(!collector.Add(url));
        QCOMPARE(collector.TallyAt(0).count, std::uint64_t{4});
        // In a shared block or its own, the list's text refers to it, ended by a NUL.
        const SharedText text = collector.SharedAt(0);
        collector.Clear();
        QVERIFY(text.View() == url);
        QCOMPARE(text.c_str()[text.size()], '\0');
    }

    // Texts taken from the collector keep its blocks when it goes, for addresses of every
    // size, before and after a later part is appended (whose short addresses are copied and
    // whose blocks go as it is read).
    void sharedTextsOutliveTheCollector()
    {
        const std::vector<std::size_t> sizes{3, 14, 15, 60, 5000, 300000, 2 << 20, 17 << 20};
        std::vector<std::string> urls;
        for (std::size_t size : sizes)
            urls.push_back("http://x.example/" + std::to_string(size) + std::string(size, 'p'));
        for (int i = 0; i < 50000; ++i) // several shared blocks
            urls.push_back("http://many.example/" + std::to_string(i));
        UrlCollector first(true);
        UrlCollector later(true);
        for (std::size_t i = 0; i < urls.size(); ++i)
            (i % 3 == 0 ? first : later).Add(urls[i], i + 1);
        later.Add(urls[0], 999); // already in the first part
        std::vector<SharedText> early;
        for (std::size_t i = 0; i < first.Size(); ++i)
            early.push_back(first.SharedAt(i));
        first.Append(later, 0);
        QCOMPARE(first.Size(), urls.size());
        std::vector<SharedText> texts;
        for (std::size_t i = 0; i < first.Size(); ++i)
            texts.push_back(first.SharedAt(i));
        const Tally tally = first.TallyAt(0);
        QCOMPARE(tally.count, std::uint64_t{2});
        QCOMPARE(tally.line, std::uint64_t{1});
        first.Clear();
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < urls.size(); i += 3)
            expected.push_back(urls[i]);
        for (std::size_t i = 0; i < urls.size(); ++i)
            if (i % 3 != 0)
                expected.push_back(urls[i]);
        QCOMPARE(texts.size(), expected.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            QVERIFY2(texts[i].View() == expected[i], qPrintable(QString::number(i)));
            QCOMPARE(texts[i].c_str()[texts[i].size()], '\0');
        }
        for (std::size_t i = 0; i < early.size(); ++i)
            QVERIFY(early[i].View() == expected[i]);
    }

    void appendMovesLongAddressesOver_data()
    {
        QTest::addColumn<bool>("tally");
        QTest::addColumn<bool>("alreadyThere");
        QTest::newRow("plain, new") << false << false;
        QTest::newRow("tallied, new") << true << false;
        QTest::newRow("tallied, already listed") << true << true;
    }

    void appendMovesLongAddressesOver()
    {
        QFETCH(bool, tally);
        QFETCH(bool, alreadyThere);
        const std::string big = "http://big.example/" + std::string(2 << 20, 'b');
        UrlCollector first(tally);
        first.AddSource("log");
        first.Add("http://first.example/", 1);
        if (alreadyThere)
            first.Add(big, 2);
        UrlCollector later(tally);
        later.Add("http://later.example/", 1);
        later.Add(big, 3);
        later.Add("http://first.example/", 4);
        const char* bytes = later.At(1).data();

        first.Append(later, 10);
        QVERIFY(later.Empty());
        std::vector<std::string> expected{"http://first.example/"};
        if (alreadyThere)
            expected.push_back(big);
        expected.push_back("http://later.example/");
        if (!alreadyThere)
            expected.push_back(big);
        QCOMPARE(first.Size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            QVERIFY(first.At(i) == expected[i]);
        const std::size_t at = alreadyThere ? 1 : 2;
        if (!alreadyThere)
            QCOMPARE(static_cast<const void*>(first.At(at).data()),
                     static_cast<const void*>(bytes)); // the very bytes, not a copy
        if (tally) {
            QCOMPARE(first.TallyAt(at).count, std::uint64_t(alreadyThere ? 2 : 1));
            QCOMPARE(first.TallyAt(at).line, std::uint64_t(alreadyThere ? 2 : 13));
            QCOMPARE(first.TallyAt(0).count, std::uint64_t{2});
        }
    }

    // Parts appended one after another and more added after: every address once, in first-seen
    // order, with its count and first line, wherever it was first seen; what is handed to
    // `between` is a true start of the list, and false there stops the append.
    void appendedPartsAreLookedUpAfterwards()
    {
        const std::vector<std::string> stream = Stream(90000, 40000);
        const std::size_t cut = stream.size() / 3;
        std::vector<UrlCollector> parts;
        for (int k = 0; k < 3; ++k)
            parts.emplace_back(true);
        parts[0].AddSource("log");
        for (std::size_t i = 0; i < stream.size(); ++i)
            parts[std::min<std::size_t>(i / cut, 2)].Queue(stream[i], i % cut + 1);
        for (UrlCollector& part : parts)
            part.Flush();
        std::vector<std::string> expected = FirstSeen(stream);
        std::size_t calls = 0;
        const auto between = [&] {
            ++calls;
            const std::size_t n = parts[0].Size();
            return n > 0 && n <= expected.size() && parts[0].At(n - 1) == expected[n - 1];
        };
        QVERIFY(parts[0].Append(parts[1], cut, between));
        QVERIFY(parts[0].Append(parts[2], 2 * cut, between));
        QVERIFY(calls > 0);
        for (const std::string& url : expected)
            QVERIFY(!parts[0].Add(url, 1));
        QVERIFY(parts[0].Add("http://after.example/", 7));
        expected.push_back("http://after.example/");

        QCOMPARE(parts[0].Size(), expected.size());
        std::unordered_map<std::string, std::pair<std::uint64_t, std::uint64_t>> tallies;
        for (std::size_t i = 0; i < stream.size(); ++i) {
            auto& [count, line] = tallies[stream[i]];
            if (count++ == 0)
                line = i + 1;
        }
        for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
            QVERIFY2(parts[0].At(i) == expected[i], qPrintable(QString::number(i)));
            const Tally tally = parts[0].TallyAt(i);
            QCOMPARE(tally.count, tallies[expected[i]].first + 1);
            QCOMPARE(tally.line, tallies[expected[i]].second);
        }

        UrlCollector again(true);
        UrlCollector rest(true);
        for (const std::string& url : stream)
            rest.Add(url, 1);
        QVERIFY(!again.Append(rest, 0, [] { return false; }));
        QVERIFY(rest.Empty());
        QVERIFY(again.Size() < expected.size() - 1);
    }

    // Threads that read pieces in turn and keep the addresses by hash give the first-seen order
    // of the pieces one after another; pieces past `lastPiece` count only where they repeat an
    // earlier piece's address, and what the list held before stays first. Each piece repeats
    // much of what the others hold, so that threads race for the same addresses, and sees some
    // of its own; a few are long, and a few huge (in their own buffers).
    void partitionedSetListsInFirstSeenOrder_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<int>("lastPiece");
        QTest::addColumn<int>("distinct");
        QTest::addColumn<bool>("before"); // the list holds addresses already
        QTest::addColumn<bool>("huge");
        QTest::newRow("3 threads, few addresses") << 3 << 3 << 2 << 50 << true << true;
        QTest::newRow("2 threads, 16 pieces") << 2 << 16 << 15 << 40000 << false << false;
        QTest::newRow("4 threads, 32 pieces, an empty list")
            << 4 << 32 << 31 << 40000 << false << false;
        QTest::newRow("4 threads, 32 pieces, huge ones") << 4 << 32 << 31 << 40000 << false << true;
        QTest::newRow("7 threads, the last pieces dropped")
            << 7 << 21 << 9 << 40000 << true << true;
        QTest::newRow("16 threads, nearly all new") << 16 << 64 << 63 << 90000 << false << false;
        QTest::newRow("5 threads, more threads than pieces")
            << 5 << 3 << 2 << 3000 << true << false;
    }

    void partitionedSetListsInFirstSeenOrder()
    {
        QFETCH(int, threads);
        QFETCH(int, pieces);
        QFETCH(int, lastPiece);
        QFETCH(int, distinct);
        QFETCH(bool, before);
        QFETCH(bool, huge);
        const std::vector<std::string> all = Stream(30000 * 3, static_cast<std::size_t>(distinct));
        std::vector<std::vector<std::string>> streams(static_cast<std::size_t>(pieces));
        for (std::size_t i = 0; i < all.size(); ++i)
            streams[(i / 97) % streams.size()].push_back(all[i]);
        const std::string big(UrlBytes::kKeptCapacity + 10, 'b');
        const auto hugeAt = [&](std::size_t piece, std::size_t i) {
            return huge && i == 10 && piece % 2 == 1;
        };

        UrlCollector collected;
        if (before) {
            collected.Add("http://before/");
            collected.Add(all[5]);
        }
        std::atomic<bool> stop{false};
        PartitionedUrlSet set(static_cast<std::size_t>(threads), static_cast<std::size_t>(pieces),
                              0, stop);
        std::atomic<int> finished{0};
        {
            std::vector<std::jthread> running;
            for (int k = 0; k < threads; ++k) {
                running.emplace_back([&, k] {
                    PartitionedUrlSet::Keeper& keeper = set.Thread(static_cast<std::size_t>(k));
                    for (std::size_t piece = 0; set.NextPiece(piece);) {
                        keeper.StartPiece(piece);
                        for (std::size_t i = 0; i < streams[piece].size(); ++i) {
                            keeper.Add(streams[piece][i]);
                            if (hugeAt(piece, i)) {
                                UrlBytes bytes(collected.RecordHeader());
                                const std::string url =
                                    "http://huge" + std::to_string(piece % 4) + big;
                                bytes.Assign(url.data(), url.data() + url.size());
                                keeper.Adopt(bytes, bytes.Size());
                            }
                        }
                    }
                    if (keeper.Finish())
                        ++finished;
                });
            }
        }
        QCOMPARE(finished.load(), threads);
        set.MoveInto(collected, static_cast<std::size_t>(lastPiece));

        std::vector<std::string> model;
        if (before)
            model = {"http://before/", all[5]};
        for (std::size_t piece = 0; piece <= static_cast<std::size_t>(lastPiece); ++piece) {
            for (std::size_t i = 0; i < streams[piece].size(); ++i) {
                model.push_back(streams[piece][i]);
                if (hugeAt(piece, i))
                    model.push_back("http://huge" + std::to_string(piece % 4) + big);
            }
        }
        const std::vector<std::string> expected = FirstSeen(model);
        QCOMPARE(collected.Size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            QVERIFY2(collected.At(i) == expected[i], expected[i].substr(0, 60).c_str());
        // The list goes on as any other: a known address is no new one, a new one is; and its
        // texts refer to the blocks it took.
        QVERIFY(!collected.Add(expected.back()));
        QVERIFY(!collected.Add(expected.front()));
        QVERIFY(collected.Add("http://after/"));
        QCOMPARE(collected.SharedAt(expected.size() / 2).View(), expected[expected.size() / 2]);
    }

    // A thread that stops (a cancel, a failure) ends the others' waits, whether they wait for
    // room to hand over or for the rest to finish; none of them hangs, and none finishes.
    void partitionedSetStopsEveryThread()
    {
        constexpr int kThreads = 4;
        std::atomic<bool> stop{false};
        PartitionedUrlSet set(kThreads, kThreads, 0, stop);
        std::atomic<int> stopped{0};
        {
            std::vector<std::jthread> running;
            for (int k = 0; k < kThreads; ++k) {
                running.emplace_back([&, k] {
                    PartitionedUrlSet::Keeper& keeper = set.Thread(static_cast<std::size_t>(k));
                    std::size_t piece = 0;
                    if (!set.NextPiece(piece))
                        return;
                    keeper.StartPiece(piece);
                    if (k == 1) {
                        // Stops at once and takes in nothing: the first thread's ring to it
                        // fills, and the first waits for room until it sees the stop.
                        set.Stop();
                        ++stopped;
                        return;
                    }
                    if (k == 0) {
                        for (int i = 0; i < 200000; ++i)
                            keeper.Add("http://s" + std::to_string(i) + ".example/");
                    }
                    // The rest wait for the second thread to finish, which it never does.
                    if (!keeper.Finish())
                        ++stopped;
                });
            }
        }
        QCOMPARE(stopped.load(), kThreads);
        QVERIFY(stop.load());
    }

    // A plain list read in 1 to 16 threads is the same list, whether its huge addresses (each in
    // several parts) are built in the scanner's buffer or lie whole in one chunk.
    void splitReadListsHugeAddressesOnce_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::newRow("64 KiB chunks") << (64 << 10);
        QTest::newRow("4 MiB chunks") << (4 << 20);
    }

    void splitReadListsHugeAddressesOnce()
    {
        QFETCH(int, chunk);
        const std::string huge = "http://huge.example/" + std::string(2 << 20, 'h');
        std::string text;
        for (int n = 0; n < 6000; ++n) {
            text += "line http://s.example/" + std::to_string(n % 700) + " x\n";
            if (n % 1000 == 500)
                text += (n % 2000 == 500 ? huge : huge + std::to_string(n)) + "\n";
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("huge.log");
        QVERIFY(test::WriteAll(path, QByteArray::fromStdString(text)));
        std::vector<std::string> reference;
        for (const unsigned threads : {1u, 2u, 3u, 5u, 16u}) {
            ScanOptions options;
            options.threads = threads;
            options.chunkSize = static_cast<std::size_t>(chunk);
            options.splitFrom = 0;
            UrlCollector collected;
            QVERIFY(CollectFile(path.toStdString(), collected, options).Ok());
            std::vector<std::string> got = collected.Take();
            if (threads == 1) {
                QCOMPARE(got.size(), std::size_t{700 + 4});
                reference = std::move(got);
            } else {
                QVERIFY2(got == reference, QByteArray::number(threads));
            }
        }
    }

    // A split read runs each part on a processor of its own when there are as many of both; the
    // thread that asked gets back every processor it had, and the list is the one-thread one.
    void splitReadGivesTheCallerItsProcessorsBack()
    {
        cpu_set_t had;
        QCOMPARE(::sched_getaffinity(0, sizeof had, &had), 0);
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
            if (CPU_ISSET(cpu, &had)) {
                CPU_SET(cpu, &two);
                ++taken;
            }
        }
        if (CPU_COUNT(&two) < 2)
            QSKIP("needs two processors");
        std::string text;
        for (int n = 0; n < 20000; ++n)
            text += "x http://p.example/" + std::to_string(n * 7 % 3001) + " y\n";
        QTemporaryDir dir;
        const QString path = dir.filePath("two.log");
        QVERIFY(test::WriteAll(path, QByteArray::fromStdString(text)));
        std::vector<std::string> lists[2];
        bool sameAfter = false;
        std::thread reader([&] {
            if (::sched_setaffinity(0, sizeof two, &two) != 0)
                return;
            for (const unsigned threads : {1u, 0u}) {
                ScanOptions options;
                options.threads = threads; // 0: one a processor, here two
                options.splitFrom = 0;
                options.chunkSize = 4096;
                UrlCollector collected;
                if (!CollectFile(path.toStdString(), collected, options).Ok())
                    return;
                lists[threads == 0] = collected.Take();
            }
            cpu_set_t after;
            sameAfter =
                ::sched_getaffinity(0, sizeof after, &after) == 0 && CPU_EQUAL(&after, &two);
        });
        reader.join();
        QVERIFY(sameAfter);
        QCOMPARE(lists[0].size(), std::size_t{3001});
        QVERIFY(lists[0] == lists[1]);
    }
};

QTEST_GUILESS_MAIN(TestCollector)
#include "tst_collector.moc"
