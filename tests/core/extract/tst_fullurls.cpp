// Full addresses: the boundary cases of the rule, each run whole, at tiny chunk sizes and on
// one, two and four threads, and the scanner against a plain model of the rule on random text.

#include "core/extract/FileScan.h"
#include "core/extract/UrlCollector.h"
#include "core/extract/UrlScanner.h"
#include "support/ChunkedScan.h"
#include "support/FullUrlModel.h"
#include "support/KernelUnderTest.h"

#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using namespace harvix;

namespace {

// Expected strings built from char literals are decoded as UTF-8 too, so bytes that are not valid
// UTF-8, such as \x90\xff, become the same replacement characters on both sides of a comparison.
QString Text(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QStringList Scan(const QByteArray& input, std::size_t chunk, const UrlRules& rules,
                 bool lines = false)
{
    return ScanInChunks(input, chunk, rules, Text, lines);
}

QStringList Model(const QByteArray& input, bool https, bool lines = false)
{
    QStringList urls;
    for (const model::Found& found :
         model::FullUrls(std::string_view(input.constData(), std::size_t(input.size())), https))
        urls << (lines ? QString::number(found.line) + ':' : QString()) + Text(found.url);
    return urls;
}

// Keeps the first sighting of each address in order, which is how the collector lists them. The
// linear search is enough for the short lists of the rows.
QStringList Distinct(const QStringList& urls)
{
    QStringList out;
    for (const QString& url : urls) {
        if (!out.contains(url))
            out << url;
    }
    return out;
}

const std::size_t kChunks[] = {1, 2, 3, 5, 7, 8, 9, 10, 11, 16, 4096};

} // namespace

// Expectations come in two steps: the hand-written rows first confirm the model, then the model
// supplies what the rows do not state, namely line numbers, padded input and random text. The
// scanner, the file reader and the trimming are each held to those results.
class TestFullUrls : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before all others, and a skip here skips the whole class.
    void initTestCase() { HARVIX_SKIP_UNLESS_KERNEL_RUNS(); }

    // Every row runs without and with https; `expected` holds for both unless the row gives
    // `withHttps`.
    void boundaries_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("withHttps");
        // An absent `withHttps` copies `expected`, while an empty list given explicitly would stay
        // empty; the optional keeps the two apart.
        const auto row = [](const char* name, const QByteArray& input, const QStringList& expected,
                            std::optional<QStringList> withHttps = std::nullopt) {
            QTest::newRow(name) << input << expected << withHttps.value_or(expected);
        };

