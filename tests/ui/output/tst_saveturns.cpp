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

int g_ready = -1;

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
        QCOMPARE(::pipe(ready), 0);
        const pid_t other = ::fork();
        if (other == 0) {
            g_ready = ready[1];
            // Holds its turn for a while once its journal is made.
            SetTextAppendStepHook([](const char* step) {
                if (std::strcmp(step, "journal") == 0) {
                    (void)!::write(g_ready, "x", 1);
                    ::usleep(700 * 1000);
                }
            });
            const bool ok = AppendUrlsToTextFile(target.toStdString(),
                                                 std::vector<std::string_view>{"http://other/"})
                                .has_value();
            ::_exit(ok ? 0 : 1);
        }
        char x = 0;
        QCOMPARE(::read(ready[0], &x, 1), ssize_t(1));
        ::close(ready[0]);
        ::close(ready[1]);

        Child<QPushButton>(form, "SaveBtn")->click();
        bool boxWhileWaiting = false;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto* box = form.findChild<QProgressDialog*>();
                boxWhileWaiting =
                    box && box->isVisible() && ::waitpid(other, nullptr, WNOHANG) == 0;
                return boxWhileWaiting || !Jobs(form).Running();
            },
            5000));
        QVERIFY(boxWhileWaiting);
        QVERIFY(WaitForJobs(form));
        int status = 0;
        QCOMPARE(::waitpid(other, &status, 0), other);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QCOMPARE(f.log.errors, QStringList());
        QCOMPARE(Bytes(target),
                 QByteArray("old\r\n\r\nhttp://other/\r\n\r\nhttp://window.example/\r\n"));
    }
};

QTEST_MAIN(TestSaveTurns)
#include "tst_saveturns.moc"
