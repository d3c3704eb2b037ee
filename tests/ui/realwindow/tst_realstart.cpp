// The window's start on a real X display with a window manager (run by with_window_manager.sh),
// with its real message boxes: a saved target that cannot be written brings no box before the
// window, and an interrupted save that cannot be completed is reported once, over the window.

#include "core/output/TextAppender.h"
#include "support/MainFixture.h"
#include "ui/window/AppMain.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace harvix;

namespace {

// Every message box shown while alive: its text and whether the main window was up then. Each
// is closed at once.
class BoxWatch
{
public:
    // Takes the address of the caller's pointer and not the pointer itself, because the watch
    // starts before the window is built: every tick reads the current value, null until the test
    // sets it.
    explicit BoxWatch(const QWidget* const* window)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this, window] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                if (!box || !box->isVisible() || m_seen.contains(box))
                    continue;
                m_seen << box;
                texts << box->text();
                windowUp << (*window && (*window)->isVisible());
                // Ends the box's own event loop if it runs one, so code blocked in a modal box can
                // go on.
                box->done(QMessageBox::Ok);
            }
        });
        // Ticks need a running event loop; a modal box's nested loop serves too, which is how a
        // box raised inside the window's constructor would be caught.
        m_timer.start();
    }

    QStringList texts;
    QList<bool> windowUp;

private:
    QTimer m_timer;
    // Addresses kept for comparison only and never dereferenced, so a box may be destroyed after
    // it was recorded.
    QList<QMessageBox*> m_seen;
};

} // namespace

class TestRealStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ConfigureApplication();
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    }

    void noBoxForATargetWithoutInterruptedSave_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("read-only") << false;
        QTest::newRow("FIFO") << true;
    }

    void noBoxForATargetWithoutInterruptedSave()
    {
        QFETCH(bool, fifo);
        MainFixture f;
        const QString target = f.Path("list.txt");
        if (fifo) {
            // Nothing reads this FIFO, so a plain blocking open for writing would hang the start.
            QCOMPARE(::mkfifo(qPrintable(target), 0600), 0);
        } else {
            f.Write("list.txt", "kept\n");
            QCOMPARE(::chmod(qPrintable(target), 0444), 0);
        }
        f.Write("HX.ini", QString("[Output]\nFile=%1\n").arg(target).toUtf8());
        const QWidget* shown = nullptr;
        BoxWatch boxes(&shown);
        MainWindow form(f.IniPath(), {}, nullptr);
        form.show();
        // Set only after show() returns: a box raised during construction or show() is recorded
        // with windowUp false.
        shown = &form;
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // About 20 ticks of the 20 ms timer, so that a box arriving late is still recorded.
        QTest::qWait(400);
        QCOMPARE(boxes.texts, QStringList());
    }

    void failedRepairIsReportedOnceOverTheWindow()
    {
        MainFixture f;
        const QString target = f.Write("list.txt", "kept\n");
        // The save runs in a child so that the kill and the step hook stay out of the test's own
        // process.
        const pid_t pid = ::fork();
        if (pid == 0) {
            SetTextAppendStepHook([](const char* step) {
                // SIGKILL cannot be caught, so no cleanup runs and the files stay as they were at
                // this step.
                if (std::strcmp(step, "journal") == 0)
                    ::raise(SIGKILL);
            });
            (void)AppendUrlsToTextFile(target.toStdString(),
                                       std::vector<std::string_view>{"http://interrupted/"});
            ::_exit(0);
        }
        QCOMPARE(::waitpid(pid, nullptr, 0), pid);
        // Only after the child has ended, since its save needed a writable target.
        QCOMPARE(::chmod(qPrintable(target), 0444), 0);
        f.Write("HX.ini", QString("[Output]\nFile=%1\n").arg(target).toUtf8());
        const QWidget* shown = nullptr;
        BoxWatch boxes(&shown);
        MainWindow form(f.IniPath(), {}, nullptr);
        form.show();
        shown = &form;
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 5000));
        // The first box has come; this leaves time for a second, which would make the list below
        // differ.
        QTest::qWait(400);
        QCOMPARE(boxes.texts,
                 QStringList{"Cannot open file \"" + target + "\". Permission denied"});
        QCOMPARE(boxes.windowUp, QList<bool>{true});
    }
};

QTEST_MAIN(TestRealStart)
#include "tst_realstart.moc"
