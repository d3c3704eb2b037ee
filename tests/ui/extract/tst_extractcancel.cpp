// Reading and saving run in the background: the window's event loop keeps turning, and
// cancelling an extraction from its progress box leaves the Found list exactly as it was.
// The cancelled input is a named pipe whose writer never stops, so the extraction runs until
// the test clicks Cancel, on any machine, however fast.

#include "support/MainFixture.h"
#include "support/PipeHelpers.h"
#include "support/RunQueueWait.h"
#include "ui/jobs/JobRunner.h"
#include "ui/lists/ColumnFit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace harvix;

namespace {

// Writes address lines into a pipe until the reader goes away or Stop is called.
class EndlessWriter : public test::PipeWriter
{
public:
    explicit EndlessWriter(std::string path) : PipeWriter(std::move(path), Block, 0) {}

private:
    static std::string Block(int)
    {
        static const std::string block = [] {
            std::string lines;
            for (int i = 0; i < 2000; ++i)
                lines += "GET / \"http://pipe.example/" + std::to_string(i) + "\" ok\n";
            return lines;
        }();
        return block;
    }
};

// The longest gap between the ticks of a 10 ms timer on the window's thread while the job that
// runs goes on: how long the window stopped answering. What the thread waited for a processor
// while other programs held them is left out of each gap: on a loaded machine that is the
// scheduler's share, not the window's, while a thread that works or waits on a lock still
// stalls.
qint64 LongestStall(JobRunner& jobs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    std::int64_t lastWaitNs = test::OwnRunQueueWaitNs();
    qint64 longest = 0;
    const auto gap = [&] {
        const qint64 now = clock.elapsed();
        const std::int64_t waitNs = test::OwnRunQueueWaitNs();
        longest = std::max(longest, now - last - (waitNs - lastWaitNs) / 1000000);
        last = now;
        lastWaitNs = waitNs;
    };
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, gap);
    ticker.start();
    // In an event loop, which sleeps until the next event (QTest::qWait sleeps in turns of
    // its own).
    QSignalSpy finished(&jobs, &JobRunner::Finished);
    if (jobs.Running() && !finished.wait(120000))
        qWarning("the job still runs after two minutes");
    gap();
    return longest;
}

} // namespace