        row("fragment kept", "see http://a.example/p#frag now\n", {"http://a.example/p#frag"});
        row("sentence's full stop", "read http://a.example/legalcode.txt.\n",
            {"http://a.example/legalcode.txt"});
        row("trailing punctuation run", "http://a/b?!.,;:'*\n", {"http://a/b"});
        row("punctuation inside stays", "http://a/b.c,d;e:f!g?h'i*j k\n",
            {"http://a/b.c,d;e:f!g?h'i*j"});
        row("every RFC 3986 character", "http://AZaz09-._~:/?#[]@!$&'()*+,;=%x\n",
            {"http://AZaz09-._~:/?#[]@!$&'()*+,;=%x"});
        row("balanced parentheses", "http://en.example/wiki/Foo_(bar)\n",
            {"http://en.example/wiki/Foo_(bar)"});
        row("unbalanced closing parenthesis", "(see http://a.example/x)\n", {"http://a.example/x"});
        row("closers beyond the pairs", "(http://a/(b)c))\n", {"http://a/(b)c"});
        // Closers are matched, not counted. The last ) pairs with the ( before x and stops the
        // trimming, although the text holds two closers and one opener.
        row("pair after an unpaired closer", "http://a/)(x)\n", {"http://a/)(x)"});
        row("full stop after a closer", "(http://a/b).\n", {"http://a/b"});
        row("full stop after a pair", "http://a/(b).\n", {"http://a/(b)"});
        // The outer ] is trimmed from the first address. The second address is not expected
        // because a line yields only its first one.
        row("square brackets", "[http://a/b] [http://c/[d]]\n", {"http://a/b"});
        row("IPv6 host", "http://[::1]:8080/x and\nhttp://[::1]\n[http://[::1]/]\n",
            {"http://[::1]:8080/x", "http://[::1]", "http://[::1]/"});
        row("user at host", "x http://user:pw@host.example/p+q;r=1,2 y\n",
            {"http://user:pw@host.example/p+q;r=1,2"});
        row("non-ASCII kept as bytes", "http://例え.jp/パス 次\nhttp://a/\x90\xff\n",
            {"http://例え.jp/パス", "http://a/\x90\xff"});
        row("quotes around", "\"http://a/b\" x\n'http://c/d' y\n", {"http://a/b", "http://c/d"});
        row("angle brackets around", "<http://a/b>\n", {"http://a/b"});
        row("stop bytes",
            "http://a/b\"c\nhttp://a/b<c\nhttp://a/b>c\nhttp://a/b\\c\nhttp://a/b^c\n"
            "http://a/b`c\nhttp://a/b{c\nhttp://a/b|c\nhttp://a/b}c\nhttp://a/b c\n"
            "http://a/b\tc\nhttp://a/b\x7f"
            "c\nhttp://a/b\x01"
            "c\n",
            QStringList(13, "http://a/b"));
        // U+009B and U+009D as UTF-8; U+00A0 is no control and stays.
        row("C1 controls end it",
            "http://a/b\xC2\x9B"
            "c\nhttp://a/d\xC2\x9D]\nhttp://a/e\xC2\x80\nhttp://a/\xC2\x9F\nhttp://a/\xC2\xA0"
            "f\xC2\n",
            {"http://a/b", "http://a/d", "http://a/e", "http://a/",
             "http://a/\xC2\xA0"
             "f\xC2"});
        row("C1 control after the scheme", "http://\xC2\x85x http://b/\n", {"http://b/"});
        row("escaped slashes", "{\"u\":\"http:\\/\\/a.example\\/p\\/q?x=1\\u0026y=2\"}\n",
            {"http://a.example/p/q?x=1&y=2"});
        row("other escapes end it",
            "\"http:\\/\\/a\\/b\\n\" \"http:\\/\\/c\\/d\\u0027\"\n"
            "\"http:\\/\\/e\\/f\\\\g\"\n",
            {"http://a/b", "http://e/f"});
        row("escapes only in an escaped address", "http://a/b\\/c\n", {"http://a/b"});
        row("escape cut by the end", "http:\\/\\/a.example\\u00", {"http://a.example"});
        row("escape cut by a line end", "http:\\/\\/a\\u00\nhttp:\\/\\/b\\\n",
            {"http://a", "http://b"});
        row("escape broken, next line", "http:\\/\\/a\\u00x http://b/\nhttp://c/\n",
            {"http://a", "http://c/"});
        row("escaped full stop trimmed", "http:\\/\\/a\\/b\\/.\n", {"http://a/b/"});
        row("scheme in any case", "HTTP://A.Example/X\nHttp:\\/\\/b\\/\nhTtPs://c/\n",
            {"HTTP://A.Example/X", "Http://b/"},
            QStringList{"HTTP://A.Example/X", "Http://b/", "hTtPs://c/"});
        row("bare scheme is none", "go http:// there\nhttp://.\nhttp:\\/\\/ x\nhttp://)\n", {});
        row("bare scheme, then an address", "go http://, or http://a/\n", {"http://a/"});
        row("https, then http", "https://s/ http://p/\n", {"http://p/"}, QStringList{"https://s/"});
        row("escaped https", "\"https:\\/\\/s\\/x\"\n", {}, QStringList{"https://s/x"});
        row("first of two on a line", "http://one/ http://two/\nhttp://three/\n",
            {"http://one/", "http://three/"});
        row("glued to a word", "seehttp://a/\n", {"http://a/"});
        row("line ends", "http://a/\rhttp://b/\r\nhttp://c/\n\nhttp://d/",
            {"http://a/", "http://b/", "http://c/", "http://d/"});
        // The explicit length carries the array past the NUL at index 11 and into the next line.
        // Built from a plain char pointer it would end at the NUL, leaving no later text to
        // ignore.
        row("NUL ends the text", QByteArray("http:\\/\\/a\\\0/b\nhttp://c/\n", 23), {"http://a"});
        row("scheme across a line end", "http:\n//a/\nhttp:\\/\r\\/b\n", {});
        // The two slashes must be both plain or both escaped with one backslash each; a mixture is
        // no scheme.
        row("near misses", "httpx://a/ http:/\\/b http:\\//c http:\\\\/\\/d\n", {});
        row("empty", "", {});
    }

    void boundaries()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, withHttps);
        // The model has to match the hand-written lists first, since the line numbers and padded
        // results below rest on it alone.
        QCOMPARE(Model(input, false), expected);
        QCOMPARE(Model(input, true), withHttps);
        QTemporaryDir dir;
        const QString path = dir.filePath("in.log");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(input);
        // Closing flushes the bytes to disk before CollectFile opens the file by its path.
        file.close();
        for (const bool https : {false, true}) {
            const QStringList& want = https ? withHttps : expected;
            const QStringList wantLines = Model(input, https, true);
            for (const std::size_t chunk : kChunks) {
                QCOMPARE(Scan(input, chunk, {https, true}), want);
                QCOMPARE(Scan(input, chunk, {https, true}, true), wantLines);
                // On one thread, and split between two and four.
                for (const unsigned threads : {1u, 2u, 4u}) {
                    ScanOptions options;
                    options.chunkSize = chunk;
                    options.https = https;
                    options.full = true;
                    options.threads = threads;
                    // Lets even a file of a few bytes be split, so the two and four thread runs do
                    // not fall back to one reader.
                    options.splitFrom = 1;
                    UrlCollector collected;
                    QVERIFY(CollectFile(path.toStdString(), collected, options).Ok());
                    QStringList got;
                    for (const std::string& url : collected.Take())
                        got << Text(url);
                    // The collector holds an address once however often it occurs: the 13 equal
                    // results of the stop bytes row become one entry here.
                    QCOMPARE(got, Distinct(want));
                }
            }
            // Again behind a long run of text, so that the kernels' wide steps meet each case.
            const QByteArray padded = QByteArray(150, 'x') + input;
            for (const std::size_t chunk : {1, 64, 4096})
                QCOMPARE(Scan(padded, chunk, {https, true}, true), Model(padded, https, true));
        }
    }

    // Random text made of the bytes that matter to the rule, scanned at every small chunk size
    // and compared with the model.
    void agreesWithModelOnNoise()
    {
        // Whole schemes are among the pieces because single letters would seldom form one. Others
        // join into special cases: \xC2 and \x85 make a C1 control, a backslash and u0026 an
        // escape, and u00 a broken one.
        const char* const pieces[] = {"h",        "H",           "t",
                                      "p",        "s",           ":",
                                      "/",        "\\",          "u0026",
                                      "(",        ")",           "[",
                                      "]",        ".",           ",",
                                      "'",        "\"",          " ",
                                      "\n",       "\r",          "#",
                                      "@",        "a",           "<",
                                      "\x90",     "*",           "!",
                                      "\\/",      "u00",         "http://",
                                      "HTTPS://", "http:\\/\\/", "https:\\/\\/",
                                      "\xC2",     "\x85"};
        // A fixed seed gives the same texts on every run, so a failure can be repeated.
        quint32 state = 4242;
        for (int round = 0; round < 300; ++round) {
            QByteArray input;
            const int length = 1 + round % 60;
            for (int i = 0; i < length; ++i) {
                // The unsigned arithmetic wraps at 32 bits by design, and the index comes from the
                // upper half because the low bits of such a generator repeat after short periods.
                state = state * 1664525u + 1013904223u;
                input += pieces[(state >> 16) % std::size(pieces)];
            }
            for (const bool https : {false, true}) {
                const QStringList expected = Model(input, https, true);
                for (std::size_t chunk = 1; chunk <= 11; ++chunk)
                    QCOMPARE(Scan(input, chunk, {https, true}, true), expected);
                // Chunks of several of the kernels' steps, so that their wide loops run too.
                for (const std::size_t chunk : {31, 64, 65, 200, 4096})
                    QCOMPARE(Scan(input, chunk, {https, true}, true), expected);
            }
        }
    }

    // The trimming on its own, against the model's.
    void trimming_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("trimmed");
        QTest::newRow("nothing to trim") << QByteArray("http://a/b") << QByteArray("http://a/b");
        QTest::newRow("mixed run") << QByteArray("http://a/b).;]'*") << QByteArray("http://a/b");
        QTest::newRow("pair in the run")
            << QByteArray("http://a/(b.)") << QByteArray("http://a/(b.)");
        // Each kind of bracket is paired by itself: the final ) matches the ( before c even though
        // a ] lies between them, so only the full stop goes.
        QTest::newRow("pair across the run")
            << QByteArray("http://a/[b(c]).") << QByteArray("http://a/[b(c])");
        QTest::newRow("pair inside the run")
            << QByteArray("http://a/b.(.).") << QByteArray("http://a/b.(.)");
    }

    void trimming()
    {
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, trimmed);
        const std::string_view got =
            TrimUrlEnd(std::string_view(url.constData(), std::size_t(url.size())));
        QCOMPARE(QByteArray(got.data(), qsizetype(got.size())), trimmed);
        // The model gets the untrimmed text as a whole line, so a row must start with a scheme and
        // hold no byte that ends an address.
        QCOMPARE(QByteArray::fromStdString(model::FullUrlInLine(url.toStdString(), false)),
                 trimmed);
    }

    // The classic rule is untouched by the option's code: the same text, off and on.
    void classicUnchanged()
    {
        const QByteArray input = "x http://a/b#c (http://d/e).\nHTTP://f/ http://g/h\\/i\n";
        QCOMPARE(Scan(input, 3, {false, false}), (QStringList{"http://a/b", "http://g/h"}));
        QCOMPARE(Scan(input, 3, {false, true}), (QStringList{"http://a/b#c", "HTTP://f/"}));
    }
};

// Needs only a core application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestFullUrls)
#include "tst_fullurls.moc"
