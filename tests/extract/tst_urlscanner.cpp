// The byte rules of extraction, each case run whole and at tiny chunk sizes, so that every
// state that crosses a chunk boundary is exercised on purpose.

#include "extract/FileScan.h"
#include "extract/TextLines.h"
#include "extract/UrlCollector.h"
#include "extract/UrlScanner.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace harvix;

namespace {

// Feeds the input to one scanner in pieces of the given size and gathers what it reports. The size
// must not be zero, because the loop would then never advance.
QStringList Scan(const QByteArray& input, std::size_t chunk)
{
    QStringList urls;
    UrlScanner scanner([&](std::string_view url) {
        // The text is copied into a QString at once, so the list does not depend on how long the
        // scanner's view stays valid.
        urls << QString::fromLatin1(url.data(), static_cast<qsizetype>(url.size()));
    });
    for (qsizetype at = 0; at < input.size(); at += static_cast<qsizetype>(chunk)) {
        const auto n = std::min<qsizetype>(static_cast<qsizetype>(chunk), input.size() - at);
        // A false return ends the scan early. Finish is then skipped, so the result is just what
        // was reported up to that point.
        if (!scanner.Feed(input.constData() + at, static_cast<std::size_t>(n)))
            return urls;
    }
    scanner.Finish();
    return urls;
}

// The rule stated as plainly as possible: split into lines, take the first address of each.
QStringList Reference(const QByteArray& input)
{
    QStringList urls;
    const std::string_view bytes(input.constData(), static_cast<std::size_t>(input.size()));
    // Works on whole lines with no state carried between them, which makes it an independent check
    // on the chunked scanner.
    for (std::string_view line : SplitLines(bytes)) {
        const std::string_view url = FindUrlInLine(line);
        // An empty view means the line holds no address. Without this test such lines would add
        // empty strings to the result.
        if (!url.empty())
            urls << QString::fromLatin1(url.data(), static_cast<qsizetype>(url.size()));
    }
    return urls;
}

} // namespace

