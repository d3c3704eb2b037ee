// The byte rules of extraction, each case run whole and at tiny chunk sizes, so that every
// state that crosses a chunk boundary is exercised on purpose.

#include "core/extract/FileScan.h"
#include "core/extract/TextLines.h"
#include "core/extract/UrlCollector.h"
#include "core/extract/UrlScanner.h"
#include "support/ChunkedScan.h"
#include "support/KernelUnderTest.h"

#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using namespace harvix;

namespace {

// Latin-1 turns each byte into one character, so bytes above 0x7F stay distinct and a comparison
// of strings is one of bytes.
QString Text(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QStringList Scan(const QByteArray& input, std::size_t chunk, bool https, bool lines = false)
{
    return ScanInChunks(input, chunk, https, Text, lines);
}

// The rule stated as plainly as possible: split into lines, take the earliest scheme of each.
QStringList Reference(const QByteArray& input, bool https, bool lines = false)
{
    // Line splitting and the end of an address come from SplitLines and TakeUrl and not from code
    // of its own, which is why byteRules first holds this function to lists written by hand.
    QStringList urls;
    const std::string_view bytes(input.constData(), static_cast<std::size_t>(input.size()));
    const std::vector<std::string_view> split = SplitLines(bytes);
    for (std::size_t i = 0; i < split.size(); ++i) {
        const std::string_view line = split[i];
        std::size_t at = line.find("http://");
        // A scheme that is missing gives npos, which is larger than any position, so the minimum
        // is the earlier of those present.
        if (https)
            at = std::min(at, line.find("https://"));
        if (at == std::string_view::npos)
            continue;
        const QString url = Text(TakeUrl(line.substr(at)));
        // Lines without an address are passed over but still counted, and numbers start at 1.
        urls << (lines ? QString::number(i + 1) + ':' + url : url);
    }
    return urls;
}

} // namespace

// Most tests feed bytes to the scanner in pieces of many sizes and expect the same addresses each
// time, either from a written list or from Reference. The lines an address is found on are checked
// along with it, since a line end lost at a boundary shows only there. The later tests go through
// ScanFile, for what real files add: errors, an endless device and cancelling.
class TestUrlScanner : public QObject
{
    Q_OBJECT

private slots:
    // Qt runs this slot ahead of the others, and a skip here leaves them all out.
    void initTestCase() { HARVIX_SKIP_UNLESS_KERNEL_RUNS(); }

    // Every row runs with the "http://" rule and with https on; `expected` holds for both
    // unless the row gives `withHttps`.
    void byteRules_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("withHttps");
        // An omitted `withHttps` means the same result under both rules, which an empty list could
        // not say: that one means that nothing is found.
        const auto row = [](const char* name, const QByteArray& input, const QStringList& expected,
                            std::optional<QStringList> withHttps = std::nullopt) {
            QTest::newRow(name) << input << expected << withHttps.value_or(expected);
        };

