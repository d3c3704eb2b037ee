// Counts and first places of the collected addresses against a plain model, over several files,
// at every small chunk size and thread count: the results must not depend on either.

#include "core/extract/FileScan.h"
#include "core/extract/UrlCollector.h"
#include "support/GzipBytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace harvix;

namespace {

// One listed address with the file and line of its first occurrence; only the count grows with
// later ones. Comparison takes in every field, so a right count at a wrong place is a mismatch.
struct Seen
{
    std::string url;
    std::uint64_t count;
    std::string file;
    std::uint64_t line;
    bool operator==(const Seen&) const = default;
};

QByteArray Describe(const Seen& s)
{
    return QByteArray::number(s.count) + "x " + QByteArray::fromStdString(s.file) + ':' +
           QByteArray::number(s.line) + ' ' + QByteArray::fromStdString(s.url);
}

// The list has neither '#', space nor a byte above '~'. A NUL isn't found either, as the view ends
// before the literal's terminator.
bool Continues(char c)
{
    return std::string_view("$%&-./0123456789:=?ABCDEFGHIJKLMNOPQRSTUVWXYZ_"
                            "abcdefghijklmnopqrstuvwxyz|~")
               .find(c) != std::string_view::npos;
}

// Written for obviousness: a byte at a time, no shared code with the scanner.
std::vector<Seen> Model(const std::vector<std::pair<std::string, std::string>>& files, bool https)
{
    // Filled in the order of first appearance, file after file, which is the order the collector
    // must list them in.
    std::vector<Seen> seen;
    for (const auto& [name, bytes] : files) {
        // One empty line to begin with, so that lines.back() exists before the first byte is read.
        std::vector<std::string> lines(1);
        // A NUL ends this file's text only; the next file is read from its start.
        for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
            if (bytes[i] == '\r' || bytes[i] == '\n') {
                // CR LF is one line end, but LF CR is two: "a\r\nb" makes two lines and "a\n\rb"
                // three, the middle one empty.
                if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                    ++i;
                lines.emplace_back();
            } else {
                lines.back() += bytes[i];
            }
        }
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const std::string& line = lines[n];
            // find gives npos, the largest value there is, for a scheme that isn't on the line.
            // The smaller of the two results is thus the earlier scheme, and npos only when both
            // are absent.
            std::size_t at = line.find("http://");
            if (https)
                at = std::min(at, line.find("https://"));
            if (at == std::string::npos)
                continue;
            // The scheme's own bytes all pass Continues, so the address is never shorter than the
            // scheme, even with nothing behind it.
            std::size_t end = at;
            while (end < line.size() && Continues(line[end]))
                ++end;
            const std::string url = line.substr(at, end - at);
            // Addresses are the same only if all their bytes are. A repeat in a later file adds to
            // the count and leaves the first file and line alone.
            auto it = std::find_if(seen.begin(), seen.end(), [&](auto& s) { return s.url == url; });
            if (it != seen.end())
                ++it->count;
            else
                seen.push_back({url, 1, name, n + 1});
        }
    }
    return seen;
}

std::string Noise(std::mt19937& rng, std::size_t size, bool withNul)
{
    static const char* const pieces[] = {"http://a/",  "https://a/", "http://b.example/x?y=1",
                                         "https://c/", "\r",         "\n",
                                         "\r\n",       "\n\r",       " ",
                                         "x",          "http:/",     "https:",
                                         "#",          "\x90",       "http://"};
    std::string text;
    // `size` is the least length, as the last piece is kept whole.
    while (text.size() < size)
        text += pieces[rng() % std::size(pieces)];
    // Overwrites a byte instead of adding one. In a text of 2200 bytes it is byte 1650, so
    // addresses stand before it and text that must be ignored behind it.
    if (withNul)
        text[text.size() * 3 / 4] = '\0';
    return text;
}

} // namespace

