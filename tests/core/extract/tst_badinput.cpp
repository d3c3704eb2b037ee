// Input that is not a plain, still text file: names the system refuses, pipes with and without
// a writer, files that change while they are read, very long lines and binary files.

#include "core/extract/FileScan.h"
#include "support/FileBytes.h"
#include "support/PipeHelpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace harvix;
using harvix::test::PassingWriter;
using harvix::test::PipeWatchdog;
using harvix::test::WriteAll;

namespace {

std::string Std(const QString& text)
{
    return text.toStdString();
}

// Byte literals that may hold NUL bytes.
template <std::size_t N> QByteArray Bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

struct Scanned
{
    ScanResult result;
    QStringList urls;
};

Scanned Scan(const std::string& path, const ScanOptions& options = {})
{
    Scanned out;
    out.result = ScanFile(
        path,
        [&](std::string_view url) {
            out.urls << QString::fromLatin1(url.data(), static_cast<qsizetype>(url.size()));
        },
        options);
    return out;
}

// Opens the write end of a pipe (waiting for a reader, as a writer does), writes each piece
// and closes it.
void WritePipe(const std::string& path, const QList<QByteArray>& pieces)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    for (const QByteArray& piece : pieces) {
        if (::write(fd, piece.constData(), static_cast<std::size_t>(piece.size())) != piece.size())
            break;
    }
    ::close(fd);
}

long PeakKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class TestBadInput : public QObject
{
    Q_OBJECT

private slots:
    // First, while the process's peak memory is still low enough to show growth.
    void longLineKeepsMemoryBounded_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("filler");
        QTest::addColumn<QStringList>("expected");
        // After its first address the rest of a line is skipped; without one it is searched.
        QTest::newRow("address then text")
            << QByteArray("see http://a.example/start then ") << QByteArray("words, words; ")
            << QStringList{"http://a.example/start"};
        QTest::newRow("near misses only")
            << QByteArray("x") << QByteArray("htt http:/ ttp:// hTTp://") << QStringList{};
    }

    void longLineKeepsMemoryBounded()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, filler);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("long.log");
        constexpr qint64 kLineSize = qint64(200) << 20;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(head) == head.size());
            QByteArray block;
            while (block.size() < (1 << 20))
                block += filler;
            qint64 left = kLineSize - head.size();
            while (left > 0) {
                const qint64 n = std::min<qint64>(left, block.size());
                QCOMPARE(file.write(block.constData(), n), n);
                left -= n;
            }
        }
        QCOMPARE(QFileInfo(path).size(), kLineSize);

        const long before = PeakKiB();
        const Scanned scanned = Scan(Std(path));
        const long growth = PeakKiB() - before;
        QVERIFY(scanned.result.Ok());
        QCOMPARE(scanned.result.bytesRead, std::uint64_t(kLineSize));
        QCOMPARE(scanned.urls, expected);
        QVERIFY2(growth < 64 * 1024, qPrintable(QString("peak grew by %1 KiB").arg(growth)));
    }

    void refusedNames_data()
    {
        // "@" stands for a scratch folder that holds the regular file "plain.log".
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("errorNumber");
        QTest::newRow("folder") << "@" << EISDIR;
        QTest::newRow("under a regular file") << "@/plain.log/x.log" << ENOTDIR;
        QTest::newRow("name too long") << "@/" + QString(NAME_MAX + 1, 'n') << ENAMETOOLONG;
        QTest::newRow("path too long")
            << "@" + QString("/d").repeated(PATH_MAX / 2) << ENAMETOOLONG;
    }

    void refusedNames()
    {
        QFETCH(QString, name);
        QFETCH(int, errorNumber);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteAll(dir.filePath("plain.log"), "http://keep/\n"));
        const std::string path = Std(name.replace("@", dir.path()));
        const Scanned scanned = Scan(path);
        QCOMPARE(scanned.result.status, ScanResult::Status::Failed);
        QCOMPARE(scanned.result.error.action, FileAction::Open);
        QCOMPARE(scanned.result.error.path, path);
        QCOMPARE(scanned.result.error.errorNumber, errorNumber);
        QCOMPARE(scanned.result.error.Message(),
                 "Cannot open file \"" + path + "\". " + std::strerror(errorNumber));
        QVERIFY(scanned.urls.isEmpty());
    }

    // A named pipe is read to its end, whether its writer is there first or comes while the scan
    // already waits.
    void pipeWithWriter_data()
    {
        QTest::addColumn<bool>("writerFirst");
        QTest::newRow("writer first") << true;
        QTest::newRow("writer comes later") << false;
    }

    void pipeWithWriter()
    {
        QFETCH(bool, writerFirst);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string path = Std(dir.filePath("pipe"));
        QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        const QList<QByteArray> pieces = {"a http://one/ b\nhttp://tw", "o/\r\n",
                                          "x\nhttp://three/"};

        const PipeWatchdog watchdog([path] { PassingWriter(path); });
        std::thread writer;
        if (writerFirst)
            writer = std::thread(WritePipe, path, pieces);
        int waits = 0;
        ScanOptions options;
        options.chunkSize = 8;
        options.progress = [&](std::uint64_t bytesRead) {
            if (bytesRead == 0 && !writer.joinable()) {
                ++waits;
                writer = std::thread(WritePipe, path, pieces);
            }
            return true;
        };
        const Scanned scanned = Scan(path, options);
        if (writer.joinable())
            writer.join();
        QVERIFY(scanned.result.Ok());
        QCOMPARE(scanned.urls, (QStringList{"http://one/", "http://two/", "http://three/"}));
        if (!writerFirst)
            QCOMPARE(waits, 1);
    }

    // Opening a pipe that nobody writes to must not block; the wait that follows ends with a
    // cancel, as the window's Cancel button gives it.
    void pipeWithoutDataCanBeCancelled_data()
    {
        QTest::addColumn<bool>("silentWriter");
        QTest::newRow("no writer") << false;
        QTest::newRow("writer that stays silent") << true;
    }

    void pipeWithoutDataCanBeCancelled()
    {
        QFETCH(bool, silentWriter);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string path = Std(dir.filePath("pipe"));
        QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        // Opened without blocking, the write end needs a reader: a throwaway one serves.
        const int reader = silentWriter ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        std::atomic<int> writer = silentWriter ? ::open(path.c_str(), O_WRONLY) : -1;
        if (silentWriter)
            QVERIFY(reader >= 0 && writer >= 0);

        int asked = 0;
        ScanOptions options;
        options.progress = [&](std::uint64_t) { return ++asked < 3; };
        Scanned scanned;
        {
            const PipeWatchdog watchdog([&] {
                if (const int fd = writer.exchange(-1); fd >= 0)
                    ::close(fd);
                PassingWriter(path);
            });
            scanned = Scan(path, options);
        }
        if (const int fd = writer.exchange(-1); fd >= 0)
            ::close(fd);
        if (reader >= 0)
            ::close(reader);
        QCOMPARE(scanned.result.status, ScanResult::Status::Cancelled);
        QCOMPARE(asked, 3);
        QCOMPARE(scanned.result.bytesRead, std::uint64_t(0));
        QVERIFY(scanned.urls.isEmpty());
    }

    // What the file holds when each piece is read is what counts; a file that is cut short or
    // removed part way is read without a fault. The change happens after the first 16 bytes.
    void fileChangesWhileRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"http://a/", "http://bb/", "http://ccc/", "http://dddd/"};
        QTest::newRow("emptied") << "truncate 0" << QStringList{"http://a/"};
        QTest::newRow("cut at a line end")
            << "truncate 33" << QStringList{"http://a/", "http://bb/"};
        QTest::newRow("cut inside an address")
            << "truncate 44" << QStringList{"http://a/", "http://bb/", "http://cc"};
        QTest::newRow("removed") << "unlink" << all;
        QTest::newRow("replaced by rename") << "rename" << all;
    }

    void fileChangesWhileRead()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("a.log");
        // Lines 1 to 4 take 33 bytes, line 5 starts "5 http://cc" at byte 33.
        QVERIFY(
            WriteAll(path, "1 http://a/\n2 http://bb/\n3 x\n4 x\n5 http://ccc/\n6 http://dddd/\n"));
        QVERIFY(WriteAll(dir.filePath("other.log"), "http://other/\n"));

        bool changed = false;
        ScanOptions options;
        options.chunkSize = 16;
        options.progress = [&](std::uint64_t) {
            if (changed)
                return true;
            changed = true;
            const QStringList words = change.split(' ');
            if (words[0] == "truncate")
                return ::truncate(qPrintable(path), words[1].toLongLong()) == 0;
            if (words[0] == "unlink")
                return ::unlink(qPrintable(path)) == 0;
            return ::rename(qPrintable(dir.filePath("other.log")), qPrintable(path)) == 0;
        };
        const Scanned scanned = Scan(Std(path), options);
        QVERIFY(changed);
        QVERIFY(scanned.result.Ok());
        QCOMPARE(scanned.urls, expected);
    }

    // Binary files are bytes like any other: a NUL ends the text, high bytes end an address.
    // Only a UTF-16 byte order mark makes the bytes after it text of another kind.
    void binaryFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("executable header") << Bytes("\x7f"
                                                    "ELF\x02\x01\x01\0\0http://hidden/\n")
                                           << QStringList{};
        // UTF-16 is text only behind its byte order mark.
        QTest::newRow("UTF-16 text with a mark")
            << Bytes("\xff\xfeh\0t\0t\0p\0:\0/\0/\0a\0") << QStringList{"http://a"};
        QTest::newRow("UTF-16 text without a mark")
            << Bytes("h\0t\0t\0p\0:\0/\0/\0a\0") << QStringList{};
        QTest::newRow("high bytes around an address")
            << QByteArray("\x89\xfe\x80http://a.example/\xe3\x81\x82\x0b\x7fhttp://b/\x1b[0m\xff")
            << QStringList{"http://a.example/"};
        QTest::newRow("control bytes are no line ends")
            << QByteArray("\x0bhttp://a/\x0c\x1chttp://b/\x85http://c/")
            << QStringList{"http://a/"};
    }

    void binaryFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteAll(dir.filePath("b.bin"), bytes));
        const Scanned scanned = Scan(Std(dir.filePath("b.bin")));
        QVERIFY(scanned.result.Ok());
        QCOMPARE(scanned.urls, expected);
    }
};

QTEST_GUILESS_MAIN(TestBadInput)
#include "tst_badinput.moc"
