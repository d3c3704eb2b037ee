// Following files as tail -F does, noticed through inotify and by looks every 0.25 s.

#include "core/platform/FileFollower.h"

#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

using harvix::FileFollower;

// The first test runs the follower on a second thread and stops it through a pipe; the second runs
// it on the test's own thread and ends it through keepGoing.
class TestFileFollower : public QObject
{
    Q_OBJECT

private slots:
    void followsGrowthRotationTruncationAndNewFiles_data()
    {
        QTest::addColumn<FileFollower::Notice>("notice");
        QTest::newRow("inotify") << FileFollower::Notice::Inotify;
        QTest::newRow("looks every 0.25 s") << FileFollower::Notice::Looks;
    }

    // Each file's transcript: its bytes in order, "|" where its text started over.
    void followsGrowthRotationTruncationAndNewFiles()
    {
        QFETCH(FileFollower::Notice, notice);
        QTemporaryDir dir;
        const std::string a = dir.filePath("a.log").toStdString();
        const std::string later = dir.filePath("later.log").toStdString();
        const auto put = [](const std::string& path, const char* text, const char* mode) {
            std::FILE* file = std::fopen(path.c_str(), mode);
            std::fputs(text, file);
            std::fclose(file);
        };
        put(a, "one\n", "w");

        // Guards transcripts and problems, since the event callbacks run on the follower's thread
        // while the test thread waits for their results.
        std::mutex mutex;
        std::condition_variable changed;
        // Indexed like the names given to the follower: 0 is a.log, 1 is later.log.
        std::string transcripts[2];
        std::vector<std::string> problems;
        FileFollower::Events events;
        events.text = [&](std::size_t index, std::string_view bytes) {
            std::lock_guard lock(mutex);
            transcripts[index] += bytes;
            changed.notify_all();
        };
        events.restarted = [&](std::size_t index) {
            std::lock_guard lock(mutex);
            transcripts[index] += '|';
            changed.notify_all();
        };
        events.problem = [&](const harvix::Error& error) {
            std::lock_guard lock(mutex);
            problems.push_back(error.Message());
        };
        int stop[2];
        QVERIFY(::pipe(stop) == 0);
        // later.log does not exist yet, which accounts for the single problem expected at the end.
        FileFollower follower({a, later}, notice);
        std::thread running([&] { follower.Run(events, stop[0]); });

        // A minute only so that a fault fails instead of hanging.
        const auto reaches = [&](std::size_t index, const std::string& text) {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, std::chrono::minutes(1),
                                    [&] { return transcripts[index] == text; });
        };
        // A failed step is kept in ok instead of being checked at once: a QVERIFY that returned
        // here would destroy a joinable std::thread, which calls std::terminate. After the first
        // failure && skips the remaining waits, so at most one minute is lost.
        bool ok = reaches(0, "one\n");
        put(a, "two\n", "a");
        ok = ok && reaches(0, "one\ntwo\n");
        ::rename(a.c_str(), (a + ".1").c_str());
        // Filled under another name and then renamed, so the new a.log appears with its text
        // complete and the transcript gains one "|" before "three\n".
        put(a + ".new", "three\n", "w");
        ::rename((a + ".new").c_str(), a.c_str());
        ok = ok && reaches(0, "one\ntwo\n|three\n");
        // Mode "w" cuts the same file from the 6 bytes of "three\n" to 0 and then writes 2, fewer
        // than were already read, which counts as a restart.
        put(a, "4\n", "w");
        ok = ok && reaches(0, "one\ntwo\n|three\n|4\n");
        put(later, "appeared\n", "w");
        ok = ok && reaches(1, "appeared\n");
        // Written just before the stop: still read.
        put(later, "last\n", "a");
        QCOMPARE(::write(stop[1], "x", 1), 1);
        running.join();
        ::close(stop[0]);
        ::close(stop[1]);
        QVERIFY(ok);
        // The thread has been joined, so the transcripts can be read without the lock.
        QCOMPARE(QByteArray::fromStdString(transcripts[0]), QByteArray("one\ntwo\n|three\n|4\n"));
        QCOMPARE(QByteArray::fromStdString(transcripts[1]), QByteArray("appeared\nlast\n"));
        QCOMPARE(problems.size(), std::size_t{1});
        QVERIFY(problems.front().find("later.log") != std::string::npos);
    }

    // A name that cannot be read (here a folder) is reported once, not at every look.
    void unreadableNameIsReportedOnce()
    {
        QTemporaryDir dir;
        std::vector<std::string> problems;
        int rounds = 0;
        FileFollower::Events events;
        events.text = [](std::size_t, std::string_view) {};
        events.restarted = [](std::size_t) {};
        events.problem = [&](const harvix::Error& error) { problems.push_back(error.Message()); };
        // Ends Run by returning false: the fifth call raises rounds to 5. No stop descriptor is
        // passed in this test, so the loop depends on it.
        events.keepGoing = [&] { return ++rounds < 5; };
        FileFollower follower({dir.path().toStdString()}, FileFollower::Notice::Looks);
        follower.Run(events, -1);
        QCOMPARE(rounds, 5);
        QCOMPARE(problems.size(), std::size_t{1});
        QVERIFY2(problems.front().find("Is a directory") != std::string::npos,
                 problems.front().c_str());
    }
};

QTEST_GUILESS_MAIN(TestFileFollower)
#include "tst_filefollower.moc"
