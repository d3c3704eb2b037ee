// A save from the window to a file that another save is writing waits for its turn, with its
// progress box up meanwhile, and then adds its lines after the other save's.

#include "core/output/TextAppender.h"
#include "support/MainFixture.h"

#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

using namespace harvix;

namespace {

// The hook set in the child captures nothing, so it finds its two pipe ends here. Only the child
// fills them in; in the test process they stay at -1.
int g_ready = -1;
int g_go = -1;

// A file that cannot be opened gives a marker instead of an empty array, so it cannot pass for an
// empty file in a comparison.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestSaveTurns : public QObject
{
    Q_OBJECT

private slots:
    void waitsForAnotherSaveWithItsBoxUp()
    {
        MainFixture f;
        const QString target = f.Write("keep.txt", "old\r\n");
        MainWindow& form = f.Open({f.Write("in.log", "http://window.example/\n")});
        Choose(form, "ItemAll");
        Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
        Child<QAction>(form, "opsText")->trigger();
        Child<QLineEdit>(form, "Edit2")->setText(target);

        int ready[2];
        int go[2];
        QCOMPARE(::pipe(ready), 0);
        QCOMPARE(::pipe(go), 0);
        const pid_t other = ::fork();
        // The child has copies of the fixture and the window, so it leaves by _exit, which runs no
        // destructors: the test folder stays for the parent.
        if (other == 0) {
            g_ready = ready[1];
            g_go = go[0];
            // Holds its turn, once its journal is made, until the test lets it go on.
            SetTextAppendStepHook([](const char* step) {
                if (std::strcmp(step, "journal") == 0) {
                    char c = 0;
                    (void)!::write(g_ready, "x", 1);
                    (void)!::read(g_go, &c, 1);
                }
            });
            const bool ok = AppendUrlsToTextFile(target.toStdString(),
                                                 std::vector<std::string_view>{"http://other/"})
                                .has_value();
            ::_exit(ok ? 0 : 1);
        }
        char x = 0;
        const bool holding = ::read(ready[0], &x, 1) == 1;
        // QVERIFY returns from the test when it fails, so the child is killed before that.
        if (!holding)
            ::kill(other, SIGKILL);
        QVERIFY(holding);

        // Clicked only after the child's byte has come, so the other save already has its turn.
        Child<QPushButton>(form, "SaveBtn")->click();
        const bool boxWhileWaiting = QTest::qWaitFor(
            [&] {
                const auto* box = form.findChild<QProgressDialog*>();
                return box && box->isVisible();
            },
            20000);
        // This and the box are looked at before the byte that releases the child, but checked
        // after it: a failed check then does not leave the child blocked in its read.
        const bool stillWaiting = Jobs(form).Running();
        QCOMPARE(::write(go[1], "x", 1), ssize_t(1));
        for (const int fd : {ready[0], ready[1], go[0], go[1]})
            ::close(fd);
        QVERIFY(boxWhileWaiting);
        QVERIFY(stillWaiting);
        QVERIFY(WaitForJobs(form));
        int status = 0;
        QCOMPARE(::waitpid(other, &status, 0), other);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QCOMPARE(f.log.errors, QStringList());
        // A blank line parts each save from what stood before it, and the order of the two
        // addresses shows who went first.
        QCOMPARE(Bytes(target),
                 QByteArray("old\r\n\r\nhttp://other/\r\n\r\nhttp://window.example/\r\n"));
    }
};

QTEST_MAIN(TestSaveTurns)
#include "tst_saveturns.moc"
