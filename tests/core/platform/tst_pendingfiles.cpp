/*
 * Forks a child that sends itself a termination signal in the middle of a protected step, and
 * judges from the parent how it ended. The child reports the end of the step through a pipe; the
 * parent reads that report, then the exit status, then looks for the pending file. A child process
 * is needed because the signal is meant to end the program.
 */
#include "core/platform/PendingFiles.h"

#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace harvix;

class TestPendingFiles : public QObject
{
    Q_OBJECT

private slots:
    // A signal that comes while a step must not stop halfway ends the program only after the
    // step, whichever thread the kernel hands it to, and still removes the pending file.
    void signalWaitsForTheStep_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("toAnotherThread");
        for (const auto& [name, number] :
             {std::pair{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}}) {
            QTest::addRow("%s to the thread doing the step", name) << number << false;
            QTest::addRow("%s to another thread", name) << number << true;
        }
    }

    void signalWaitsForTheStep()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, toAnotherThread);
        QTemporaryDir dir;
        const std::string pendingPath = dir.path().toStdString() + "/half-written";
        QVERIFY(::close(::open(pendingPath.c_str(), O_WRONLY | O_CREAT, 0644)) == 0);
        int fds[2];
        QVERIFY(::pipe(fds) == 0);

        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            RemovePendingFilesOnSignals();
            PendingFile pending(pendingPath);
            std::atomic<bool> stepStarted{false};
            // Made before the step, so it does not inherit the step's blocked signals.
            std::thread other([&] {
                while (!stepStarted.load())
                    std::this_thread::yield();
                if (toAnotherThread)
                    ::raise(signalNumber);
            });
            {
                const DeferTerminationSignals notNow;
                // Set after the guard exists, so the other thread cannot raise the signal before
                // the step is protected.
                stepStarted = true;
                if (!toAnotherThread)
                    ::raise(signalNumber);
                // Joining before the write means that the signal has already been raised when
                // "finished" is sent, in both variants.
                other.join();
                (void)!::write(fds[1], "finished", 8);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        char buffer[16] = {};
        // The parent has closed its own write end, so this returns 0 instead of hanging if the
        // child dies before it writes.
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        ::close(fds[0]);
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);

        QCOMPARE(QByteArray(buffer, int(std::max<ssize_t>(n, 0))), QByteArray("finished"));
        // Had the signal been lost, the child's _exit(0) would give a normal exit and this check
        // would fail.
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), signalNumber);
        QVERIFY(::access(pendingPath.c_str(), F_OK) != 0);
    }
};

QTEST_GUILESS_MAIN(TestPendingFiles)
#include "tst_pendingfiles.moc"