class TestUrlScanner : public QObject
{
    Q_OBJECT

private slots:
    void byteRules_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("plain") << QByteArray("see http://a.example/x now\n")
                               << QStringList{"http://a.example/x"};
        QTest::newRow("fragment ends it")
            << QByteArray("http://a.example/p#frag\n") << QStringList{"http://a.example/p"};
        QTest::newRow("stop bytes")
            << QByteArray("http://a/b\"c\nhttp://a/b'c\nhttp://a/b<c\nhttp://a/b>c\nhttp://a/b,c\n"
                          "http://a/b;c\nhttp://a/b@c\nhttp://a/b!c\nhttp://a/b*c\nhttp://a/b(c\n"
                          "http://a/b)c\nhttp://a/b[c\nhttp://a/b]c\nhttp://a/b+c\nhttp://a/b\tc\n")
            << QStringList(15, "http://a/b");
        QTest::newRow("all url bytes")
            << QByteArray("http://$%&-./0123456789:=?ABCXYZ_abcxyz|~ end")
            << QStringList{"http://$%&-./0123456789:=?ABCXYZ_abcxyz|~"};
        QTest::newRow("high byte ends it")
            << QByteArray("http://a.example/\x82\xa0x\n") << QStringList{"http://a.example/"};
        // Nothing has to follow the two slashes: the seven bytes of the scheme already count as an
        // address.
        QTest::newRow("scheme alone") << QByteArray("go http:// there\n") << QStringList{"http://"};
        QTest::newRow("capitals not found")
            << QByteArray("HTTP://A.EXAMPLE/\nHttp://b/\n") << QStringList{};
        // The s stands where the colon must be, so the match fails there.
        QTest::newRow("https not found")
            << QByteArray("https://secure.example/\n") << QStringList{};
        // A match may begin in the middle of a word; no separator is required before the scheme.
        QTest::newRow("glued to a word")
            << QByteArray("refhttp://a.example/\n") << QStringList{"http://a.example/"};
        QTest::newRow("first of two on a line")
            << QByteArray("http://one/ and http://two/\nhttp://three/\n")
            << QStringList{"http://one/", "http://three/"};
        // The failed https does not use up the line's single address, so the later one is still
        // found.
        QTest::newRow("https then http on a line")
            << QByteArray("https://s/ http://p/\n") << QStringList{"http://p/"};
        // A lone CR ends a line. The address of b is the second on the first line and is dropped,
        // while c starts a new line and is kept.
        QTest::newRow("CR only") << QByteArray("http://a/ x http://b/\rhttp://c/\r")
                                 << QStringList{"http://a/", "http://c/"};
        QTest::newRow("CR LF") << QByteArray("http://a/ http://b/\r\nhttp://c/\r\n\r\nhttp://d/")
                               << QStringList{"http://a/", "http://c/", "http://d/"};
        QTest::newRow("LF") << QByteArray("x http://a/\ny http://b/ http://z/\n")
                            << QStringList{"http://a/", "http://b/"};
        // The length is passed because QByteArray would otherwise stop at the first NUL of the
        // literal.
        QTest::newRow("NUL hides the rest")
            << QByteArray("http://a/\nxx\0http://b/\n", 24) << QStringList{"http://a/"};
        QTest::newRow("NUL inside an address ends it")
            << QByteArray("http://ab\0cd\n", 13) << QStringList{"http://ab"};
        QTest::newRow("NUL first") << QByteArray("\0http://a/\n", 11) << QStringList{};
        QTest::newRow("last line without end")
            << QByteArray("a\nb http://last/path") << QStringList{"http://last/path"};
        QTest::newRow("partial scheme at end") << QByteArray("x http:/") << QStringList{};
        // After "htt" the next h must be able to start a new match, or the first address would be
        // missed. The b address is complete too but comes second on the line.
        QTest::newRow("broken scheme then real")
            << QByteArray("htthttp://a/ http:/http://b/\n") << QStringList{"http://a/"};
        // A line end throws away a half-matched scheme, so the pieces on both sides of it never
        // join.
        QTest::newRow("scheme across a line end")
            << QByteArray("http:\n//a/\nhttp:/\r/b\n") << QStringList{};
        QTest::newRow("duplicates kept by the scanner")
            << QByteArray("http://a/\nhttp://a/\n") << QStringList{"http://a/", "http://a/"};
        QTest::newRow("empty") << QByteArray() << QStringList{};
    }

    void byteRules()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, expected);
        // The reference is checked first, so a wrong expectation shows up apart from a chunking
        // error in the scanner.
        QCOMPARE(Reference(input), expected);
        // The sizes lie below, at and above the seven bytes of the scheme. 4096 is longer than any
        // row here, so that pass feeds the whole input in one call.
        for (std::size_t chunk :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{7},
              std::size_t{8}, std::size_t{16}, std::size_t{4096}}) {
            QCOMPARE(Scan(input, chunk), expected);
        }
    }

    // Pseudo-random text built from the bytes that matter, scanned at every small chunk size
    // and compared with the whole-line reference.
    void agreesWithReferenceOnNoise()
    {
        const char alphabet[] = {'h', 't', 'p', ':', '/', 'a', ' ', '\r', '\n', '#', '\x90', '.'};
        // The fixed seed makes every run build the same inputs, so a failure can be repeated.
        quint32 state = 12345;
        for (int round = 0; round < 200; ++round) {
            QByteArray input;
            // Counts steps, from 1 to 598. A step may add the seven-byte scheme, so the input can
            // be longer than this number.
            const int length = 1 + round * 3;
            for (int i = 0; i < length; ++i) {
                state = state * 1664525u + 1013904223u;
                // Favour the scheme itself so that matches are frequent.
                if ((state >> 28) == 0)
                    input += "http://";
                else
                    input += alphabet[(state >> 16) % sizeof alphabet];
            }
            const QStringList expected = Reference(input);
            for (std::size_t chunk = 1; chunk <= 9; ++chunk)
                QCOMPARE(Scan(input, chunk), expected);
        }
    }

    void lineSplitting_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("mixed ends")
            << QByteArray("a\rb\nc\r\nd") << QStringList{"a", "b", "c", "d"};
        // The LF closes "a" and the CR closes an empty line; only CR followed by LF counts as a
        // single end.
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        // A line end closes a line and does not open another, so no empty line follows the last
        // one.
        QTest::newRow("trailing end adds no line") << QByteArray("a\r\n") << QStringList{"a"};
        QTest::newRow("empty lines kept") << QByteArray("\n\n") << QStringList{"", ""};
        // The NUL closes the text, but "b" before it still counts as a line although it has no
        // line end.
        QTest::newRow("NUL ends the text") << QByteArray("a\nb\0c\n", 6) << QStringList{"a", "b"};
    }

    void lineSplitting()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, lines);
        QStringList got;
        for (std::string_view line : SplitLines(
                 std::string_view(input.constData(), static_cast<std::size_t>(input.size()))))
            got << QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
        QCOMPARE(got, lines);
    }

    void collectorKeepsFirstOccurrenceInOrder()
    {
        UrlCollector collector;
        QVERIFY(collector.Add("http://b/"));
        QVERIFY(collector.Add("http://a/"));
        // Add returns false for an address it already holds, and the first position is kept.
        QVERIFY(!collector.Add("http://b/"));
        QVERIFY(collector.Add("http://A/")); // case matters
        const std::vector<std::string> urls = collector.Take();
        QCOMPARE(urls, (std::vector<std::string>{"http://b/", "http://a/", "http://A/"}));
        QVERIFY(collector.Empty());
        QVERIFY(collector.Add("http://b/")); // Take forgets what was seen
    }

    void scanFileReportsErrors()
    {
        QTemporaryDir dir;
        const std::string missing = dir.filePath("missing.log").toStdString();
        ScanResult result = ScanFile(missing, [](std::string_view) {});
        QCOMPARE(result.status, ScanResult::Status::Failed);
        QCOMPARE(
            QString::fromStdString(result.error),
            QString("Cannot open file \"%1\". No such file or directory").arg(missing.c_str()));

        // A folder must be reported as a failure as well, not as a file with no addresses.
        result = ScanFile(dir.path().toStdString(), [](std::string_view) {});
        QCOMPARE(result.status, ScanResult::Status::Failed);
        QVERIFY(QString::fromStdString(result.error).endsWith("Is a directory"));
    }

    void scanFileStopsAtNulOfEndlessDevice()
    {
        int calls = 0;
        // This device delivers NUL bytes without end, so the test can finish only if the scan
        // stops by itself.
        const ScanResult result = ScanFile("/dev/zero", [&](std::string_view) { ++calls; });
        QVERIFY(result.Ok());
        QCOMPARE(calls, 0);
        // Allows at most 1 MiB of reading before the scan gives up on the device.
        QVERIFY(result.bytesRead <= (1u << 20));
    }

    void scanFileAtSmallChunks()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("a.log"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x http://one/ y\r\nhttp://two/\rz\n http://thr");
        file.write("ee/");
        file.close();
        // The last size is 1 MiB, far more than the file holds.
        for (std::size_t chunk : {std::size_t{1}, std::size_t{4}, std::size_t{1} << 20}) {
            QStringList urls;
            ScanOptions options;
            options.chunkSize = chunk;
            const ScanResult result = ScanFile(
                file.fileName().toStdString(),
                [&](std::string_view u) {
                    urls << QString::fromLatin1(u.data(), static_cast<qsizetype>(u.size()));
                },
                options);
            QVERIFY(result.Ok());
            QCOMPARE(urls, (QStringList{"http://one/", "http://two/", "http://three/"}));
        }
    }

    void cancelStopsTheScan()
    {
        ScanOptions options;
        options.chunkSize = 4;
        // Returning false asks the scan to stop, here once 8 bytes are reached. The address begins
        // at offset 13, behind twelve letters and the LF, so it must not be reported.
        options.progress = [](std::uint64_t bytes) { return bytes < 8; };
        int calls = 0;
        QTemporaryDir dir;
        QFile file(dir.filePath("a.log"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("aaaaaaaaaaaa\nhttp://late/\n");
        file.close();
        const ScanResult result = ScanFile(
            file.fileName().toStdString(), [&](std::string_view) { ++calls; }, options);
        QCOMPARE(result.status, ScanResult::Status::Cancelled);
        QCOMPARE(calls, 0);
    }
};

// Runs with a QCoreApplication, since no test here needs a window. The moc file is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestUrlScanner)
#include "tst_urlscanner.moc"
