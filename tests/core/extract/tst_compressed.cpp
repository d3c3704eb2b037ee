// Compressed logs read as the text they hold: each format, members and streams one after
// another, damaged and cut-off data, the memory cap, standard input and progress.

#include "core/extract/Decompressor.h"
#include "core/extract/FileScan.h"
#include "core/extract/UrlCollector.h"
#include "support/GzipBytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <bzlib.h>
#include <fcntl.h>
#include <lzma.h>
#include <thread>
#include <unistd.h>
#include <zstd.h>

using namespace harvix;

namespace {

QByteArray Gzip(const QByteArray& text)
{
    return QByteArray::fromStdString(test::GzipBytes(text.toStdString()));
}

QByteArray Xz(const QByteArray& text, std::uint32_t dictionary = 1 << 20)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    options.dict_size = dictionary;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    QByteArray out(text.size() + 1024, '\0');
    std::size_t size = 0;
    const lzma_ret status = lzma_stream_buffer_encode(
        const_cast<lzma_filter*>(filters), LZMA_CHECK_CRC64, nullptr,
        reinterpret_cast<const std::uint8_t*>(text.constData()),
        static_cast<std::size_t>(text.size()), reinterpret_cast<std::uint8_t*>(out.data()), &size,
        static_cast<std::size_t>(out.size()));
    if (status != LZMA_OK)
        qFatal("xz packing failed");
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// Several blocks, as `xz -T` writes them, each with its sizes in its header.
QByteArray XzBlocks(const QByteArray& text, std::uint64_t blockSize)
{
    lzma_mt options{};
    options.threads = 2;
    options.block_size = blockSize;
    options.preset = 1;
    options.check = LZMA_CHECK_CRC64;
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_stream_encoder_mt(&stream, &options) != LZMA_OK)
        qFatal("xz packing failed");
    QByteArray out(text.size() + 4096, '\0');
    stream.next_in = reinterpret_cast<const std::uint8_t*>(text.constData());
    stream.avail_in = static_cast<std::size_t>(text.size());
    stream.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    stream.avail_out = static_cast<std::size_t>(out.size());
    if (lzma_code(&stream, LZMA_FINISH) != LZMA_STREAM_END)
        qFatal("xz packing failed");
    out.resize(static_cast<qsizetype>(stream.total_out));
    lzma_end(&stream);
    return out;
}

QByteArray Zstd(const QByteArray& text, int windowLog = 0)
{
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1); // as the zstd tool writes it
    if (windowLog > 0)
        ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, windowLog);
    QByteArray out(
        static_cast<qsizetype>(ZSTD_compressBound(static_cast<std::size_t>(text.size()))), '\0');
    // Streamed, so that the frame does not shrink its window to the size of the text.
    ZSTD_inBuffer in{text.constData(), static_cast<std::size_t>(text.size()), 0};
    ZSTD_outBuffer target{out.data(), static_cast<std::size_t>(out.size()), 0};
    ZSTD_compressStream2(context, &target, &in, ZSTD_e_continue);
    ZSTD_inBuffer none{nullptr, 0, 0};
    while (ZSTD_compressStream2(context, &target, &none, ZSTD_e_end) != 0) {
    }
    ZSTD_freeCCtx(context);
    out.resize(static_cast<qsizetype>(target.pos));
    return out;
}

QByteArray Bzip2(const QByteArray& text)
{
    QByteArray out(text.size() + text.size() / 100 + 700, '\0');
    auto size = static_cast<unsigned>(out.size());
    BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(text.constData()),
                             static_cast<unsigned>(text.size()), 9, 0, 0);
    out.resize(static_cast<qsizetype>(size));
    return out;
}

using Packer = QByteArray (*)(const QByteArray&);

QByteArray Pack(Compression format, const QByteArray& text)
{
    switch (format) {
    case Compression::Gzip:
        return Gzip(text);
    case Compression::Xz:
        return Xz(text);
    case Compression::Zstd:
        return Zstd(text);
    case Compression::Bzip2:
        return Bzip2(text);
    case Compression::None:
        break;
    }
    return text;
}

