// The window's reading of logs: what it finds with each option, compressed and UTF-16 logs,
// pipes, and input that gives nothing, which leaves the Found list as it was.

#include "support/FileBytes.h"
#include "support/GzipBytes.h"
#include "support/MainFixture.h"
#include "support/PipeHelpers.h"
#include "ui/extract/Extraction.h"
#include "ui/lists/UrlListModel.h"

#include <QAction>
#include <QLineEdit>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace harvix;
using harvix::test::PassingWriter;
using harvix::test::PipeWatchdog;
using harvix::test::ReadAll;

namespace {

QString Reason(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

// The address space this process takes now, in bytes.
rlim_t AddressSpaceNow()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return static_cast<rlim_t>(std::atoll(line.c_str() + 7)) << 10;
    return 0;
}

} // namespace

class TestExtraction : public QObject
{
    Q_OBJECT

private slots:
    // Off, only "http://" starts an address; on, the earliest of either scheme on each line.
    void httpsFindsBothSchemes()
    {
        MainFixture f;
        const QString log = f.Write("a.log", "https://s/ http://p/\nhttp://p/\nhttps://t/#x\n");
        MainWindow& form = f.Open();
        QVERIFY(f.Read(form, log));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://p/"});
        Choose(form, "FileClear");
        Child<QAction>(form, "OptHttps")->trigger();
        QVERIFY(f.Read(form, log));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"https://s/", "http://p/", "https://t/"}));
    }

    // On, addresses are taken whole (and with https, the earliest of either scheme); cleaned,
    // spellings of one page are one item, in the place of the first, with the counts added.
    void fullAndCleanAddresses()
    {
        MainFixture f;
        const QString log = f.Write("a.log", "see http://a.example/p#frag.\n"
                                             "{\"u\":\"http:\\/\\/b.example\\/x?utm_source=1\"}\n"
                                             "HTTP://B.Example:80/x\n");
        MainWindow& form = f.Open();
        QVERIFY(f.Read(form, log));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://a.example/p"});
        Choose(form, "FileClear");
        Child<QAction>(form, "OptFullUrls")->trigger();
        QVERIFY(f.Read(form, log));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a.example/p#frag", "http://b.example/x?utm_source=1",
                              "HTTP://B.Example:80/x"}));
        Choose(form, "FileClear");
        Child<QAction>(form, "OptCleanUrls")->trigger();
        QVERIFY(f.Read(form, log));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a.example/p#frag", "http://b.example/x"}));
        QCOMPARE(form.Lists().Found().Items().at(1).count, 2u);
        QCOMPARE(std::uint64_t{form.Lists().Found().Items().at(1).line}, std::uint64_t{2});
    }

    // Every address on a line, left to right, each once; read as text, a log whose start is
    // padded with NULs (as copytruncate leaves one) gives its addresses instead of none.
    void everyAddressAndBinaryAsText()
    {
        MainFixture f;
        const QString log = f.Write("a.log", "http://a/ http://b/ http://a/\nx http://c/\n");
        const QString padded =
            f.Write("na.log", QByteArray(4096, '\0') + "GET http://d/ http://e/\nhttp://f/\n");
        MainWindow& form = f.Open();
        QVERIFY(f.Read(form, log));
        QVERIFY(f.Read(form, padded));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://c/"}));
        Choose(form, "FileClear");
        Child<QAction>(form, "OptEveryAddress")->trigger();
        QVERIFY(f.Read(form, log));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://b/", "http://c/"}));
        Child<QAction>(form, "OptBinaryAsText")->trigger();
        QVERIFY(f.Read(form, padded));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://b/", "http://c/", "http://d/", "http://e/",
                              "http://f/"}));
        Choose(form, "FileClear");
        Child<QAction>(form, "OptEveryAddress")->trigger();
        QVERIFY(f.Read(form, padded));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://d/", "http://f/"}));
    }

    // A UTF-16 log with its mark is read as text, also gzipped.
    void utf16LogIsText()
    {
        MainFixture f;
        const QByteArray text("\xfe\xff\0h\0t\0t\0p\0:\0/\0/\0a\0/\0\n\0h\0t\0t\0p\0:\0/\0/\0b",
                              38);
        const QString plain = f.Write("u.log", text);
        const QString packed = f.Write(
            "v.log.gz", QByteArray::fromStdString(harvix::test::GzipBytes(text.toStdString())));
        MainWindow& form = f.Open();
        QVERIFY(f.Read(form, plain));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://b"}));
        Choose(form, "FileClear");
        QVERIFY(f.Read(form, packed));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://b"}));
    }

    // A rotated log in gzip, by Open and on the command line; a damaged one is reported through
    // the error routine and leaves the list as it was.
    void compressedLogs()
    {
        MainFixture f;
        const QString rotated = f.Write(
            "access.log.1",
            QByteArray::fromStdString(test::GzipBytes("x http://a/\nhttp://b/\nhttp://a/\n")));
        MainWindow& form = f.Open({rotated});
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://b/"}));

        std::string packed = test::GzipBytes("http://c/\n" + std::string(50000, 'y'));
        packed[packed.size() / 2] = static_cast<char>(packed[packed.size() / 2] ^ 0x40);
        packed.resize(packed.size() - 3);
        const QString broken = f.Write("access.log.2.gz", QByteArray::fromStdString(packed));
        f.log.openAnswers << broken;
        Choose(form, "FileOpen");
        QCOMPARE(f.log.errors.size(), 1);
        QVERIFY(f.log.errors.at(0) ==
                    QString("Cannot read file \"%1\". Compressed data is damaged").arg(broken) ||
                f.log.errors.at(0) ==
                    QString("Cannot read file \"%1\". Compressed data ends too early").arg(broken));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://b/"}));
    }

    // A second file read behind a long list: the addresses listed are taken as the read starts,
    // while the window shows what comes, so the list must not move under them meanwhile.
    void secondFileBehindALongList()
    {
        MainFixture f;
        QByteArray first;
        for (int i = 0; i < 300000; ++i)
            first += "http://first.example/" + QByteArray::number(i) + "\n";
        MainWindow& form = f.Open({f.Write("first.log", first)});
        QCOMPARE(form.Lists().Found().Count(), 300000);
        // Large enough that the list makes room for more as the read starts.
        QByteArray second = "http://first.example/7\n";
        for (int i = 0; i < 1000000; ++i)
            second += "http://second.example/\n";
        QVERIFY(f.Read(form, f.Write("second.log", second)));
        const UrlListModel& found = form.Lists().Found();
        QCOMPARE(found.Count(), 300001);
        QCOMPARE(found.Item(299999).Url(form.Lists().Named()), "http://first.example/299999");
        QCOMPARE(found.Item(300000).Url(form.Lists().Named()), "http://second.example/");
        QCOMPARE(found.Item(7).count, 2u);
    }

    // An address longer than the longest listed is left out, and the status bar names its
    // file and line; the rest of the log is listed.
    void tooLongAddressIsLeftOutAndNamed()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        const QString log =
            f.Write("long.log", "http://a.example/\nhttp://big.example/" +
                                    QByteArray(129 << 20, 'a') + "\nhttp://b.example/\n");
        QVERIFY(f.Read(form, log));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a.example/", "http://b.example/"}));
        QCOMPARE(form.statusBar()->currentMessage(),
                 log + ":2: address longer than 128 MiB, not listed");
    }

    // A log with an address too long for the memory left: the read fails with the file's name
    // and the reason, as any failed read does, and the list stays as it was.
    void runningOutOfMemoryFailsTheRead()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves more address space than any limit allows");
