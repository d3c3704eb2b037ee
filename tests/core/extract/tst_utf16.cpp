// UTF-16 logs: read as UTF-8 text whatever the chunk sizes, with or without a byte order mark,
// plain or compressed, with lines counted in the text and broken sequences kept as U+FFFD.

#include "core/extract/FileScan.h"
#include "core/extract/TextDecoder.h"
#include "core/extract/UrlCollector.h"
#include "support/GzipBytes.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace harvix;

namespace {

// UTF-8 text as UTF-16 bytes, optionally behind a mark. Written by hand, not by the decoder's
// rules: code points from UTF-8, then units.
std::string Utf16(const QString& text, bool bigEndian, bool mark)
{
    std::string out;
    // Writes one 16-bit unit in the chosen byte order: 0xFEFF comes out as FF FE for little endian
    // and FE FF for big endian.
    const auto unit = [&](char16_t u) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    if (mark)
        unit(0xFEFF);
    // A QString already holds UTF-16, so a character beyond U+FFFF arrives as two QChars and is
    // written as its surrogate pair.
    for (const QChar c : text)
        unit(c.unicode());
    return out;
}

// Feeds the bytes in pieces and joins whatever text comes out, so the result can be compared
// across chunk sizes. The chunk must be above zero, or the loop would not advance.
std::string Decode(const std::string& bytes, TextEncoding unmarked, std::size_t chunk)
{
    std::string text;
    TextDecoder decoder(unmarked);
    const TextDecoder::Out out = [&](const char* p, std::size_t n) {
        text.append(p, n);
        return true;
    };
    for (std::size_t at = 0; at < bytes.size(); at += chunk)
        decoder.Feed(bytes.data() + at, std::min(chunk, bytes.size() - at), out);
    // The end of input has to be announced: a half unit, a lone high surrogate or half a mark can
    // be judged only once no more bytes can follow.
    decoder.Finish(out);
    return text;
}

// Lines of "LINE:ADDRESS", distinct, by CollectFile.
QStringList Collect(const std::string& path, ScanOptions options)
{
    UrlCollector collected(true);
    collected.AddSource("x");
    // A failed read becomes a list that matches none of the expected ones, so the caller's
    // comparison fails and shows why.
    if (!CollectFile(path, collected, options).Ok())
        return {"failed"};
    QStringList out;
    // The number is the line of the first sighting, counted in the decoded text and not in the raw
    // bytes.
    for (std::size_t i = 0; i < collected.Size(); ++i)
        out << QString::number(collected.TallyAt(i).line) + ':' +
                   QString::fromUtf8(collected.At(i).data(), qsizetype(collected.At(i).size()));
    return out;
}

} // namespace

class TestUtf16 : public QObject
{
    Q_OBJECT

private slots:
    // Text with every size of UTF-8 sequence, a surrogate pair among them, decoded at every
    // small chunk size so that units and pairs are cut at every place.
    void decodesAtEveryChunkSize_data()
    {
        // Four rows cover both byte orders, each with the mark and without it.
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<bool>("mark");
        QTest::newRow("LE with mark") << false << true;
        QTest::newRow("BE with mark") << true << true;
        QTest::newRow("LE named") << false << false;
        QTest::newRow("BE named") << true << false;
    }