        row("plain", "see http://a.example/x now\n", {"http://a.example/x"});
        row("fragment ends it", "http://a.example/p#frag\n", {"http://a.example/p"});
        // Fifteen stop bytes, each on a line of its own, so the same address is expected fifteen
        // times; the scanner doesn't drop repeats.
        row("stop bytes",
            "http://a/b\"c\nhttp://a/b'c\nhttp://a/b<c\nhttp://a/b>c\nhttp://a/b,c\n"
            "http://a/b;c\nhttp://a/b@c\nhttp://a/b!c\nhttp://a/b*c\nhttp://a/b(c\n"
            "http://a/b)c\nhttp://a/b[c\nhttp://a/b]c\nhttp://a/b+c\nhttp://a/b\tc\n",
            QStringList(15, "http://a/b"));
        row("all url bytes", "http://$%&-./0123456789:=?ABCXYZ_abcxyz|~ end",
            {"http://$%&-./0123456789:=?ABCXYZ_abcxyz|~"});
        row("high byte ends it", "http://a.example/\x82\xa0x\n", {"http://a.example/"});
        row("scheme alone", "go http:// there\n", {"http://"});
        row("capitals not found", "HTTP://A.EXAMPLE/\nHttp://b/\nHTTPS://c/\n", {});
        row("https", "https://secure.example/\n", {}, QStringList{"https://secure.example/"});
        row("https scheme alone", "go https:// there\n", {}, QStringList{"https://"});
        // The literal is broken after \x90 because the 'f' would otherwise be read as a further
        // hex digit.
        row("https with the same byte rules",
            "x https://a/b#c d\nhttps://e/\x90"
            "f\n",
            {}, QStringList{"https://a/b", "https://e/"});
        // A scheme counts wherever it stands, also in the middle of a word.
        row("glued to a word", "refhttp://a.example/\nrefhttps://b/\n", {"http://a.example/"},
            QStringList{"http://a.example/", "https://b/"});
        row("first of two on a line", "http://one/ and http://two/\nhttp://three/\n",
            {"http://one/", "http://three/"});
        row("https then http on a line", "https://s/ http://p/\n", {"http://p/"},
            QStringList{"https://s/"});
        row("http then https on a line", "http://p/ https://s/\n", {"http://p/"});
        row("the two schemes differ", "http://a/\nhttps://a/\n", {"http://a/"},
            QStringList{"http://a/", "https://a/"});
        row("near misses", "httpss://a/ https:/x https//y http:s//z\n", {});
        // The plain rule finds nothing, since "http" is never followed by "://" here. With https
        // the first address starts at the second 'h', and the other one is left out as the second
        // on its line.
        row("https inside a near miss", "hhttps://a/ httphttps://b/\n", {},
            QStringList{"https://a/"});
        row("CR only", "http://a/ x http://b/\rhttp://c/\r", {"http://a/", "http://c/"});
        row("CR LF", "http://a/ http://b/\r\nhttp://c/\r\n\r\nhttp://d/",
            {"http://a/", "http://c/", "http://d/"});
        row("LF", "x http://a/\ny http://b/ http://z/\n", {"http://a/", "http://b/"});
        row("near miss between CR and LF", "\rh\nab:\nhttp://a/\n", {"http://a/"});
        row("LF CR is two line ends", "a\n\rhttps://b/\n\rhttp://c/", {"http://c/"},
            QStringList{"https://b/", "http://c/"});
        // The length is given because QByteArray would otherwise end the text at the first NUL.
        row("NUL hides the rest", QByteArray("http://a/\nxx\0http://b/\n", 24), {"http://a/"});
        row("NUL inside an address ends it", QByteArray("https://ab\0cd\n", 14), {},
            QStringList{"https://ab"});
        row("NUL first", QByteArray("\0http://a/\n", 11), {});
        row("NUL right after an address", QByteArray("x http://a/\0http://b/\n", 23),
            {"http://a/"});
        row("NUL in the rest of a line", QByteArray("http://a/ b\0c\nhttp://d/\n", 25),
            {"http://a/"});
        row("last line without end", "a\nb http://last/path", {"http://last/path"});
        row("partial scheme at end", "x https:/", {});
        // The 'h' that breaks off the first attempt is itself the start of the real scheme, so it
        // must be tried again and not skipped.
        row("broken scheme then real", "htthttp://a/ http:/http://b/\n", {"http://a/"});
        // Line ends are no part of a scheme: putting the two halves together across them would
        // find addresses that no line holds.
        row("scheme across a line end", "http:\n//a/\nhttp:/\r/b\nhttps:\r\n//c\n", {});
        row("duplicates kept by the scanner", "http://a/\nhttp://a/\n", {"http://a/", "http://a/"});
        row("empty", "", {});
    }