#endif
        MainFixture f;
        MainWindow& form = f.Open({f.Write("small.log", "http://kept.example/\n")});
        const QString huge =
            f.Write("huge.log", "http://a.example/\nhttp://big.example/" +
                                    QByteArray(160 << 20, 'a') + "\nhttp://b.example/\n");
        rlimit before{};
        QVERIFY(::getrlimit(RLIMIT_AS, &before) == 0);
        // Threads made under the limit (Qt's painting pool starts one a processor) get small
        // stacks: with a default 8 MiB each, many processors used up the room and Qt's painter
        // then waited for ever on a pool thread that could not be made.
        pthread_attr_t defaults{};
        QVERIFY(::pthread_getattr_default_np(&defaults) == 0);
        pthread_attr_t small{};
        ::pthread_attr_init(&small);
        ::pthread_attr_setstacksize(&small, 256 << 10);
        QVERIFY(::pthread_setattr_default_np(&small) == 0);
        // Room for the window to go on (threads and all), not for the address.
        const rlim_t room = AddressSpaceNow() + (96 << 20);
        const rlimit tight{room, before.rlim_max};
        QVERIFY(::setrlimit(RLIMIT_AS, &tight) == 0);
        f.log.openAnswers << huge;
        Choose(form, "FileOpen");
        ::setrlimit(RLIMIT_AS, &before);
        ::pthread_setattr_default_np(&defaults);
        ::pthread_attr_destroy(&small);
        ::pthread_attr_destroy(&defaults);
        QCOMPARE(f.log.errors,
                 QStringList{QString("Cannot read file \"%1\". %2").arg(huge, Reason(ENOMEM))});
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://kept.example/"});
    }

    // No thread can be made for a read (a limit on processes or memory): the read fails with
    // the file's name and the reason, the window's commands stay on, and the next read runs
    // once threads can be made again.
    void readWithoutAThreadFailsAndEnds()
    {
        MainFixture f;
        MainWindow& form = f.Open({f.Write("small.log", "http://kept.example/\n")});
        const QString next = f.Write("next.log", "http://next.example/\n");
        pthread_attr_t defaults{};
        QVERIFY(::pthread_getattr_default_np(&defaults) == 0);
        pthread_attr_t unmakeable{};
        ::pthread_attr_init(&unmakeable);
        // A stack larger than any address space: every new thread fails to be made.
        ::pthread_attr_setstacksize(&unmakeable, std::size_t(1) << 62);
        QVERIFY(::pthread_setattr_default_np(&unmakeable) == 0);
        f.log.openAnswers << next;
        Child<QAction>(form, "FileOpen")->trigger();
        const bool running = Jobs(form).Running();
        ::pthread_setattr_default_np(&defaults);
        ::pthread_attr_destroy(&unmakeable);
        ::pthread_attr_destroy(&defaults);
        QVERIFY(!running);
        QCOMPARE(f.log.errors,
                 QStringList{QString("Cannot read file \"%1\". %2").arg(next, Reason(EAGAIN))});
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://kept.example/"});
        QVERIFY(Child<QAction>(form, "FileOpen")->isEnabled());
        f.log.errors.clear();
        QVERIFY(f.Read(form, next));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://kept.example/", "http://next.example/"}));
    }

    // The Found list holds one earlier extraction; a failed or empty one must leave it.
    void inputThatGivesNothing_data()
    {
        // "@" stands for the fixture's folder, which holds the regular file "first.log".
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("error"); // "" for none
        QTest::newRow("folder") << "@"
                                << "Cannot open file \"@\". " + Reason(EISDIR);
        QTest::newRow("under a regular file")
            << "@/first.log/x.log"
            << "Cannot open file \"@/first.log/x.log\". " + Reason(ENOTDIR);
        const QString longName = "@/" + QString(NAME_MAX + 1, 'n');
        QTest::newRow("name too long")
            << longName << "Cannot open file \"" + longName + "\". " + Reason(ENAMETOOLONG);
        QTest::newRow("endless device") << "/dev/zero"
                                        << "";
        QTest::newRow("empty device") << "/dev/null"
                                      << "";
    }

    void inputThatGivesNothing()
    {
        QFETCH(QString, input);
        QFETCH(QString, error);
        MainFixture f;
        const QString first = f.Write("first.log", "http://a/\nhttp://b/\n");
        MainWindow& form = f.Open({first});
        form.show();
        input.replace("@", f.dir.path());
        error.replace("@", f.dir.path());

        f.log.openAnswers << input;
        Choose(form, "FileOpen");
        QCOMPARE(f.log.errors, error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(Child<QLineEdit>(form, "Edit1")->text(), input);
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://b/"}));
        QCOMPARE(form.Lists().ItemCounter(), 3);
        QVERIFY(form.isVisible());
        QCOMPARE(ReadAll(first), QByteArray("http://a/\nhttp://b/\n"));
    }

    void binaryInputIsReadUpToItsFirstNul()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        static const char png[] = "\x89PNG\r\n\x1a\nhttp://in.header/\xff\xd8\0http://after.nul/\n";
        const QByteArray bytes(png, sizeof png - 1);
        const QString path = f.Write("image.png", bytes);
        QVERIFY(f.Read(form, path));
        QVERIFY(f.log.errors.isEmpty());
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://in.header/"});
    }

    void pipeIsReadToItsEnd()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        const std::string pipe = f.Path("pipe").toStdString();
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
        // The writer's open waits for the window's reader, then it writes and closes.
        const PipeWatchdog watchdog([pipe] { PassingWriter(pipe); });
        std::thread writer([pipe] {
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            for (const char* piece : {"x http://one/ y\nhttp://t", "wo/\nhttp://one/\n"}) {
                if (::write(fd, piece, std::strlen(piece)) < 0)
                    break;
            }
            ::close(fd);
        });
        const bool read = f.Read(form, QString::fromStdString(pipe));
        writer.join();
        QVERIFY(read);
        QVERIFY(f.log.errors.isEmpty());
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://one/", "http://two/"}));
    }

    // Nobody writes: the window shows its progress box, whose Cancel ends the wait and leaves
    // everything as it was.
    void pipeWithoutWriterIsCancelled()
    {
        MainFixture f;
        const QString first = f.Write("first.log", "http://a/\n");
        MainWindow& form = f.Open({first});
        form.show();
        const std::string pipe = f.Path("pipe").toStdString();
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);

        QString label;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* box = form.findChild<QProgressDialog*>(); box && box->isVisible()) {
                label = box->labelText();
                box->cancel();
                timer.stop();
            }
        });
        timer.start();
        bool read = true;
        {
            const PipeWatchdog watchdog([pipe] { PassingWriter(pipe); });
            read = f.Read(form, QString::fromStdString(pipe));
        }
        QVERIFY(!read);
        QCOMPARE(label, QString("Reading \"%1\"...").arg(QString::fromStdString(pipe)));
        QVERIFY(f.log.errors.isEmpty());
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://a/"});
        QVERIFY(form.isVisible());
    }

    // A log cut while it is read (rotated by copying and truncating) lists a true start of it,
    // and the read says so; one read whole says nothing of the kind.
    void truncatedWhileReadIsSaid_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("cut while read") << true;
        QTest::newRow("read whole") << false;
    }

    void truncatedWhileReadIsSaid()
    {
        QFETCH(bool, cut);
        MainFixture f;
        QByteArray log;
        for (int n = 1; n <= 200000; ++n)
            log += "line " + QByteArray::number(n) + " http://h.example/" + QByteArray::number(n) +
                   "\n";
        const QString path = f.Write("rotated.log", log);
        MainWindow& form = f.Open();
        Extraction read(form.Lists(), path.toStdString(), UrlRules{}, form.font());
        bool cutDone = false;
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            read.Run([&](std::uint64_t) {
                if (cut && !cutDone) {
                    cutDone = true;
                    if (::truncate(QFile::encodeName(path).constData(), 1000) != 0)
                        qFatal("cannot truncate the log");
                }
                return true;
            });
            finished = true;
        });
        // The rows come in by queued calls, as in the window, while this thread's loop turns.
        QVERIFY(QTest::qWaitFor([&] { return finished.load(); }, 60000));
        worker.join();
        const ExtractOutcome outcome = read.Commit(false);
        QCOMPARE(outcome.status, ExtractOutcome::Status::Read);
        QCOMPARE(outcome.truncated, cut);
        const UrlListModel& found = form.Lists().Found();
        QVERIFY(found.Count() > 0);
        QVERIFY(cut ? found.Count() < 200000 : found.Count() == 200000);
        // Every address listed is on the line its place names; the last one may end where the
        // reading stopped.
        for (int i = 0; i < found.Count(); ++i) {
            const ListItem& item = found.Item(i);
            const QString listed = QString::fromStdString(std::string(form.Lists().UrlOf(item)));
            const QString onItsLine = QString("http://h.example/%1").arg(item.line);
            if (cut && i == found.Count() - 1)
                QVERIFY2(onItsLine.startsWith(listed), qPrintable(listed + " " + onItsLine));
            else
                QCOMPARE(listed, onItsLine);
        }
    }
};

QTEST_MAIN(TestExtraction)
#include "tst_extraction.moc"