    void decodesAtEveryChunkSize()
    {
        QFETCH(bool, bigEndian);
        QFETCH(bool, mark);
        // Holds UTF-8 sequences of one, two, three and four bytes. The last kind is U+1F600,
        // stored in UTF-16 as the pair D83D DE00, so it can be cut between its units as well as
        // inside them.
        const QString text = QString::fromUtf8("a\xc3\xa9\xe3\x81\x82\xf0\x9f\x98\x80z\r\n"
                                               "http://\xe4\xbe\x8b.jp/\xf0\x9f\x98\x80 x\n");
        const std::string bytes = Utf16(text, bigEndian, mark);
        // A mark wins over what the caller names.
        const TextEncoding named = bigEndian ? TextEncoding::Utf16Be : TextEncoding::Utf16Le;
        // With a mark, all three names are tried, even the wrong byte order, and the text must
        // come out the same and without the mark. Without one, only the correct name can work.
        const std::vector<TextEncoding> unmarked =
            mark ? std::vector{TextEncoding::Bytes, TextEncoding::Utf16Le, TextEncoding::Utf16Be}
                 : std::vector{named};
        for (const TextEncoding encoding : unmarked) {
            // Odd sizes cut inside a 16-bit unit, and a size of 2 separates the two halves of the
            // surrogate pair.
            for (std::size_t chunk = 1; chunk <= 9; ++chunk)
                QCOMPARE(QString::fromStdString(Decode(bytes, encoding, chunk)), text);
        }
    }

