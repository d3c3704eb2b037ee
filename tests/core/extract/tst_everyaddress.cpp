// Every address of a line (not only its first) and text read past NUL bytes, against a model
// that states both rules as plainly as possible: through the scanner at every chunk size, and
// through whole files read on one thread and split between several.

#include "core/extract/FileScan.h"
#include "core/extract/UrlCleaner.h"
#include "core/extract/UrlCollector.h"
#include "core/extract/UrlScanner.h"
#include "support/ChunkedScan.h"
#include "support/KernelUnderTest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace harvix;

namespace {

QString Text(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string_view View(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Lines by the reading rule; without the text rule a NUL ends the text.
std::vector<std::string_view> Lines(std::string_view bytes, bool text)
{
    if (!text)
        bytes = bytes.substr(0, bytes.find('\0'));
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.push_back(bytes.substr(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool StartsWithFolded(std::string_view text, std::string_view lowerPrefix, bool fold)
{
    if (text.size() < lowerPrefix.size())
        return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        if ((fold ? Lower(text[i]) : text[i]) != lowerPrefix[i])
            return false;
    }
    return true;
}

// The scheme that starts at `at`, if any: its length, and whether its slashes are escaped.
std::size_t SchemeAt(std::string_view line, std::size_t at, const UrlRules& rules, bool& escaped)
{
    const std::string_view rest = line.substr(at);
    escaped = false;
    std::vector<std::string_view> schemes{"http://"};
    if (rules.https)
        schemes.push_back("https://");
    if (rules.full) {
        schemes.push_back("http:\\/\\/");
        if (rules.https)
            schemes.push_back("https:\\/\\/");
    }
    for (const std::string_view scheme : schemes) {
        if (StartsWithFolded(rest, scheme, rules.full)) {
            escaped = scheme.find('\\') != std::string_view::npos;
            return scheme.size();
        }
    }
    return 0;
}

// The addresses of one line: from the earliest scheme, the address bytes; a full address
// unescapes JSON's "\/" and "\u0026", loses its trailing punctuation and counts only with
// more than its scheme. With `every` the search goes on where each address ended.
void LineAddresses(std::string_view line, const UrlRules& rules, QStringList& out)
{
    std::size_t at = 0;
    while (at < line.size()) {
        bool escaped = false;
        const std::size_t scheme = SchemeAt(line, at, rules, escaped);
        if (scheme == 0) {
            ++at;
            continue;
        }
        std::string url;
        for (std::size_t i = at; i < at + scheme; ++i) {
            if (line[i] != '\\')
                url += line[i];
        }
        const std::size_t schemeSize = url.size();
        std::size_t end = at + scheme;
        for (;;) {
            if (end < line.size() &&
                (rules.full ? IsFullUrlByte(line[end]) : IsUrlByte(line[end]))) {
                url += line[end++];
            } else if (escaped && line.substr(end).starts_with("\\/")) {
                url += '/';
                end += 2;
            } else if (escaped && line.substr(end).starts_with("\\u0026")) {
                url += '&';
                end += 6;
            } else {
                break;
            }
        }
        at = end;
        std::string_view taken = url;
        if (rules.full) {
            taken = TrimUrlEnd(taken);
            if (taken.size() <= schemeSize)
                continue;
        }
        out << Text(rules.clean ? CleanUrl(taken) : std::string(taken));
        if (!rules.every)
            return;
    }
}

QStringList Model(const QByteArray& input, const UrlRules& rules)
{
    QStringList urls;
    for (const std::string_view line : Lines(View(input), rules.text))
        LineAddresses(line, rules, urls);
    return urls;
}

QStringList FirstSeen(const QStringList& urls)
{
    QStringList once;
    QSet<QString> seen;
    for (const QString& url : urls) {
        if (!seen.contains(url)) {
            seen.insert(url);
            once << url;
        }
    }
    return once;
}

// What CollectFile lists for `bytes` as a file, read with `threads` threads in chunks of
// `chunk`; a file of several threads is split between them whatever its size.
QStringList Collected(const QByteArray& bytes, const UrlRules& rules, std::size_t chunk,
                      unsigned threads, bool tally = false, QList<quint64>* counts = nullptr)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("log"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {"cannot write the log"};
    file.close();
    ScanOptions options;
    options.https = rules.https;
    options.full = rules.full;
    options.clean = rules.clean;
    options.every = rules.every;
    options.text = rules.text;
    options.chunkSize = chunk;
    options.threads = threads;
    options.splitFrom = 1;
    UrlCollector collected(tally);
    if (tally)
        collected.AddSource("log");
    const ScanResult result = CollectFile(file.fileName().toStdString(), collected, options);
    if (!result.Ok())
        return {"failed"};
    // Only without the text rule may a NUL end the text.
    if (result.endedAtNul != (!rules.text && bytes.contains('\0')))
        return {"wrong NUL end"};
    QStringList urls;
    for (std::size_t i = 0; i < collected.Size(); ++i) {
        urls << Text(collected.At(i));
        if (counts)
            *counts << collected.TallyAt(i).count;
    }
    return urls;
}

// A literal's bytes, NULs and all, without the NUL that ends it.
template <std::size_t N> QByteArray Bytes(const char (&text)[N])
{
    return QByteArray(text, static_cast<qsizetype>(N - 1));
}

const std::size_t kChunks[] = {1, 2, 3, 5, 7, 8, 9, 16, 31, 64, 65, 4096};

} // namespace

class TestEveryAddress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { HARVIX_SKIP_UNLESS_KERNEL_RUNS(); }

    // Each row under every combination of https, full and clean addresses; `expected` is what
    // the plain rule (no https, not full, not cleaned) takes, and the model must agree with it
    // before it judges the other combinations.
    void everyAddressOnALine_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("several a line")
            << QByteArray("a http://one/ b http://two/ c http://three/\nhttp://four/\n")
            << QStringList{"http://one/", "http://two/", "http://three/", "http://four/"};
        QTest::newRow("repeats within a line")
            << QByteArray("http://a/ http://a/ http://b/ http://a/\r\nhttp://b/")
            << QStringList{"http://a/", "http://a/", "http://b/", "http://a/", "http://b/"};
        QTest::newRow("glued together")
            << QByteArray("http://a/\"http://b/<http://c/>http://d/#http://e/")
            << QStringList{"http://a/", "http://b/", "http://c/", "http://d/", "http://e/"};
        QTest::newRow("https between")
            << QByteArray("http://p/ https://s/ HTTP://Q/x, http://r/.\n")
            << QStringList{"http://p/", "http://r/."};
        QTest::newRow("scheme alone then one") << QByteArray("http:// then http://x/y;z http://\n")
                                               << QStringList{"http://", "http://x/y", "http://"};
        QTest::newRow("JSON escaped")
            << QByteArray("{\"a\":\"http:\\/\\/j\\/1?a=1\\u0026b=2\",\"b\":\"http://k/2\"}\n")
            << QStringList{"http://k/2"};
        QTest::newRow("to clean")
            << QByteArray("HTTP://Ex.COM:80?utm_source=x http://EX.com/?fbclid=1 http://ex.com\n")
            << QStringList{"http://EX.com/?fbclid=1", "http://ex.com"};
        QTest::newRow("high bytes and punctuation")
            << QByteArray("see http://a/\xc3\xa9t\xc3\xa9) and (http://b/(c)). http://d/x!\n")
            << QStringList{"http://a/", "http://b/", "http://d/x"};
        QTest::newRow("none") << QByteArray("no address\nhttp:/ x\n") << QStringList{};
    }

    void everyAddressOnALine()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, expected);
        QCOMPARE(Model(input, UrlRules{false, false, false, true}), expected);
        for (const bool https : {false, true}) {
            for (const bool full : {false, true}) {
                for (const bool clean : {false, true}) {
                    const UrlRules rules{https, full, clean, true};
                    const QStringList want = Model(input, rules);
                    for (const std::size_t chunk : kChunks)
                        QCOMPARE(ScanInChunks(input, chunk, rules, Text, false), want);
                    // Without the rule, the line's first address alone, as always.
                    const UrlRules first{https, full, clean};
                    const QStringList firsts = ScanInChunks(input, 4096, first, Text, false);
                    QCOMPARE(firsts, Model(input, first));
                    QVERIFY(firsts.size() <= want.size());
                }
            }
        }
    }

