// Cleaned addresses: the spelling rules one by one, and equal cleaned addresses counted as one
// item in the place of the first.

#include "core/extract/FileScan.h"
#include "core/extract/UrlCleaner.h"
#include "core/extract/UrlCollector.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace harvix;

// Pins down address cleaning at two levels: the cleaning functions on single addresses, and a
// whole file scan that cleans what it finds. Qt Test runs a slot once for each row of the slot of
// the same name ending in _data, and QFETCH reads the columns of the current row. The table of
// spellings goes through three forms of cleaning, which must agree: one returning a string, one
// returning a view with a scratch string, and one writing over its own buffer. The last slot then
// checks that cleaning happens before addresses are compared and counted, however the file is cut
// up for reading.
class TestCleaner : public QObject
{
    Q_OBJECT

private slots:
    // The cleaned column must itself be a clean address, because cleaning() feeds each result back
    // in and expects no further change.
    void cleaning_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("cleaned");
        // The byte arrays are built from C strings and end at the first NUL, so a row cannot hold
        // an address with a NUL in it.
        const auto row = [](const char* name, const char* url, const char* cleaned) {
            QTest::newRow(name) << QByteArray(url) << QByteArray(cleaned);
        };
        row("already clean", "http://example.com/a?b=1#c", "http://example.com/a?b=1#c");
        row("scheme and host in lower case", "HTTP://Example.COM/Path/X",
            "http://example.com/Path/X");
        row("user part keeps its case", "http://User:PW@Host.Example/",
            "http://User:PW@host.example/");
        row("http's default port", "http://a.example:80/x", "http://a.example/x");
        row("https's default port", "https://a.example:443/x", "https://a.example/x");
        // A port is dropped only when it is the default of the address's own scheme: 443 goes
        // after https but stays after http.
        row("other scheme's port stays", "http://a.example:443/x", "http://a.example:443/x");
        row("other port stays", "http://a.example:8080/x", "http://a.example:8080/x");
        // 800 starts with the digits 80, so comparing only a prefix of the port would wrongly cut
        // it.
        row("port of many digits stays", "http://a.example:800/", "http://a.example:800/");
        // The added slash makes the result one byte longer than the input, so cleaning in place
        // has to write past the end of the address here.
        row("empty path", "http://a.example", "http://a.example/");
        row("empty path before a query", "http://a.example?q=1", "http://a.example/?q=1");
        row("empty path before a fragment", "http://a.example#top", "http://a.example/#top");
        row("the issue's example", "HTTP://Example.COM:80/a?utm_source=x", "http://example.com/a");
        // utm_ counts as a prefix, as utm_x shows, while the other names must match whole. With no
        // parameter left, the question mark goes too.
        row("every tracking name",
            "http://a/?utm_source=1&utm_medium=2&utm_campaign=3&utm_x&fbclid=4&gclid=5&dclid=6"
            "&msclkid=7&mc_eid=8&mc_cid=9&_ga=10&yclid=11",
            "http://a/");
        row("others kept in order", "http://a/?x=1&utm_source=2&y=3&gclid=4", "http://a/?x=1&y=3");
        row("tracking first", "http://a/?utm_id=1&x=2", "http://a/?x=2");
        row("fragment kept after a dropped query", "http://a/p?fbclid=1#f", "http://a/p#f");
        row("names as written", "http://a/?UTM_SOURCE=1&fbclid2=3&_gab=4",
            "http://a/?UTM_SOURCE=1&fbclid2=3&_gab=4");
        row("empty query stays", "http://a/?", "http://a/?");
        // The fragment starts at the first #, so the question mark after it opens no query.
        row("question mark in the fragment", "http://a/#x?utm_source=1",
            "http://a/#x?utm_source=1");
        // Colons inside the brackets belong to the host; only the one after the closing bracket
        // starts a port.
        row("IPv6 host", "http://[FE80::1]:80/", "http://[fe80::1]/");
        row("IPv6 host, other port", "http://[::1]:8080", "http://[::1]:8080/");
        row("non-ASCII capitals in the host",
            "http://\xc3\x89XAMPLE.\xc3\x9c\xce\x94\xd0\x96/\xc3\x89",
            "http://\xc3\xa9xample.\xc3\xbc\xce\xb4\xd0\xb6/\xc3\x89");
        // The third capital, c5 b8, becomes c3 bf: the lead byte changes as well, so adding a
        // fixed amount to the second byte is not enough.
        row("Latin Extended-A capitals", "http://\xc4\x80\xc5\x81\xc5\xb8\xc5\xbd.example/",
            "http://\xc4\x81\xc5\x82\xc3\xbf\xc5\xbe.example/");
        row("capital I with dot above, longer in lower case, stays", "http://\xc4\xb0.example/",
            "http://\xc4\xb0.example/");
        // Both c3 bytes lack a continuation byte. The X after the first is still lowered as plain
        // ASCII, and the slash after the last must not be swallowed as its second byte.
        row("bytes that are not UTF-8 stay", "http://\xc3X\xff\xc3/", "http://\xc3x\xff\xc3/");
        row("capitals of three bytes stay", "http://\xe2\x84\xaa.example/",
            "http://\xe2\x84\xaa.example/");
        row("port with a leading zero", "http://a.example:080/x", "http://a.example/x");
        row("port with leading zeros", "http://a.example:00080/x", "http://a.example/x");
        row("other port with a leading zero", "http://a.example:08080/x",
            "http://a.example:8080/x");
        // One zero is kept, since stripping them all would turn port 0 into an empty port, which
        // is dropped.
        row("port zero", "http://a.example:000/x", "http://a.example:0/x");
        row("empty port", "http://a.example:/x", "http://a.example/x");
        row("https's default port with zeros", "https://a.example:0443", "https://a.example/");
        row("port that is not a number stays", "http://a.example:0x50/", "http://a.example:0x50/");
        row("no host keeps its port", "http://:80/a", "http://:80/a");
        // Without a host the port is left wholly alone: 080 neither loses its zero nor counts as
        // the default.
        row("no host, user part", "http://u@:080/a", "http://u@:080/a");
        row("empty parameters dropped", "http://a/?&&fbclid=1&", "http://a/");
        // No tracking name occurs here; the empty parameters alone cause the rewrite, and the &
        // before the fragment goes with them.
        row("empty parameters between others", "http://a/?x=1&&y=2&#f", "http://a/?x=1&y=2#f");
        row("empty query before a fragment stays", "http://a/?#f", "http://a/?#f");
        row("capital in a long host", "http://www.example-long-host.Com/x",
            "http://www.example-long-host.com/x");
        // The address is 32 bytes long and its only capital is the very last byte, so a search for
        // capitals that stops short of the end would miss it.
        row("capital in a long host's last bytes", "http://www.example-long-host.coM",
            "http://www.example-long-host.com/");
        row("long host, empty path", "http://www.example-long-host.com",
            "http://www.example-long-host.com/");
        row("long host, default port", "http://www.example-long-host.com:80/",
            "http://www.example-long-host.com/");
        row("capitals in a long path stay", "http://a/Long/Path/With/Capitals/In/It",
            "http://a/Long/Path/With/Capitals/In/It");
        row("tracking parameter late in a long query",
            "http://a/p?first=1&second=2&third=3&utm_term=4",
            "http://a/p?first=1&second=2&third=3");
        row("tracking name in a long fragment stays", "http://a/long/path/here#x&utm_source=1",
            "http://a/long/path/here#x&utm_source=1");
        row("long clean query", "http://a/page.php?id=1234&q=maps%20420&r=x",
            "http://a/page.php?id=1234&q=maps%20420&r=x");
        row("scheme alone", "http://", "http://");
        row("no scheme", "example.com/A", "example.com/A");
    }

    void cleaning()
    {
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, cleaned);
        const std::string once = CleanUrl(url.toStdString());
        QCOMPARE(QByteArray::fromStdString(once), cleaned);
        QCOMPARE(CleanUrl(once), once);
        // The form without a copy: the address itself when nothing changes.
        std::string scratch = "left over";
        // The stale text in scratch must not show up in the result. The view may point into url
        // itself, so url has to outlive it.
        const std::string_view view =
            CleanedUrl(std::string_view(url.constData(), std::size_t(url.size())), scratch);
        QCOMPARE(QByteArray(view.data(), qsizetype(view.size())), cleaned);
        // Written over the address itself, as the scanner cleans one it built; what followed
        // the address in the buffer is gone.
        UrlBytes bytes;
        bytes.Assign(url.constData(), url.constData() + url.size());
        const std::string_view after = " and more";
        bytes.Append(after.data(), after.data() + after.size());
        // The size passed is that of the address, not of the buffer, which marks " and more" as
        // outside it.
        const std::string_view inPlace = CleanedInPlace(bytes, std::size_t(url.size()));
        QCOMPARE(QByteArray(inPlace.data(), qsizetype(inPlace.size())), cleaned);
        // The casts make QCOMPARE compare the pointers; given char pointers it would compare the
        // text they point to.
        QCOMPARE(static_cast<const void*>(inPlace.data()), static_cast<const void*>(bytes.Data()));
        QCOMPARE(bytes.Size(), std::size_t(cleaned.size()));
    }

    // Addresses that cleaning leaves as they are come back as themselves, not as a copy.
    void cleanAddressPassesThrough_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::newRow("short") << QByteArray("http://a/");
        QTest::newRow("query and fragment") << QByteArray("http://example.com/a?b=1#c");
        QTest::newRow("long query") << QByteArray("http://a/page.php?id=1234&q=maps%20420&r=x");
        QTest::newRow("capitals in the path") << QByteArray("http://a/Long/Path/With/Capitals");
        QTest::newRow("empty query") << QByteArray("http://a/?");
        QTest::newRow("no scheme") << QByteArray("example.com/A");
    }

    void cleanAddressPassesThrough()
    {
        QFETCH(QByteArray, url);
        std::string scratch;
        const std::string_view view =
            CleanedUrl(std::string_view(url.constData(), std::size_t(url.size())), scratch);
        // Equal text would also pass for a copy, so the start of the view is compared by its place
        // in memory.
        QCOMPARE(static_cast<const void*>(view.data()), static_cast<const void*>(url.constData()));
        QCOMPARE(view.size(), std::size_t(url.size()));
    }

    // Spellings of one page are one item: the first place, the cleaned form, the counts added.
    void equalAfterCleaningIsOneItem()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("a.log"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x http://b/\n"
                   "HTTP://Example.COM:80/a?utm_source=x\n"
                   "http://example.com/a\n"
                   "http://Example.com/a?gclid=1\n"
                   "http://b/?fbclid=2\n");
        // Closing writes out what QFile still buffers, before the scan opens the file by name.
        file.close();
        for (const unsigned threads : {1u, 2u, 4u}) {
            for (const bool full : {false, true}) {
                // A new collector for each of the six runs keeps the counts from adding up across
                // them; true turns on the tallies read below.
                UrlCollector collected(true);
                collected.AddSource("a.log");
                ScanOptions options;
                options.clean = true;
                options.full = full;
                options.threads = threads;
                options.splitFrom = 1;
                // The shortest address here has 9 bytes, so with chunks of 5 none fits in one
                // chunk and each has to be pieced together.
                options.chunkSize = 5;
                QVERIFY(CollectFile(file.fileName().toStdString(), collected, options).Ok());
                QCOMPARE(collected.Size(), std::size_t{2});
                QCOMPARE(collected.At(0), std::string_view("http://b/"));
                QCOMPARE(collected.At(1), std::string_view("http://example.com/a"));
                QCOMPARE(collected.TallyAt(0).count, std::uint64_t{2});
                QCOMPARE(collected.TallyAt(0).line, std::uint64_t{1});
                // The classic rule takes no scheme in capitals.
                QCOMPARE(collected.TallyAt(1).count, std::uint64_t{full ? 3u : 2u});
                QCOMPARE(collected.TallyAt(1).line, std::uint64_t{full ? 2u : 3u});
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCleaner)
#include "tst_cleaner.moc"