// A log whose addresses cross every chunk boundary somewhere: long enough for several chunks.
// Every pair of a thread count and a chunk size.
std::vector<std::pair<unsigned, std::size_t>> Pairs(std::initializer_list<unsigned> threads,
                                                    const std::vector<std::size_t>& chunks)
{
    std::vector<std::pair<unsigned, std::size_t>> all;
    for (const unsigned t : threads) {
        for (const std::size_t c : chunks)
            all.emplace_back(t, c);
    }
    return all;
}

QByteArray SampleText(int lines)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i) {
        text += "10.0.0." + QByteArray::number(i % 7) + " \"GET /x\" \"http://site" +
                QByteArray::number(i % 53) + ".example/p?q=" + QByteArray::number(i % 11) +
                "\" https://other/\r\n";
        if (i % 5 == 0)
            text += "no address here\r";
    }
    return text;
}

struct Found
{
    ScanResult result;
    QStringList urls;
    std::uint64_t lastProgress = 0;
};

Found ScanPath(const QString& path, ScanOptions options = {})
{
    Found found;
    options.progress = [&](std::uint64_t bytes) {
        found.lastProgress = bytes;
        return true;
    };
    found.result = ScanFile(
        path.toStdString(),
        [&](std::string_view url) {
            found.urls << QString::fromLatin1(url.data(), static_cast<qsizetype>(url.size()));
        },
        options);
    return found;
}

QStringList PlainUrls(const QByteArray& text)
{
    QStringList urls;
    UrlScanner scanner([&](std::string_view url) {
        urls << QString::fromLatin1(url.data(), static_cast<qsizetype>(url.size()));
    });
    scanner.Feed(text.constData(), static_cast<std::size_t>(text.size()));
    scanner.Finish();
    return urls;
}

} // namespace

Q_DECLARE_METATYPE(harvix::Compression)

class TestCompressed : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
        return file.fileName();
    }