    // Lines count as they always do: the addresses of one line share its number.
    void everyAddressKeepsItsLine()
    {
        const QByteArray input("http://a/ http://b/\r\n\rx http://c/ http://a/\n");
        for (const std::size_t chunk : kChunks)
            QCOMPARE(ScanInChunks(input, chunk, UrlRules{false, false, false, true}, Text, true),
                     (QStringList{"1:http://a/", "1:http://b/", "3:http://c/", "3:http://a/"}));
    }

    // With the text rule a NUL is a byte that ends an address, not the text: NULs before,
    // inside and after addresses, and a log whose start copytruncate padded with NULs.
    void textReadsPastNul_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("NUL hides the rest without it")
            << Bytes("http://a/\nxx\0http://b/\n") << QStringList{"http://a/", "http://b/"};
        QTest::newRow("NUL inside an address")
            << Bytes("http://ab\0cd http://e/\n") << QStringList{"http://ab"};
        QTest::newRow("NUL inside the scheme")
            << Bytes("http:\0//a/\nhttp://b\0/\n") << QStringList{"http://b"};
        QTest::newRow("NUL ends no line") << Bytes("\0http://a/\0http://b/\0\n\0\0http://c/")
                                          << QStringList{"http://a/", "http://c/"};
        QTest::newRow("padded by copytruncate")
            << QByteArray(5000, '\0') + "GET http://after/1 200\nGET http://after/2 200\n"
            << QStringList{"http://after/1", "http://after/2"};
        QTest::newRow("only NULs") << QByteArray(300, '\0') << QStringList{};
    }

    void textReadsPastNul()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, expected);
        QCOMPARE(Model(input, UrlRules{false, false, false, false, true}), expected);
        for (const bool every : {false, true}) {
            for (const bool full : {false, true}) {
                const UrlRules rules{false, full, false, every, true};
                const QStringList want = Model(input, rules);
                for (const std::size_t chunk : kChunks)
                    QCOMPARE(ScanInChunks(input, chunk, rules, Text, false), want);
                // Without it, the text ends at the first NUL, as always.
                const UrlRules stopping{false, full, false, every, false};
                QCOMPARE(ScanInChunks(input, 7, stopping, Text, false), Model(input, stopping));
            }
        }
    }

    // Whole files through CollectFile, on one thread and split between four, at chunk sizes
    // that put NULs and addresses on every side of chunk and split boundaries. The log has
    // NULs at the start and end of every line, so that wherever a split falls one is next to
    // it, a NUL-padded head, and several addresses a line.
    void filesReadAlikeInBothThreadModes()
    {
        QByteArray log(700, '\0');
        for (int i = 0; i < 400; ++i) {
            const QByteArray n = QByteArray::number(i % 150);
            log += '\0' + ("x http://h/" + n) + '\0' + "http://g/" + n + " http://h/" + n +
                   (i % 3 == 0 ? "\r\n" : "\n") + '\0';
        }
        for (const bool every : {false, true}) {
            for (const bool text : {false, true}) {
                for (const bool https : {false, true}) {
                    const UrlRules rules{https, false, false, every, text};
                    const QStringList want = FirstSeen(Model(log, rules));
                    QVERIFY(text ? want.size() == (every ? 300 : 150) : want.isEmpty());
                    for (const std::size_t chunk :
                         {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{4096}}) {
                        for (const unsigned threads : {1u, 4u})
                            QCOMPARE(Collected(log, rules, chunk, threads), want);
                    }
                }
            }
        }
    }

    // With every address, a count is the number of times an address was seen, not of the
    // lines it was seen in; a split read counts the same.
    void everyAddressCountsEachSighting()
    {
        QByteArray log;
        for (int i = 0; i < 300; ++i)
            log += "http://a/ http://a/ http://b/\nhttp://a/\n";
        for (const unsigned threads : {1u, 4u}) {
            QList<quint64> counts;
            QCOMPARE(
                Collected(log, UrlRules{false, false, false, true}, 4096, threads, true, &counts),
                (QStringList{"http://a/", "http://b/"}));
            QCOMPARE(counts, (QList<quint64>{900, 300}));
            counts.clear();
            QCOMPARE(Collected(log, UrlRules{}, 4096, threads, true, &counts),
                     (QStringList{"http://a/"}));
            QCOMPARE(counts, (QList<quint64>{600}));
        }
    }
};

QTEST_MAIN(TestEveryAddress)
#include "tst_everyaddress.moc"