    void byteRules()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, withHttps);
        // Reference is held to the written lists first, because below it supplies the answers no
        // row spells out: the line numbers and the padded texts.
        QCOMPARE(Reference(input, false), expected);
        QCOMPARE(Reference(input, true), withHttps);
        for (const bool https : {false, true}) {
            const QStringList& want = https ? withHttps : expected;
            const QStringList wantLines = Reference(input, https, true);
            for (std::size_t chunk :
                 {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{7},
                  std::size_t{8}, std::size_t{16}, std::size_t{4096}}) {
                QCOMPARE(Scan(input, chunk, https), want);
                QCOMPARE(Scan(input, chunk, https, true), wantLines);
            }
            // Again behind a long run of text, so that the kernels' wide steps meet each case.
            const QByteArray padded = QByteArray(150, 'x') + input;
            // With chunks of 64 the padding fills two of them and 22 bytes of the third, so the
            // case itself begins inside a chunk.
            for (const std::size_t chunk : {1, 64, 4096})
                QCOMPARE(Scan(padded, chunk, https, true), Reference(padded, https, true));
        }
    }

    // Pseudo-random text built from the bytes that matter, scanned at every small chunk size
    // and compared with the whole-line reference; every fourth text has a NUL somewhere.
    void agreesWithReferenceOnNoise()
    {
        // An array of single characters has no terminator, so sizeof is the number of entries and
        // no NUL slips in by chance.
        const char alphabet[] = {'h', 't',  'p',  's', ':',    '/', 'a',
                                 ' ', '\r', '\n', '#', '\x90', '.'};
        // The generator is written out and wraps at 32 bits, so every run gets the same texts.
        quint32 state = 12345;
        for (int round = 0; round < 200; ++round) {
            QByteArray input;
            // Counts pieces, not bytes, from 1 to 598; a piece can be a whole scheme.
            const int length = 1 + round * 3;
            for (int i = 0; i < length; ++i) {
                // The choices below use the high bits, as the low ones of such a generator repeat
                // after a short while. The top four are all zero about once in 16 times, and then
                // the next bit picks the scheme.
                state = state * 1664525u + 1013904223u;
                // Favour the scheme itself so that matches are frequent.
                if ((state >> 28) == 0)
                    input += (state >> 27) & 1 ? "http://" : "https://";
                else
                    input += alphabet[(state >> 16) % sizeof alphabet];
            }
            // Every text has at least one piece, so the remainder is never taken by zero.
            if (round % 4 == 3)
                input[static_cast<qsizetype>(state % static_cast<quint32>(input.size()))] = '\0';
            for (const bool https : {false, true}) {
                const QStringList expected = Reference(input, https, true);
                const QStringList urls = Reference(input, https);
                for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
                    QCOMPARE(Scan(input, chunk, https, true), expected);
                    QCOMPARE(Scan(input, chunk, https), urls);
                }
                // Chunks of several of the kernels' steps, so that their wide loops run too.
                for (const std::size_t chunk : {31, 64, 65, 200, 4096}) {
                    QCOMPARE(Scan(input, chunk, https, true), expected);
                    QCOMPARE(Scan(input, chunk, https), urls);
                }
            }
        }
    }

    // The plain rule takes printable ASCII only, with or without https, whatever bytes follow
    // the scheme: the window measures such addresses without reading them (TakesOnlyPrintable).
    void plainAddressesArePrintable()
    {
        std::string text;
        for (int b = 1; b < 256; ++b) { // a NUL would end the text
            const std::string byte(1, static_cast<char>(b));
            text += "http://a" + byte + "b" + byte + "\nx https://" + byte + "c\n";
        }
        for (const bool https : {false, true}) {
            const UrlRules rules{https, false, false};
            QVERIFY(TakesOnlyPrintable(rules));
            std::vector<std::string> found;
            // The views own nothing, so copies are kept for the checks after the scan.
            UrlScanner scanner([&](std::string_view url) { found.emplace_back(url); }, rules);
            QVERIFY(scanner.Feed(text.data(), text.size()));
            scanner.Finish();
            // 255 byte values give one http address each, and one https address more when that is
            // on. The bounds lie just below 255 and 510 and keep the loop from passing on an empty
            // list.
            QVERIFY(found.size() >= (https ? 500u : 250u));
            for (const std::string& url : found) {
                // Where char is signed, a byte from 0x80 up is negative and fails the first
                // comparison; where it isn't, it fails the second.
                for (const char c : url)
                    QVERIFY2(c >= 0x20 && c <= 0x7E, url.c_str());
            }
        }
        // Either of the other two flags is enough to withdraw the promise.
        QVERIFY(!TakesOnlyPrintable({false, true, false}));
        QVERIFY(!TakesOnlyPrintable({false, false, true}));
    }

    void lineSplitting_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("mixed ends")
            << QByteArray("a\rb\nc\r\nd") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        // A line end closes a line and doesn't open the next, so "a\r\n" is one line, while "\n\n"
        // is two empty ones.
        QTest::newRow("trailing end adds no line") << QByteArray("a\r\n") << QStringList{"a"};
        QTest::newRow("empty lines kept") << QByteArray("\n\n") << QStringList{"", ""};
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
        // Add returns true only for an address not yet listed, and a repeat leaves the list as it
        // is.
        UrlCollector collector;
        QVERIFY(collector.Add("http://b/"));
        QVERIFY(collector.Add("http://a/"));
        QVERIFY(!collector.Add("http://b/"));
        QVERIFY(collector.Add("http://A/")); // case matters
        const std::vector<std::string> urls = collector.Take();
        // The order is that of adding, not of the alphabet: b stays ahead of a.
        QCOMPARE(urls, (std::vector<std::string>{"http://b/", "http://a/", "http://A/"}));
        QVERIFY(collector.Empty());
        QVERIFY(collector.Add("http://b/")); // Take forgets what was seen
    }

    // An address longer than the longest listed is told of once, with its line, and not
    // listed; the rest of the line and the text are read as after any address. Here the
    // longest is 16 bytes, at every chunk size around it.
    void tooLongAddressesAreToldNotListed_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("every");
        QTest::addColumn<QStringList>("listed"); // LINE:ADDRESS
        QTest::addColumn<QList<int>>("tooLong");
        const QByteArray text = "a http://abcdefghij/ http://x/\n" // 20 bytes: too long
                                "http://abcdefghi\n"               // 16: listed
                                "http://ab/ http://c/\n"
                                "http:\\/\\/abcdefghi\\/x\n" // full: 17 once unescaped
                                "http://abcdefghijklmnopqrstuvwxyz";
        for (const bool full : {false, true}) {
            for (const bool every : {false, true}) {
                QStringList listed{"2:http://abcdefghi"};
                if (every)
                    listed.prepend("1:http://x/");
                listed << "3:http://ab/";
                if (every)
                    listed << "3:http://c/";
                QTest::addRow("%s%s", full ? "full" : "plain", every ? ", every" : "")
                    << text << full << every << listed
                    << (full ? QList<int>{1, 4, 5} : QList<int>{1, 5});
            }
        }
        // A C1 control ends a full address that is too long, also split between chunks.
        QTest::newRow("full, ended by a C1 control")
            << QByteArray("http://abcdefghijkl\xC2\x85 http://y/\nhttp://z/\n") << true << false
            << QStringList{"2:http://z/"} << QList<int>{1};
    }

    void tooLongAddressesAreToldNotListed()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, full);
        QFETCH(bool, every);
        QFETCH(QStringList, listed);
        QFETCH(QList<int>, tooLong);
        UrlRules rules;
        rules.full = full;
        rules.every = every;
        rules.longest = 16;
        for (std::size_t chunk = 1; chunk <= 40; ++chunk) {
            for (const bool lines : {true, false}) {
                QStringList got;
                QList<int> told;
                // Optional, so that one of two constructors can be chosen at run time while the
                // scanner outlives the branch. The callback's parameters decide whether line
                // numbers are given.
                std::optional<UrlScanner> scanner;
                if (lines)
                    scanner.emplace(
                        [&](std::string_view url, std::uint64_t line) {
                            got << QString::number(line) + ':' + Text(url);
                        },
                        rules);
                else
                    scanner.emplace([&](std::string_view url) { got << Text(url); }, rules);
                // Set before the first Feed, because with small texts or large chunks all the
                // notices come during that call.
                scanner->OnTooLong([&](std::uint64_t line) { told << int(line); });
                for (qsizetype at = 0; at < input.size(); at += qsizetype(chunk))
                    scanner->Feed(
                        input.constData() + at,
                        std::size_t(std::min<qsizetype>(qsizetype(chunk), input.size() - at)));
                // The last address of the first text has no byte behind it to stop it; Finish says
                // that nothing more will come.
                scanner->Finish();
                QStringList want = listed;
                QList<int> wantTold = tooLong;
                if (!lines) {
                    want.replaceInStrings(QRegularExpression("^[0-9]+:"), "");
                    wantTold.fill(0);
                }
                QCOMPARE(got, want);
                QCOMPARE(told, wantTold);
            }
        }
    }

    void scanFileReportsErrors()
    {
        QTemporaryDir dir;
        const std::string missing = dir.filePath("missing.log").toStdString();
        ScanResult result = ScanFile(missing, [](std::string_view) {});
        QCOMPARE(result.status, ScanResult::Status::Failed);
        QCOMPARE(
            QString::fromStdString(result.error.Message()),
            QString("Cannot open file \"%1\". No such file or directory").arg(missing.c_str()));

        // A directory can be opened for reading, and it is the read that fails, so this covers an
        // error that comes after a successful open.
        result = ScanFile(dir.path().toStdString(), [](std::string_view) {});
        QCOMPARE(result.status, ScanResult::Status::Failed);
        QVERIFY(QString::fromStdString(result.error.Message()).endsWith("Is a directory"));
    }

    void scanFileStopsAtNulOfEndlessDevice()
    {
        int calls = 0;
        // The device gives NULs without end and never reaches an end of file, so only the rule
        // that a NUL ends the text can stop this scan, within the first MiB.
        const ScanResult result = ScanFile("/dev/zero", [&](std::string_view) { ++calls; });
        QVERIFY(result.Ok());
        QCOMPARE(calls, 0);
        QVERIFY(result.bytesRead <= (1u << 20));
    }

    void scanFileAtSmallChunks()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("a.log"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The three addresses end in three ways: at a space, at a lone CR and at the end of the
        // file. The second also follows a CR LF.
        file.write("x http://one/ y\r\nhttp://two/\rz\n http://thr");
        file.write("ee/");
        file.close();
        // From one byte per read up to the whole file in a single one.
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
        // Reports of 4 bytes, then 8, let the scan go on once and stop it at the second. The
        // address starts at byte 13, so it has not been reached by then.
        options.progress = [](std::uint64_t bytes) { return bytes < 8; };
        int calls = 0;
        QTemporaryDir dir;
        QFile file(dir.filePath("a.log"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("aaaaaaaaaaaa\nhttp://late/\n");
        file.close();
        const ScanResult result = ScanFile(
            file.fileName().toStdString(), [&](std::string_view) { ++calls; }, options);
        // Cancelling has a status of its own, so a caller can tell it from a failure.
        QCOMPARE(result.status, ScanResult::Status::Cancelled);
        QCOMPARE(calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestUrlScanner)
#include "tst_urlscanner.moc"