private slots:
    // Each format, whatever the file is called, as one piece and as two pieces back to back
    // (as `cat a.gz b.gz` makes), at chunk sizes that cut the compressed data anywhere, with the
    // unpacking on this thread and on its own.
    void readsAsTheTextInside_data()
    {
        QTest::addColumn<Compression>("format");
        QTest::newRow("gzip") << Compression::Gzip;
        QTest::newRow("xz") << Compression::Xz;
        QTest::newRow("zstd") << Compression::Zstd;
        QTest::newRow("bzip2") << Compression::Bzip2;
    }

    void readsAsTheTextInside()
    {
        QFETCH(Compression, format);
        const QByteArray first = SampleText(600);
        const QByteArray second = "tail http://second.example/ only\nhttp://site1.example/p?q=1\n";
        const QByteArray packed = Pack(format, first);
        QCOMPARE(DetectCompression(packed.constData(), static_cast<std::size_t>(packed.size())),
                 format);
        const QString one = Write("access.log.1", packed);
        const QString two = Write("access.log.2", packed + Pack(format, second));
        for (const std::size_t chunk : {std::size_t{2}, std::size_t{7}, std::size_t{1} << 20}) {
            for (const unsigned threads : {1u, 2u}) {
                ScanOptions options;
                options.chunkSize = chunk;
                options.threads = threads;
                const Found found = ScanPath(one, options);
                QVERIFY2(found.result.Ok(), found.result.error.Message().c_str());
                QCOMPARE(found.result.compression, format);
                QCOMPARE(found.urls, PlainUrls(first));
                // Progress counts what was read of the file, so it ends at its size.
                QCOMPARE(found.lastProgress, std::uint64_t(packed.size()));
                const Found both = ScanPath(two, options);
                QVERIFY2(both.result.Ok(), both.result.error.Message().c_str());
                QCOMPARE(both.urls, PlainUrls(first + second));
            }
        }
    }

    // An xz file of many blocks unpacks on the decoder's threads to the same text, and damage
    // in one of its middle blocks still lists only the text's first addresses.
    void xzBlocks_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("whole") << "";
        QTest::newRow("changed byte in a middle block") << "flip";
        QTest::newRow("cut off in a middle block") << "cut";
    }

    void xzBlocks()
    {
        QFETCH(QString, damage);
        const QByteArray text = SampleText(20000);
        QByteArray packed = XzBlocks(text, 64 << 10);
        lzma_stream_flags flags{};
        QCOMPARE(
            lzma_stream_header_decode(&flags, reinterpret_cast<const std::uint8_t*>(packed.data())),
            LZMA_OK);
        if (damage == "flip")
            packed[packed.size() / 2] = static_cast<char>(packed[packed.size() / 2] ^ 0x55);
        else if (damage == "cut")
            packed.truncate(packed.size() / 2);
        const QString path = Write("blocks.xz", packed);
        const QStringList all = PlainUrls(text);
        for (const std::size_t chunk : {std::size_t{4096}, std::size_t{1} << 20}) {
            for (const unsigned threads : {1u, 2u, 3u}) {
                ScanOptions options;
                options.chunkSize = chunk;
                options.threads = threads;
                const Found found = ScanPath(path, options);
                if (damage.isEmpty()) {
                    QVERIFY2(found.result.Ok(), found.result.error.Message().c_str());
                    QCOMPARE(found.urls, all);
                } else {
                    QCOMPARE(found.result.status, ScanResult::Status::Failed);
                    QCOMPARE(QString::fromStdString(found.result.error.Message()),
                             QString("Cannot read file \"%1\". %2")
                                 .arg(path, damage == "cut" ? kCutOff : kDamaged));
                    QVERIFY(found.urls.size() < all.size());
                    QCOMPARE(found.urls, all.mid(0, found.urls.size()));
                }
            }
        }
    }

    // With more than one thread, an xz file of many blocks is read at the places its index
    // gives: streams one after another with padding between, a NUL that ends the text before
    // damage further on, and damage in a block, which lists every address of the blocks before
    // it (each block is scanned once its check has passed) and none of its own.
    void xzBlocksByIndex_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("two streams with padding between") << "streams";
        QTest::newRow("NUL in a middle block, damage after it") << "nul";
        QTest::newRow("changed byte in the sixth block") << "flip";
        QTest::newRow("changed byte in the sixth block's check") << "check";
        QTest::newRow("changed byte in the index") << "index";
        QTest::newRow("memory for one thread only") << "memory";
    }

    void xzBlocksByIndex()
    {
        QFETCH(QString, shape);
        constexpr std::uint64_t kBlock = 64 << 10;
        QByteArray text = SampleText(20000);
        const QByteArray second = SampleText(3000) + "http://second.example/end\n";
        if (shape == "nul")
            text[static_cast<qsizetype>(kBlock * 7 + 100)] = '\0';
        QByteArray packed = XzBlocks(text, kBlock);
        if (shape == "streams")
            packed += QByteArray(8, '\0') + XzBlocks(second, kBlock);
        const QString path = Write("indexed.xz", packed);
        std::vector<XzBlock> blocks;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            blocks = ReadXzIndex(file.handle(), 0, static_cast<std::uint64_t>(packed.size()));
        }
        QCOMPARE(blocks.size(), shape == "streams"
                                    ? std::size_t((text.size() + kBlock - 1) / kBlock +
                                                  (second.size() + kBlock - 1) / kBlock)
                                    : std::size_t((text.size() + kBlock - 1) / kBlock));
        if (shape == "flip" || shape == "nul") {
            const XzBlock& sixth = blocks[5];
            const auto at = static_cast<qsizetype>((shape == "flip" ? sixth.at : blocks[12].at) +
                                                   sixth.total / 2);
            packed[at] = static_cast<char>(packed[at] ^ 0x55);
        } else if (shape == "check") {
            // The text unpacks whole: only the check can tell.
            const auto at = static_cast<qsizetype>(blocks[5].at + blocks[5].total - 3);
            packed[at] = static_cast<char>(packed[at] ^ 0x01);
        } else if (shape == "index") {
            packed[packed.size() - 20] = static_cast<char>(packed[packed.size() - 20] ^ 0x55);
        }
        Write("indexed.xz", packed);
        const QStringList all = PlainUrls(shape == "streams" ? text + second : text);
        for (const unsigned threads : {2u, 3u}) {
            ScanOptions options;
            options.threads = threads;
            // Two decoders of a MiB each do not fit: the blocks are read one after another.
            if (shape == "memory")
                options.unpackLimit = 2 << 20;
            const Found found = ScanPath(path, options);
            if (shape == "flip" || shape == "check" || shape == "index") {
                QCOMPARE(found.result.status, ScanResult::Status::Failed);
                QCOMPARE(QString::fromStdString(found.result.error.Message()),
                         QString("Cannot read file \"%1\". %2").arg(path, kDamaged));
                QVERIFY(found.urls.size() < all.size());
                QCOMPARE(found.urls, all.mid(0, found.urls.size()));
                // The address that runs into the damaged block may be lost with it.
                if (shape != "index")
                    QVERIFY(found.urls.size() + 1 >=
                            PlainUrls(text.left(static_cast<qsizetype>(kBlock * 5))).size());
                continue;
            }
            QVERIFY2(found.result.Ok(), found.result.error.Message().c_str());
            QCOMPARE(found.lastProgress, std::uint64_t(packed.size()));
            if (shape == "nul") {
                QVERIFY(found.result.endedAtNul);
                QCOMPARE(found.urls,
                         PlainUrls(text.left(static_cast<qsizetype>(kBlock * 7 + 100))));
            } else {
                QCOMPARE(found.urls, all);
            }
        }
    }

    // A cancel asked for between two blocks stops the read; what was listed is a start of it.
    // Only the calling thread asks; on a busy machine the other threads may unpack and scan
    // every block before it is given a processor, and the third call is then the last report
    // of a whole read, with nothing left to stop. Of a few tries at least one must be cancelled.
    void xzBlocksCancel()
    {
        const QByteArray text = SampleText(20000);
        const QString path = Write("cancelled.xz", XzBlocks(text, 16 << 10));
        const QStringList all = PlainUrls(text);
        for (const unsigned threads : {2u, 3u}) {
            int cancelled = 0;
            for (int attempt = 0; attempt < 20 && cancelled == 0; ++attempt) {
                QStringList urls;
                int calls = 0;
                ScanOptions options;
                options.threads = threads;
                options.progress = [&](std::uint64_t) { return ++calls < 3; };
                const ScanResult result = ScanFile(
                    path.toStdString(),
                    [&](std::string_view url) {
                        urls << QString::fromLatin1(url.data(), static_cast<qsizetype>(url.size()));
                    },
                    options);
                if (result.status == ScanResult::Status::Ok) {
                    QVERIFY(calls <= 3);
                    QCOMPARE(urls, all);
                    continue;
                }
                QCOMPARE(result.status, ScanResult::Status::Cancelled);
                QCOMPARE(calls, 3);
                QVERIFY(urls.size() < all.size());
                QCOMPARE(urls, all.mid(0, urls.size()));
                ++cancelled;
            }
            QCOMPARE(cancelled, 1);
        }
    }

    // A member that unpacks to more than the text held back until its check (8 MiB) passes
    // its oldest text on before the check, in order and whole, with the unpacking on this
    // thread and on its own.
    void memberLargerThanTheHeldText_data()
    {
        QTest::addColumn<Compression>("format");
        QTest::newRow("gzip") << Compression::Gzip;
        QTest::newRow("zstd") << Compression::Zstd;
    }

    void memberLargerThanTheHeldText()
    {
        QFETCH(Compression, format);
        const QByteArray piece = SampleText(2000);
        QByteArray text;
        while (text.size() < (12 << 20))
            text += piece;
        const QString path = Write("large", Pack(format, text));
        const QStringList all = PlainUrls(text);
        for (const std::size_t chunk : {std::size_t{100000}, std::size_t{1} << 20}) {
            for (const unsigned threads : {1u, 2u}) {
                ScanOptions options;
                options.chunkSize = chunk;
                options.threads = threads;
                const Found found = ScanPath(path, options);
                QVERIFY2(found.result.Ok(), found.result.error.Message().c_str());
                QCOMPARE(found.urls.size(), all.size());
                QCOMPARE(found.urls, all);
            }
        }
    }

    // zlib serves where ISA-L is not built in; both inflate the same.
    void portableGzipAgrees()
    {
        const QByteArray text = SampleText(500);
        const QByteArray packed = Gzip(text) + QByteArray(7, '\0'); // padded, as tapes are
        for (const bool portable : {false, true}) {
            const auto decoder = MakeDecompressor(Compression::Gzip, kDefaultUnpackLimit, portable);
            QByteArray out(text.size() + 16, '\0');
            const char* in = packed.constData();
            char* at = out.data();
            // In small steps, so that members and buffers end anywhere.
            for (qsizetype i = 0; i < packed.size(); i += 5) {
                const char* end = packed.constData() + std::min(i + 5, packed.size());
                QVERIFY(decoder->Unpack(in, end, at, out.data() + out.size()));
            }
            QVERIFY(decoder->Complete());
            out.resize(at - out.data());
            QCOMPARE(out, text);
        }
    }

    // Damage is a failure of the file that names it and the reason; what was read before it
    // has been reported.
    void damagedDataFails_data()
    {
        QTest::addColumn<Compression>("format");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        for (const auto& [name, format] :
             {std::pair{"gzip", Compression::Gzip}, std::pair{"xz", Compression::Xz},
              std::pair{"zstd", Compression::Zstd}, std::pair{"bzip2", Compression::Bzip2}}) {
            QTest::addRow("%s cut off", name) << format << "cut" << kCutOff;
            QTest::addRow("%s with a changed byte", name) << format << "flip" << kDamaged;
            QTest::addRow("%s followed by garbage", name) << format << "garbage" << kDamaged;
        }
        // As gzip refuses them; zlib did, igzip did not.
        QTest::newRow("gzip header with a reserved flag")
            << Compression::Gzip << "flags" << kDamaged;
        // Read as a binary file before.
        QTest::newRow("bzip2 with a changed bit in its block magic")
            << Compression::Bzip2 << "magic" << kDamaged;
    }

    void damagedDataFails()
    {
        QFETCH(Compression, format);
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        const QByteArray text = SampleText(3000);
        QByteArray packed = Pack(format, text);
        if (damage == "cut")
            packed.chop(packed.size() / 3);
        else if (damage == "flip")
            packed[packed.size() * 2 / 3] = static_cast<char>(packed[packed.size() * 2 / 3] ^ 0x55);
        else if (damage == "flags")
            packed[3] = static_cast<char>(packed[3] | 0x20);
        else if (damage == "magic")
            packed[6] = static_cast<char>(packed[6] ^ 0x04);
        else
            packed += "trailing words\n";
        const QString path = Write("broken", packed);
        // A header is read across chunks as well as whole.
        const std::vector<std::size_t> chunks = damage == "flags" || damage == "magic"
                                                    ? std::vector<std::size_t>{1, 2, 3, 4096}
                                                    : std::vector<std::size_t>{4096};
        for (const auto& [threads, chunk] : Pairs({1u, 2u}, chunks)) {
            ScanOptions options;
            options.threads = threads;
            options.chunkSize = chunk;
            const Found found = ScanPath(path, options);
            QCOMPARE(found.result.status, ScanResult::Status::Failed);
            QCOMPARE(QString::fromStdString(found.result.error.Message()),
                     QString("Cannot read file \"%1\". %2").arg(path, reason));
            // What came before the damage was read, in order. (A changed byte may be found
            // only by the checksum at the end, after text that it spoilt.)
            const QStringList all = PlainUrls(text);
            if (damage == "garbage")
                QCOMPARE(found.urls, all);
            else if (damage == "cut")
                QVERIFY(found.urls.size() < all.size() &&
                        found.urls == all.mid(0, found.urls.size()));
        }
    }

    // Eight bytes overwritten inside the data: whatever the damaged data unpacks to before the
    // damage shows, no address is listed that the text does not hold, and those listed are
    // its first ones.
    void overwrittenDataListsNoMadeUpAddress_data()
    {
        QTest::addColumn<Compression>("format");
        QTest::addColumn<int>("percent"); // where the damage starts, in the packed data
        for (const auto& [name, format] :
             {std::pair{"gzip", Compression::Gzip}, std::pair{"xz", Compression::Xz},
              std::pair{"zstd", Compression::Zstd}, std::pair{"bzip2", Compression::Bzip2}}) {
            for (int percent = 10; percent < 100; percent += 10)
                QTest::addRow("%s at %d%%", name, percent) << format << percent;
        }
    }

    void overwrittenDataListsNoMadeUpAddress()
    {
        QFETCH(Compression, format);
        QFETCH(int, percent);
        QByteArray text;
        for (int i = 1; i <= 20000; ++i)
            text += "GET http://z.example/" + QByteArray::number(i) + " " +
                    QByteArray::number(i * 7 % 1000) + "\n";
        QByteArray packed = Pack(format, text);
        const auto at = static_cast<qsizetype>(packed.size() * percent / 100);
        packed.replace(at, 8, "\x5a\xa5\x00\xffzz\x01\x80");
        const QString path = Write("overwritten", packed);
        const QStringList all = PlainUrls(text);
        for (const unsigned threads : {1u, 2u}) {
            ScanOptions options;
            options.threads = threads;
            options.chunkSize = 4096;
            const Found found = ScanPath(path, options);
            QCOMPARE(found.result.status, ScanResult::Status::Failed);
            QVERIFY2(found.urls == all.mid(0, found.urls.size()),
                     qPrintable(found.urls.isEmpty() ? QString() : found.urls.last()));
        }
    }

    // xz and zstd say how much memory a stream needs; more than allowed is refused, clearly.
    void memoryCapIsReported_data()
    {
        QTest::addColumn<QByteArray>("packed");
        QTest::addColumn<QString>("reason");
        const QByteArray text = SampleText(100);
        QTest::newRow("xz")
            << Xz(text, 8 << 20)
            << "Compressed data needs 9 MiB of memory to unpack, more than the 2 MiB allowed";
        QTest::newRow("zstd")
            << Zstd(text, 23)
            << "Compressed data needs 9 MiB of memory to unpack, more than the 2 MiB allowed";
    }

    void memoryCapIsReported()
    {
        QFETCH(QByteArray, packed);
        QFETCH(QString, reason);
        const QString path = Write("big-window", packed);
        // xz's threaded decoder does not say what a refused block needs; the reason must not
        // change with it.
        for (const unsigned threads : {1u, 2u}) {
            ScanOptions options;
            options.threads = threads;
            options.unpackLimit = 2 << 20;
            const Found found = ScanPath(path, options);
            QCOMPARE(found.result.status, ScanResult::Status::Failed);
            QCOMPARE(QString::fromStdString(found.result.error.Message()),
                     QString("Cannot read file \"%1\". %2").arg(path, reason));
            options.unpackLimit = kDefaultUnpackLimit;
            QVERIFY(ScanPath(path, options).result.Ok());
        }
    }

    // A pipe is sniffed like a file, and a NUL inside the text ends it before any damage after.
    void pipeAndNul()
    {
        const QByteArray text = QByteArray("http://a/\n") + '\0' + "http://hidden/\n";
        // Damage in a member after the NUL's is never reached.
        QByteArray more = Gzip("http://later/\n");
        more.chop(4);
        const QByteArray packed = Gzip(text) + more;
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        std::thread writer([&] {
            for (qsizetype at = 0; at < packed.size(); at += 3)
                (void)!::write(
                    fds[1], packed.constData() + at,
                    static_cast<std::size_t>(std::min<qsizetype>(3, packed.size() - at)));
            ::close(fds[1]);
        });
        QStringList urls;
        ScanOptions options;
        options.chunkSize = 2;
        const ScanResult result = ScanDescriptor(
            fds[0], "-",
            [&](std::string_view url) {
                urls << QString::fromLatin1(url.data(), static_cast<qsizetype>(url.size()));
            },
            options);
        writer.join();
        ::close(fds[0]);
        QVERIFY(result.Ok());
        QVERIFY(result.endedAtNul);
        QCOMPARE(result.compression, Compression::Gzip);
        QCOMPARE(urls, QStringList{"http://a/"});
    }

    // Text that merely starts like a magic number stays text.
    void lookalikesStayPlain_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("BZh and a digit") << QByteArray("BZh9 http://a/\n");
        QTest::newRow("short") << QByteArray("\x1f");
        QTest::newRow("empty") << QByteArray();
    }

    void lookalikesStayPlain()
    {
        QFETCH(QByteArray, text);
        QCOMPARE(DetectCompression(text.constData(), static_cast<std::size_t>(text.size())),
                 Compression::None);
        const Found found = ScanPath(Write("plain.log", text));
        QVERIFY(found.result.Ok());
        QCOMPARE(found.urls, PlainUrls(text));
    }
};

QTEST_GUILESS_MAIN(TestCompressed)
#include "tst_compressed.moc"