    void brokenSequences_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        // U+FFFD as UTF-8, the text expected in place of each broken piece.
        const QByteArray bad = "\xef\xbf\xbd";
        // The unit DC00 has no high surrogate before it. The literals are split because "a" and
        // "b" are hex digits and would join the escapes before them; the length is given because
        // of the NULs.
        QTest::newRow("lone low surrogate") << QByteArray("\xff\xfe"
                                                          "a\0\x00\xdc"
                                                          "b\0",
                                                          8)
                                            << "a" + bad + "b";
        // The unit after D800 is not a low surrogate, so only the high one is replaced and "b"
        // must survive.
        QTest::newRow("lone high surrogate") << QByteArray("\xff\xfe"
                                                           "a\0\x00\xd8"
                                                           "b\0",
                                                           8)
                                             << "a" + bad + "b";
        // D83D could still be completed by a later chunk, so the replacement can come only from
        // Finish.
        QTest::newRow("high surrogate at the end") << QByteArray("\xff\xfe"
                                                                 "a\0\x3d\xd8",
                                                                 6)
                                                   << "a" + bad;
        // The first D83D is replaced, but the second must still be free to pair with DE00 and give
        // U+1F600.
        QTest::newRow("two high surrogates, then a pair")
            << QByteArray("\xfe\xff\xd8\x3d\xd8\x3d\xde\x00", 8) << bad + "\xf0\x9f\x98\x80";
        // The single byte left over is half a unit. It becomes U+FFFD and is not passed on as the
        // letter "b".
        QTest::newRow("odd last byte") << QByteArray("\xff\xfe"
                                                     "a\0b",
                                                     5)
                                       << "a" + bad;
        QTest::newRow("mark alone") << QByteArray("\xff\xfe") << QByteArray();
        // FF may be the start of FF FE, so it cannot be judged when it arrives. With nothing after
        // it, it comes out unchanged.
        QTest::newRow("half a mark is bytes") << QByteArray("\xff") << QByteArray("\xff");
        // A mark counts only at the very start; FF FE later in the input is ordinary data.
        QTest::newRow("no mark: bytes untouched") << QByteArray("\xfe"
                                                                "A\xff\xfe",
                                                                4)
                                                  << QByteArray("\xfe"
                                                                "A\xff\xfe",
                                                                4);
        // A zero unit becomes one NUL byte in the text, and decoding goes on behind it.
        QTest::newRow("NUL unit kept") << QByteArray("\xff\xfe"
                                                     "a\0\0\0b\0",
                                                     8)
                                       << QByteArray("a\0b", 3);
    }

    void brokenSequences()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        // All rows name Bytes as the unmarked encoding, so UTF-16 is recognised here by its mark
        // alone.
        for (std::size_t chunk = 1; chunk <= 4; ++chunk)
            QCOMPARE(
                QByteArray::fromStdString(Decode(bytes.toStdString(), TextEncoding::Bytes, chunk)),
                text);
    }

    // Files: lines counted in the text, plain and gzip, on one thread and two, at chunk sizes
    // that cut units and pairs; a UTF-16 file large enough to be split is read whole instead.
    void filesAreReadAsText_data()
    {
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<bool>("gzip");
        for (const bool gzip : {false, true}) {
            for (const bool big : {false, true}) {
                for (const bool mark : {false, true}) {
                    const QString name = QString("%1 %2 %3")
                                             .arg(big ? "BE" : "LE", mark ? "mark" : "named",
                                                  gzip ? "gzip" : "plain");
                    // The values must follow the order of the columns above: byte order, mark,
                    // gzip.
                    QTest::newRow(name.toUtf8().constData()) << big << mark << gzip;
                }
            }
        }
    }

    void filesAreReadAsText()
    {
        QFETCH(bool, bigEndian);
        QFETCH(bool, mark);
        QFETCH(bool, gzip);
        // Five lines with three kinds of line end, one of them empty. They hold an address with a
        // character beyond ASCII, one with its slashes escaped as "\/" ahead of a plain one on the
        // same line, and one with a scheme in capitals.
        const QString text = QString::fromUtf8("first line\r\n"
                                               "see http://a.example/\xf0\x9f\x98\x80 now\n"
                                               "\n"
                                               "{\"u\":\"http:\\/\\/b.example\\/x\"} http://c/\r"
                                               "HTTP://a.example/\xf0\x9f\x98\x80\n");
        std::string bytes = Utf16(text, bigEndian, mark);
        // Compression goes over the UTF-16 bytes, so reading has to unpack first and decode
        // second.
        if (gzip)
            bytes = harvix::test::GzipBytes(bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("u.log");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qsizetype(bytes.size()));
        file.close();
        for (const unsigned threads : {1u, 2u}) {
            for (const std::size_t chunk :
                 {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{1} << 16}) {
                ScanOptions options;
                options.threads = threads;
                // Low enough that size alone never rules out splitting these files when two
                // threads are allowed.
                options.splitFrom = 1;
                options.chunkSize = chunk;
                // A marked file is deliberately given as Bytes so that the mark must be noticed;
                // an unmarked one has to be named.
                options.encoding =
                    mark ? TextEncoding::Bytes
                         : (bigEndian ? TextEncoding::Utf16Be : TextEncoding::Utf16Le);
                QCOMPARE(Collect(path.toStdString(), options),
                         (QStringList{"2:http://a.example/", "4:http://c/"}));
                options.full = true;
                QCOMPARE(Collect(path.toStdString(), options),
                         (QStringList{QString::fromUtf8("2:http://a.example/\xf0\x9f\x98\x80"),
                                      "4:http://b.example/x",
                                      QString::fromUtf8("5:HTTP://a.example/\xf0\x9f\x98\x80")}));
            }
        }
    }

    // Without a mark and without being named, UTF-16 is bytes with NULs, as before.
    void unmarkedUtf16IsBytes()
    {
        // Little endian without a mark: the bytes begin with "h" and a NUL, so the text ends after
        // one letter and no address is found.
        const std::string bytes = Utf16("http://a/\n", false, false);
        QTemporaryDir dir;
        const QString path = dir.filePath("u.log");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qsizetype(bytes.size()));
        file.close();
        UrlCollector collected;
        const ScanResult result = CollectFile(path.toStdString(), collected, {});
        QVERIFY(result.endedAtNul);
        QCOMPARE(collected.Size(), std::size_t{0});
    }

    void encodingNames()
    {
        // UTF-8 maps to Bytes, the encoding whose input comes out unchanged when it carries no
        // mark.
        QCOMPARE(EncodingNamed("utf-8"), std::optional{TextEncoding::Bytes});
        QCOMPARE(EncodingNamed("UTF-16LE"), std::optional{TextEncoding::Utf16Le});
        QCOMPARE(EncodingNamed("utf-16be"), std::optional{TextEncoding::Utf16Be});
        // The bare name does not say which byte order is meant, so it is refused and not given a
        // default. The empty name is refused as well.
        QCOMPARE(EncodingNamed("utf-16"), std::nullopt);
        QCOMPARE(EncodingNamed(""), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestUtf16)
#include "tst_utf16.moc"