class TestExtractCancel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        std::signal(SIGPIPE, SIG_IGN); // the writer learns of the cancel from EPIPE
    }

    void cancelLeavesTheFoundListAsItWas()
    {
        MainFixture f;
        MainWindow& form =
            f.Open({f.Write("first.log", "http://kept.example/a\nhttp://kept.example/b\n")});
        form.show();
        const QStringList captions = MainFixture::Captions(form.Lists().Found());
        const QStringList urls = MainFixture::SubItems(form.Lists().Found());
        QCOMPARE(urls.size(), 2);

        const QString fifo = f.Path("endless.log");
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        EndlessWriter writer(fifo.toStdString());

        // Clicks Cancel once the progress box shows; the extraction hands the event loop a
        // turn now and then, so this timer runs while it reads.
        bool clicked = false;
        QTimer clicker;
        connect(&clicker, &QTimer::timeout, &form, [&] {
            auto* box = form.findChild<QProgressDialog*>();
            if (clicked || box == nullptr || !box->isVisible())
                return;
            auto* cancel = box->findChild<QPushButton*>();
            QVERIFY(cancel != nullptr);
            QCOMPARE(cancel->text(), QString("Cancel"));
            clicked = true;
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        clicker.start(20);

        QVERIFY(!f.Read(form, fifo));
        clicker.stop();
        writer.Stop();

        QVERIFY(clicked);
        QCOMPARE(MainFixture::Captions(form.Lists().Found()), captions);
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), urls);
        QCOMPARE(form.Lists().ItemCounter(), 3);
        QVERIFY(f.log.errors.isEmpty());
        QVERIFY(form.findChild<QProgressDialog*>() == nullptr); // the box is gone
    }

    // A large read and a large save leave the window's thread free: its timers keep ticking.
    // (The benchmark holds the real goal; this catches work done on the window's thread.)
    void windowStaysLiveDuringALargeReadAndSave()
    {
        // Under the sanitizers every allocation and comparison costs several times as much, so
        // the window's own share of a read (taking rows in) takes longer there; the build
        // without them keeps the tight bound.
#if defined(__SANITIZE_ADDRESS__)
        const qint64 mostStall = 800;
#else
        const qint64 mostStall = 200;
#endif
        MainFixture f;
        QByteArray log;
        for (int i = 0; i < 100000; ++i)
            log += "GET /x \"http://live.example/" + QByteArray::number(i) + "/page\" 200\n";
        const QString path = f.Write("large.log", log);
        MainWindow& form = f.Open();
        form.show();

        f.log.openAnswers << path;
        Child<QAction>(form, "FileOpen")->trigger();
        QVERIFY(Jobs(form).Running());
        const qint64 readStall = LongestStall(Jobs(form));
        QCOMPARE(form.Lists().Found().Count(), 100000);
        QVERIFY2(readStall < mostStall, qPrintable(QString("stalled %1 ms").arg(readStall)));

        // 3,000 shortcut files.
        for (int i = 0; i < 3000; ++i)
            form.Lists().AddToSave(i);
        QVERIFY(QDir(f.dir.path()).mkdir("out"));
        Child<QLineEdit>(form, "Edit2")->setText(f.Path("out"));
        Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
        Child<QAction>(form, "FileSave")->trigger();
        QVERIFY(Jobs(form).Running());
        const qint64 saveStall = LongestStall(Jobs(form));
        QCOMPARE(QDir(f.Path("out")).entryList(QDir::Files).size(), 3000);
        QVERIFY2(saveStall < mostStall, qPrintable(QString("stalled %1 ms").arg(saveStall)));
    }

    // The work, and any thread it starts, gives way to the window's thread when both want a
    // core: a lower priority (a higher nice value) than the window's.
    void workGivesWayToTheWindow()
    {
        QWidget window;
        JobRunner jobs(&window);
        const int windowNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
        std::atomic<int> workNice{-100};
        std::atomic<int> startedNice{-100};
        bool finished = false;
        JobRunner::Job job;
        job.work = [&](JobRunner::Control&) {
            workNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
            std::thread([&] {
                startedNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
            }).join();
        };
        job.done = [&](bool) { finished = true; };
        QVERIFY(jobs.Start(std::move(job)));
        QTRY_VERIFY(finished);
        QVERIFY2(workNice > windowNice || workNice == 19,
                 qPrintable(QString("work %1, window %2").arg(workNice).arg(windowNice)));
        QCOMPARE(startedNice.load(), workNice.load());
        QCOMPARE(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())), windowNice);

        // A window started under nice: its work still comes after it, never before.
        const int raised = std::min(windowNice + 7, 19);
        QVERIFY(::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), raised) == 0);
        finished = false;
        JobRunner::Job later;
        later.work = [&](JobRunner::Control&) {
            workNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
        };
        later.done = [&](bool) { finished = true; };
        QVERIFY(jobs.Start(std::move(later)));
        QTRY_VERIFY(finished);
        QVERIFY2(workNice > raised || workNice == 19,
                 qPrintable(QString("work %1, window %2").arg(workNice).arg(raised)));
    }

    // A read shows its rows as they come, numbered on after those listed; when it ends the
    // list is what it would have been, counts included; a cancel takes the new rows away.
    void rowsComeBeforeTheReadEnds_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("read to the end") << false;
        QTest::newRow("cancelled") << true;
    }

    void rowsComeBeforeTheReadEnds()
    {
        QFETCH(bool, cancel);
        MainFixture f;
        MainWindow& form = f.Open({f.Write("first.log", "http://kept/a\nhttp://slow.example/1\n")});
        form.show();
        Choose(form, "OptCountOrigin");
        const QString fifo = f.Path("slow.log");
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        test::SlowPipeWriter writer(fifo.toStdString(), 2);
        f.log.openAnswers << fifo;
        Child<QAction>(form, "FileOpen")->trigger();
        QVERIFY(Jobs(form).Running());
        QTRY_VERIFY_WITH_TIMEOUT(form.Lists().Found().Count() >= 10, 10000);
        QVERIFY(Jobs(form).Running());
        const QStringList shown = MainFixture::Captions(form.Lists().Found()).mid(0, 4);
        QCOMPARE(shown, (QStringList{"URL 1", "URL 2", "URL 3", "URL 4"}));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()).mid(0, 4),
                 (QStringList{"http://kept/a", "http://slow.example/1", "http://slow.example/0",
                              "http://slow.example/2"}));
        if (cancel) {
            Jobs(form).Cancel();
            QVERIFY(WaitForJobs(form));
            writer.Stop();
            QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                     (QStringList{"http://kept/a", "http://slow.example/1"}));
            QCOMPARE(form.Lists().ItemCounter(), 3);
            QCOMPARE(form.Lists().Found().Item(1).count, 1u);
            return;
        }
        writer.Stop(); // the end of the stream
        QVERIFY(WaitForJobs(form));
        const UrlListModel& found = form.Lists().Found();
        QVERIFY(found.Count() > 10);
        QCOMPARE(form.Lists().ItemCounter(), found.Count() + 1);
        for (int i = 0; i < found.Count(); ++i)
            QCOMPARE(QString::fromStdString(found.Item(i).caption), QString("URL %1").arg(i + 1));
        // Seen again in the pipe: counted on, first place kept.
        QCOMPARE(found.Item(1).count, 2u);
        QCOMPARE(found.FirstSeenText(found.Item(1)), QString("first.log, line 2"));
        QCOMPARE(found.Item(2).count, 1u);
        QCOMPARE(found.FirstSeenText(found.Item(2)), QString("slow.log, line 1"));
        UrlListView* view = Child<UrlListView>(form, "ListView");
        QCOMPARE(view->columnWidth(1), FitToContentWidth(*view, found, 1));
    }
};

QTEST_MAIN(TestExtractCancel)
#include "tst_extractcancel.moc"