// The tests write files to a temporary directory, run CollectFile on them into a UrlCollector and
// compare its list with what must be there: Model for noise, numbered addresses for the log that
// is cut. A collector made with `true` also keeps counts and first places, and one made without
// lists addresses alone, so most checks are made for both kinds.
class TestTally : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithModel_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<bool>("https");
        QTest::addColumn<bool>("nul");
        QTest::addColumn<bool>("gzip");
        QTest::newRow("http") << 1 << false << false << false;
        QTest::newRow("https") << 2 << true << false << false;
        QTest::newRow("NUL in the second file") << 3 << true << true << false;
        QTest::newRow("second file compressed") << 4 << false << false << true;
        QTest::newRow("compressed, NUL and https") << 5 << true << true << true;
    }

    void agreesWithModel()
    {
        QFETCH(int, seed);
        QFETCH(bool, https);
        QFETCH(bool, nul);
        QFETCH(bool, gzip);
        std::mt19937 rng(static_cast<unsigned>(seed));
        QTemporaryDir dir;
        std::vector<std::pair<std::string, std::string>> texts;
        std::vector<std::string> paths;
        for (int i = 0; i < 3; ++i) {
            const std::string name = "f" + std::to_string(i) + ".log";
            // The files grow from 1500 to 2200 and 2900 bytes. Only the middle one gets the NUL or
            // the compression, so a plain file after it shows whether anything is carried over.
            texts.emplace_back(name,
                               Noise(rng, 1500 + 700 * static_cast<std::size_t>(i), nul && i == 1));
            const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
            // The file is closed, and its buffer written out, when it goes out of scope at the end
            // of each turn, before any scan opens it.
            QFile file(QString::fromStdString(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            const std::string bytes =
                gzip && i == 1 ? test::GzipBytes(texts.back().second) : texts.back().second;
            file.write(bytes.data(), static_cast<qint64>(bytes.size()));
            paths.push_back(path);
        }
        // The model reads the text as it was before compression, so a compressed file must give
        // the same lines and counts as a plain one.
        const std::vector<Seen> expected = Model(texts, https);
        // Agreement on an almost empty list would show nothing.
        QVERIFY(expected.size() > 3);

        for (const unsigned threads : {1u, 2u, 3u, 7u}) {
            // The last size, 1 MiB, is larger than each file and reads it in one go; a chunk of
            // one byte puts a boundary between any two bytes.
            for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{5},
                                            std::size_t{64}, std::size_t{1} << 20}) {
                ScanOptions options;
                options.https = https;
                options.threads = threads;
                options.chunkSize = chunk;
                options.splitFrom = 0; // split even these small files
                UrlCollector tallied(true);
                UrlCollector plain;
                for (std::size_t i = 0; i < paths.size(); ++i) {
                    // The name must be added before its file is collected, because addresses found
                    // from then on are put down to the source added last.
                    tallied.AddSource(texts[i].first);
                    QVERIFY(CollectFile(paths[i], tallied, options).Ok());
                    QVERIFY(CollectFile(paths[i], plain, options).Ok());
                }
                std::vector<Seen> got;
                for (std::size_t i = 0; i < tallied.Size(); ++i) {
                    // A tally holds the number of its source, and SourceName turns that back into
                    // the name given to AddSource.
                    const Tally tally = tallied.TallyAt(i);
                    got.push_back({std::string(tallied.At(i)), tally.count,
                                   tallied.SourceName(tally.source), tally.line});
                }
                QCOMPARE(got.size(), expected.size());
                // Compared place by place, so the order of first appearance has to survive the
                // split between threads as well as the counts.
                for (std::size_t i = 0; i < got.size(); ++i)
                    QVERIFY2(got[i] == expected[i],
                             Describe(got[i]) + " instead of " + Describe(expected[i]));
                QCOMPARE(plain.Size(), expected.size());
                for (std::size_t i = 0; i < plain.Size(); ++i)
                    QCOMPARE(std::string(plain.At(i)), expected[i].url);
            }
        }
    }

    // The window's merge: addresses already listed keep their places and gain the counts.
    void addingTalliesMerges()
    {
        // One address comes in with a finished tally, the others through the queue as a scan would
        // give them.
        UrlCollector collector(true);
        const std::uint32_t old = collector.AddSource("old.log");
        QVERIFY(collector.Add("http://a/", Tally{5, old, 7}));
        // From here on queued addresses belong to new.log; Queue is given only the address and its
        // line.
        collector.AddSource("new.log");
        collector.Queue("http://b/", 3);
        collector.Queue("http://a/", 9);
        // Both queued addresses go into the list here, before it is looked at.
        collector.Flush();
        QCOMPARE(collector.Size(), std::size_t{2});
        const Tally a = collector.TallyAt(0);
        QCOMPARE(a.count, std::uint64_t{6});
        QCOMPARE(collector.SourceName(a.source), std::string("old.log"));
        QCOMPARE(a.line, std::uint64_t{7});
        const Tally b = collector.TallyAt(1);
        QCOMPARE(b.count, std::uint64_t{1});
        QCOMPARE(collector.SourceName(b.source), std::string("new.log"));
        QCOMPARE(b.line, std::uint64_t{3});
    }

    // A log cut down while it is read (logrotate's copytruncate) gives what one thread reading
    // it to the cut would: its first addresses, each at its own line, and says it was cut. Also
    // when a logger goes on writing new, longer lines into it past every place read so far.
    void truncatedWhileReadKeepsTrueLines_data()
    {
        QTest::addColumn<unsigned>("threads");
        QTest::addColumn<int>("cutAtLine");
        QTest::addColumn<bool>("wait"); // lets the other threads read their parts before the cut
        QTest::addColumn<bool>("tally");
        QTest::addColumn<bool>("rewrite"); // new lines written after the cut
        QTest::addColumn<std::size_t>("chunk");
        for (const bool rewrite : {false, true}) {
            for (const bool tally : {true, false}) {
                const char* list = tally ? "tallied" : "plain";
                const char* more = rewrite ? ", written again" : "";
                // The row's name carries the kind of list, the rewriting and the chunk size, so
                // that rows sharing a `name` can still be told apart.
                const auto row = [&](const char* name, unsigned threads, int cut, bool wait,
                                     std::size_t chunk = 4096) {
                    QTest::addRow("%s, %s%s, chunk %zu", list, name, more, chunk)
                        << threads << cut << wait << tally << rewrite << chunk;
                };
                if (!rewrite) {
                    row("one thread", 1u, 4000, false);
                    row("split, cut in the first part", 2u, 4000, true);
                    row("split, cut to nothing", 2u, 1, true);
                    row("split, cut in the second part", 2u, 15000, false);
                    row("in five, cut in the first part", 5u, 2000, true);
                    row("in five, cut in the third part", 5u, 9000, false);
                    continue;
                }
                // Cut behind where the reading was: the new lines are read as text of their
                // own or not at all. (Cut ahead of it they simply follow on, as appended.)
                for (const std::size_t chunk :
                     {std::size_t{3}, std::size_t{4096}, std::size_t{1} << 20})
                    row("one thread, cut to nothing", 1u, 1, false, chunk);
                row("one thread, cut behind the reading", 1u, 50, false);
                row("split, cut to nothing", 2u, 1, true);
                for (const std::size_t chunk : {std::size_t{4096}, std::size_t{1} << 20})
                    row("in five, cut to nothing", 5u, 1, true, chunk);
                row("in five, cut in the first part", 5u, 2000, true);
            }
        }
    }

    void truncatedWhileReadKeepsTrueLines()
    {
        QFETCH(unsigned, threads);
        QFETCH(int, cutAtLine);
        QFETCH(bool, wait);
        QFETCH(bool, tally);
        QFETCH(bool, rewrite);
        QFETCH(std::size_t, chunk);
        constexpr int kLines = 20000;
        std::string text;
        std::uint64_t cut = 0;
        for (int n = 1; n <= kLines; ++n) {
            if (n == cutAtLine)
                cut = text.size();
            text += "line " + std::to_string(n) + " http://h.example/" + std::to_string(n) + "\n";
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("rotated.log");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        // Everything must be on disk before the scan, or the file would change size for another
        // reason than the cut.
        file.close();

        ScanOptions options;
        options.threads = threads;
        options.chunkSize = chunk;
        options.splitFrom = 0;
        bool truncated = false;
        // The progress call serves as a hook into a running scan. Only the first call changes the
        // file; every call returns true, since false would cancel.
        options.progress = [&](std::uint64_t) {
            if (!truncated) {
                truncated = true;
                // Time for the second thread to read its part, whose addresses would then
                // follow lines that were never read; the checks below hold however the
                // threads run.
                if (wait)
                    QThread::msleep(300);
                // Cuts the same file in place, so that a reader which has it open sees the change;
                // a new file under the old name would leave it with the old text. Failure is fatal
                // because QVERIFY returns without a value and can't be used in a lambda that
                // returns bool.
                if (::truncate(QFile::encodeName(path).constData(), static_cast<off_t>(cut)) != 0)
                    qFatal("cannot truncate the log");
                if (rewrite) {
                    QFile log(path);
                    // Append puts the new lines right behind the cut. WriteOnly alone would empty
                    // the file and lose the lines that were kept.
                    if (!log.open(QIODevice::Append))
                        qFatal("cannot write the log");
                    // Goes on until the file is at least 64 KiB longer than it ever was, so its
                    // size alone no longer shows that it was cut.
                    for (int n = 1; log.size() < qint64(text.size()) + (64 << 10); ++n)
                        log.write("a new and longer line " + QByteArray::number(n) +
                                  " http://n.example/" + QByteArray::number(n) + "\n");
                }
            }
            return true;
        };
        UrlCollector collected(tally);
        collected.AddSource("rotated.log");
        const ScanResult result = CollectFile(path.toStdString(), collected, options);
        // A cut is no failure: the scan ends well and reports the cut beside it.
        QVERIFY(result.Ok());
        QVERIFY(result.truncated);
        // What was read before the cut stays: the last address may end where the reading did.
        // Each address is at its own line in the text as read: the old one, or, where the new
        // lines were read on from the cut, the old one's start and those.
        QVERIFY(collected.Size() >= static_cast<std::size_t>(cutAtLine - 1));
        const auto listed = [&](int cutAt) {
            for (std::size_t i = 0; i < collected.Size(); ++i) {
                const int line = static_cast<int>(i) + 1;
                const std::string expected =
                    line < cutAt ? "http://h.example/" + std::to_string(line)
                                 : "http://n.example/" + std::to_string(line - cutAt + 1);
                const std::string got(collected.At(i));
                // The last address may be a beginning of the expected one, such as ".../12" for
                // ".../123", which rfind at position 0 tests. All those before it must match in
                // full.
                if (i + 1 < collected.Size() ? got != expected : expected.rfind(got, 0) != 0)
                    return false;
                if (tally && collected.TallyAt(i).line != std::uint64_t(line))
                    return false;
            }
            return true;
        };
        // With kLines + 1 no line counts as new, so the list is purely old text. The mixed reading
        // is allowed only if new lines were written.
        QVERIFY(listed(kLines + 1) || (rewrite && listed(cutAtLine)));
    }

    // A file that keeps its size says nothing of the kind.
    void untouchedFileIsNotTruncated()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("still.log");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int n = 1; n <= 5000; ++n)
            file.write("x http://s.example/" + QByteArray::number(n) + "\n");
        file.close();
        // The counterpart of the test above, with the same forced split: the borders between parts
        // and the end of the file must not be taken for a cut.
        for (const unsigned threads : {1u, 2u, 5u}) {
            for (const bool tally : {true, false}) {
                ScanOptions options;
                options.threads = threads;
                options.chunkSize = 4096;
                options.splitFrom = 0;
                UrlCollector collected(tally);
                const ScanResult result = CollectFile(path.toStdString(), collected, options);
                QVERIFY(result.Ok());
                QVERIFY(!result.truncated);
                QCOMPARE(collected.Size(), std::size_t{5000});
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestTally)
#include "tst_tally.moc"
