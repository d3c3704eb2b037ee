// The reads a window asks for, without a window: files and folders one after another, what
// cannot be read told per file or at a folder's end, and Cancel part-way through a read.

#include "support/ThreadHold.h"
#include "ui/common/ErrorText.h"
#include "ui/extract/ReadSession.h"
#include "ui/jobs/JobRunner.h"
#include "ui/lists/ColumnFit.h"
#include "ui/lists/UrlListModel.h"
#include "ui/lists/UrlListProxy.h"
#include "ui/lists/UrlLists.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace harvix;

namespace {

constexpr int kBig = 400000;
constexpr int kPieces = 5;
constexpr int kPiece = 300;

// The files every row starts with, in the test folder: "one.log" (a/, b/), "big.log" (kBig
// addresses: so many batches of rows that the read fills what may wait for the list), the
// named pipe "fed.log" (fed by a PieceFeeder), and the folder "logs" with "1.log" (c/),
// "2.log" (d/) and "sub/3.log" (e/).
void MakeFiles(const QTemporaryDir& dir)
{
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    };
    QVERIFY(QDir(dir.path()).mkpath("logs/sub"));
    write("one.log", "GET http://a/ 200\nhttp://b/\nhttp://a/ again\n");
    QByteArray big;
    for (int i = 0; i < kBig; ++i)
        big += "http://big.example/" + QByteArray::number(i) + "\n";
    write("big.log", big);
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fed.log")).constData(), 0600), 0);
    write("logs/1.log", "http://c/\n");
    write("logs/2.log", "http://d/\n");
    write("logs/sub/3.log", "http://e/\n");
}

QStringList Urls(const UrlLists& lists)
{
    QStringList urls;
    for (const ListItem& item : lists.Found().Items())
        urls << QString::fromStdString(lists.UrlOf(item));
    return urls;
}

QStringList Captions(const UrlListModel& model)
{
    QStringList captions;
    for (const ListItem& item : model.Items())
        captions << QString::fromStdString(item.caption);
    return captions;
}

// The address `i` of "fed.log".
QString FedUrl(int i)
{
    return "http://big.example/" + QString::number(i);
}

// Feeds the named pipe "fed.log" in kPieces pieces of kPiece addresses, each once the list has
// shown the last address of the one before (Shown, called as rows come), then ends the stream:
// the list takes rows in once for every piece, however fast or loaded the machine, and a
// read cancelled after k of them is still running. A reader that goes away (a cancel) ends it.
class PieceFeeder
{
public:
    explicit PieceFeeder(const QTemporaryDir& dir)
        : m_path(QFile::encodeName(dir.filePath("fed.log")).toStdString()),
          m_thread([this] { Run(); })
    {
    }
    ~PieceFeeder()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_shownOne.notify_one();
        // A writer still waiting for a reader is let go by one that comes and goes.
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        m_thread.join();
    }

    // The list's last row now.
    void Shown(const QString& lastUrl)
    {
        const std::lock_guard lock(m_mutex);
        if (lastUrl == FedUrl((m_shown + 1) * kPiece - 1)) {
            ++m_shown;
            m_shownOne.notify_one();
        }
    }

private:
    void Run()
    {
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        for (int piece = 0; piece < kPieces; ++piece) {
            {
                std::unique_lock lock(m_mutex);
                m_shownOne.wait(lock, [&] { return m_stop || m_shown == piece; });
                if (m_stop)
                    break;
            }
            QByteArray text;
            for (int i = piece * kPiece; i < (piece + 1) * kPiece; ++i)
                text += FedUrl(i).toLatin1() + "\n";
            if (::write(fd, text.constData(), text.size()) != text.size())
                break; // the reader went
        }
        ::close(fd);
    }

    std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_shownOne;
    int m_shown = 0;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace

class TestReadSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        std::signal(SIGPIPE, SIG_IGN); // the feeder learns of a cancel from EPIPE
    }

    void readsInTurn_data()
    {
        // Paths are in the test folder ("@" in the texts below stands for it).
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("folders");
        QTest::addColumn<QStringList>("vanishing"); // removed as the first rows come
        QTest::addColumn<int>("cancelAfter");       // times rows of "fed.log" came; -1: none
        QTest::addColumn<QStringList>("urls");      // the Found list at the end ("fed" for
                                                    // all that fed.log is fed)
        QTest::addColumn<QStringList>("failures");  // one entry per Failed signal
        QTest::addColumn<QStringList>("started");

        QTest::newRow("two files in the order asked")
            << QStringList{"logs/2.log", "one.log"} << false << QStringList() << -1
            << QStringList{"http://d/", "http://a/", "http://b/"} << QStringList()
            << QStringList{"logs/2.log", "one.log"};
        QTest::newRow("a missing file is told, the next still read")
            << QStringList{"none.log", "one.log"} << true << QStringList() << -1
            << QStringList{"http://a/", "http://b/"}
            << QStringList{"Cannot open file \"@/none.log\". No such file or directory"}
            << QStringList{"none.log", "one.log"};
        QTest::newRow("a folder stands for its files, at any depth")
            << QStringList{"logs", "one.log"} << true << QStringList() << -1
            << QStringList{"http://c/", "http://d/", "http://e/", "http://a/", "http://b/"}
            << QStringList() << QStringList{"logs", "one.log"};
        QTest::newRow("a folder asked as a file fails as one")
            << QStringList{"logs"} << false << QStringList() << -1 << QStringList()
            << QStringList{"Cannot open file \"@/logs\". Is a directory"} << QStringList{"logs"};
        QTest::newRow("files gone below a folder are told once, at its end")
            << QStringList{"logs", "one.log"} << true << QStringList{"logs/2.log", "logs/sub/3.log"}
            << -1 << QStringList{"http://c/", "http://a/", "http://b/"}
            << QStringList{"Cannot open file \"@/logs/2.log\". No such file or directory\n"
                           "Cannot open file \"@/logs/sub/3.log\". No such file or directory"}
            << QStringList{"logs", "one.log"};
        QTest::newRow("cancel after a batch: the list as before, the next file read")
            << QStringList{"one.log", "fed.log", "logs/1.log"} << false << QStringList() << 1
            << QStringList{"http://a/", "http://b/", "http://c/"} << QStringList()
            << QStringList{"one.log", "fed.log", "logs/1.log"};
        QTest::newRow("cancel after the second batch")
            << QStringList{"fed.log"} << false << QStringList() << 2 << QStringList()
            << QStringList() << QStringList{"fed.log"};
        QTest::newRow("read whole without cancel")
            << QStringList{"fed.log", "one.log"} << false << QStringList() << -1
            << QStringList{"fed", "http://a/", "http://b/"} << QStringList()
            << QStringList{"fed.log", "one.log"};
    }

    void readsInTurn()
    {
        QFETCH(QStringList, paths);
        QFETCH(bool, folders);
        QFETCH(QStringList, vanishing);
        QFETCH(int, cancelAfter);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, failures);
        QFETCH(QStringList, started);
        QTemporaryDir dir;
        MakeFiles(dir);
        QWidget window;
        UrlLists lists;
        JobRunner jobs(&window);
        ReadSession reads(lists, jobs, window, [] { return UrlRules{}; });
        // The list obeys the model rules through every batch, drop and Cancel.
        QAbstractItemModelTester tester(&lists.Found(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        QStringList failed;
        QStringList startedPaths;
        QSignalSpy notices(&reads, &ReadSession::Notice);
        QSignalSpy idle(&reads, &ReadSession::Idle);
        connect(&reads, &ReadSession::Failed, this, [&](const std::vector<Error>& errors) {
            QStringList texts;
            for (const Error& error : errors)
                texts << ErrorText(error).replace(dir.path(), "@");
            failed << texts.join('\n');
        });
        connect(&reads, &ReadSession::Started, this, [&](const std::string& path) {
            startedPaths << QString::fromStdString(path).replace(dir.path() + "/", "");
        });
        int batches = 0;
        bool fedBegun = false;
        std::optional<PieceFeeder> feeder;
        if (paths.contains("fed.log"))
            feeder.emplace(dir);
        connect(&lists.Found(), &QAbstractItemModel::rowsInserted, this, [&] {
            for (const QString& name : std::exchange(vanishing, {}))
                QVERIFY(QFile::remove(dir.filePath(name)));
            const UrlListModel& found = lists.Found();
            if (found.Count() == 0)
                return;
            const QString last = QString::fromStdString(lists.UrlOf(found.Item(found.Count() - 1)));
            if (last.startsWith("http://big.example/"))
                fedBegun = true;
            if (feeder)
                feeder->Shown(last);
            if (fedBegun && ++batches == cancelAfter)
                jobs.Cancel();
        });

        std::vector<std::string> asked;
        for (const QString& path : paths)
            asked.push_back(dir.filePath(path).toStdString());
        reads.Enqueue(asked, folders);
        QVERIFY(reads.Busy());
        QVERIFY(QTest::qWaitFor([&] { return !idle.isEmpty(); }, 60000));
        QVERIFY(!reads.Busy());
        QVERIFY(!jobs.Running());
        if (cancelAfter > 0)
            QVERIFY2(batches >= cancelAfter, "the read ended before it could be cancelled");

        QStringList expected;
        for (const QString& url : urls) {
            if (url != "fed") {
                expected << url;
                continue;
            }
            for (int i = 0; i < kPieces * kPiece; ++i)
                expected << FedUrl(i);
        }
        QCOMPARE(Urls(lists), expected);
        QCOMPARE(failed, failures);
        QCOMPARE(startedPaths, started);
        QCOMPARE(notices.count(), 0);
        QCOMPARE(idle.count(), 1);
    }

    // What a view shows of the Found list obeys the model rules while a read adds rows, and
    // ends as the list sorted or filtered; a read cancelled part-way leaves it as it was.
    void shownListDuringARead_data()
    {
        QTest::addColumn<QString>("shown"); // "", "sorted" (by address) or "filtered" ("/7")
        QTest::addColumn<int>("cancelAfter");
        QTest::newRow("first-seen order") << "" << -1;
        QTest::newRow("sorted") << "sorted" << -1;
        QTest::newRow("filtered") << "filtered" << -1;
        QTest::newRow("sorted, cancelled") << "sorted" << 1;
        QTest::newRow("filtered, cancelled") << "filtered" << 1;
    }

    void shownListDuringARead()
    {
        QFETCH(QString, shown);
        QFETCH(int, cancelAfter);
        QTemporaryDir dir;
        MakeFiles(dir);
        QWidget window;
        UrlLists lists;
        JobRunner jobs(&window);
        ReadSession reads(lists, jobs, window, [] { return UrlRules{}; });
        QSignalSpy idle(&reads, &ReadSession::Idle);
        reads.Enqueue({dir.filePath("one.log").toStdString()});
        QVERIFY(QTest::qWaitFor([&] { return !idle.isEmpty(); }, 60000));
        UrlListProxy& view = lists.Shown(UrlLists::Which::Found);
        const int urlColumn = lists.Found().UrlColumn();
        if (shown == "sorted")
            view.SortBy(urlColumn);
        if (shown == "filtered")
            QVERIFY(lists.SetFilter(UrlLists::Which::Found, ListFilter{"/7", false, {}}));
        QAbstractItemModelTester tester(&view,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        int batches = 0;
        PieceFeeder feeder(dir);
        connect(&lists.Found(), &QAbstractItemModel::rowsInserted, this, [&] {
            const UrlListModel& found = lists.Found();
            feeder.Shown(QString::fromStdString(lists.UrlOf(found.Item(found.Count() - 1))));
            if (++batches == cancelAfter)
                jobs.Cancel();
        });
        reads.Enqueue({dir.filePath("fed.log").toStdString()});
        QVERIFY(QTest::qWaitFor([&] { return idle.count() == 2; }, 60000));
        QVERIFY2(cancelAfter < 0 || batches >= cancelAfter,
                 "the read ended before it could be cancelled");

        QStringList expected = Urls(lists);
        QCOMPARE(expected.size(), cancelAfter > 0 ? 2 : kPieces * kPiece + 2);
        if (shown == "sorted")
            expected.sort();
        if (shown == "filtered")
            expected = expected.filter("/7");
        QStringList rows;
        for (int row = 0; row < view.rowCount(); ++row)
            rows << view.index(row, urlColumn).data().toString();
        QCOMPARE(rows, expected);
    }

    // The end of a read changes only what it must: a name given by hand is its number again,
    // an item an edit made equal to one above it goes and those after it move up; the rest
    // stay as they were (no reset of the list; unless a row went, the URL column's widest text
    // is still known).
    void endOfReadChangesOnlyWhatItMust_data()
    {
        QTest::addColumn<QStringList>("edits"); // "row name url" on the Found list of one.log
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<bool>("removes");
        QTest::newRow("nothing edited")
            << QStringList() << QStringList{"URL 1", "URL 2", "URL 3", "URL 4"}
            << QStringList{"http://a/", "http://b/", "http://f/", "http://c/"} << false;
        QTest::newRow("a name given by hand")
            << QStringList{"1 Mine http://b/"} << QStringList{"URL 1", "URL 2", "URL 3", "URL 4"}
            << QStringList{"http://a/", "http://b/", "http://f/", "http://c/"} << false;
        QTest::newRow("an edit made a duplicate")
            << QStringList{"1 URL_2 http://a/"} << QStringList{"URL 1", "URL 2", "URL 3"}
            << QStringList{"http://a/", "http://f/", "http://c/"} << true;
        QTest::newRow("a duplicate above a renamed one")
            << QStringList{"1 URL_2 http://a/", "2 Mine http://f/"}
            << QStringList{"URL 1", "URL 2", "URL 3"}
            << QStringList{"http://a/", "http://f/", "http://c/"} << true;
    }

    void endOfReadChangesOnlyWhatItMust()
    {
        QFETCH(QStringList, edits);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, urls);
        QFETCH(bool, removes);
        QTemporaryDir dir;
        MakeFiles(dir);
        QFile more(dir.filePath("more.log"));
        QVERIFY(more.open(QIODevice::WriteOnly));
        more.write("http://b/\nhttp://f/\nhttp://a/\n");
        more.close();
        QWidget window;
        UrlLists lists;
        QVERIFY(lists.Named());
        JobRunner jobs(&window);
        ReadSession reads(lists, jobs, window, [] { return UrlRules{}; });
        QSignalSpy idle(&reads, &ReadSession::Idle);
        reads.Enqueue(
            {dir.filePath("one.log").toStdString(), dir.filePath("more.log").toStdString()});
        QVERIFY(QTest::qWaitFor([&] { return !idle.isEmpty(); }, 60000));
        QCOMPARE(Urls(lists), (QStringList{"http://a/", "http://b/", "http://f/"}));
        for (const QString& edit : edits) {
            QStringList parts = edit.split(' ');
            lists.EditItem(UrlLists::Which::Found, parts[0].toInt(),
                           parts[1].replace('_', ' ').toStdString(), parts[2].toStdString());
        }
        UrlListModel& found = lists.Found();
        WidestTextWidth(found, found.UrlColumn(), window.font());
        QAbstractItemModelTester tester(&found,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&found, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&found, &QAbstractItemModel::rowsRemoved);

        reads.Enqueue({dir.filePath("logs/1.log").toStdString()});
        QVERIFY(QTest::qWaitFor([&] { return idle.count() == 2; }, 60000));
        QCOMPARE(Captions(found), captions);
        QCOMPARE(Urls(lists), urls);
        QCOMPARE(lists.ItemCounter(), found.Count() + 1);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(removed.count(), removes ? 1 : 0);
        QCOMPARE(found.Memo(found.UrlColumn()).valid, !removes);
    }

    // A read whose rows wait for a window that does not take them (its thread busy) waits for
    // it; Cancel, or the runner going with the window, ends that wait.
    void stopEndsAWaitForTheList_data()
    {
        QTest::addColumn<bool>("runnerGoes");
        QTest::newRow("Cancel") << false;
        QTest::newRow("the runner goes") << true;
    }

    void stopEndsAWaitForTheList()
    {
        QFETCH(bool, runnerGoes);
        QTemporaryDir dir;
        MakeFiles(dir);
        QWidget window;
        UrlLists lists;
        auto jobs = std::make_unique<JobRunner>(&window);
        ReadSession reads(lists, *jobs, window, [] { return UrlRules{}; });
        QSignalSpy idle(&reads, &ReadSession::Idle);
        QSignalSpy cancelled(&reads, &ReadSession::Cancelled);
        const std::set<pid_t> before = test::ThreadIds();
        reads.Enqueue({dir.filePath("big.log").toStdString()});
        // The read fills what may wait and stops there (this thread takes no rows while it
        // turns no event loop): its threads all sleep, seen so a few times in a row.
        int asleep = 0;
        for (int probe = 0; probe < 6000 && asleep < 5; ++probe) {
            QThread::msleep(10);
            asleep = test::StartedThreadsSleep(before, "QThread") ? asleep + 1 : 0;
        }
        QCOMPARE(asleep, 5);
        QVERIFY(jobs->Running());
        if (runnerGoes) {
            jobs.reset(); // returns only once the read has
            QCOMPARE(idle.count(), 0);
            return;
        }
        jobs->Cancel();
        QVERIFY(QTest::qWaitFor([&] { return !idle.isEmpty(); }, 60000));
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(lists.Found().Count(), 0);
    }

    // Cancel All drops what waits and says nothing of the read it stops.
    void cancelAllSaysNothingMore()
    {
        QTemporaryDir dir;
        MakeFiles(dir);
        QWidget window;
        UrlLists lists;
        JobRunner jobs(&window);
        ReadSession reads(lists, jobs, window, [] { return UrlRules{}; });
        QSignalSpy failed(&reads, &ReadSession::Failed);
        QSignalSpy started(&reads, &ReadSession::Started);
        reads.Enqueue({dir.filePath("big.log").toStdString(),
                       dir.filePath("none.log").toStdString(),
                       dir.filePath("one.log").toStdString()});
        QVERIFY(jobs.Running());
        reads.CancelAll();
        QVERIFY(QTest::qWaitFor([&] { return !jobs.Running(); }, 60000));
        QTest::qWait(50);
        QVERIFY(!reads.Busy());
        QCOMPARE(lists.Found().Count(), 0);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(started.count(), 1);
        // A later read runs as any other.
        QSignalSpy idle(&reads, &ReadSession::Idle);
        reads.Enqueue({dir.filePath("one.log").toStdString()});
        QVERIFY(QTest::qWaitFor([&] { return !idle.isEmpty(); }, 60000));
        QCOMPARE(Urls(lists), (QStringList{"http://a/", "http://b/"}));
    }
};

QTEST_MAIN(TestReadSession)
#include "tst_readsession.moc"
