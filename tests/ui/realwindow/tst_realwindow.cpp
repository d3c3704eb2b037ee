// The window on a real X display with a window manager (run by with_window_manager.sh): what
// the offscreen platform cannot show. Frames, titles as the window manager reads them, clicks
// and keys that come through the window system, and popups.

#include "core/settings/IniSettings.h"
#include "support/MainFixture.h"
#include "support/PipeHelpers.h"
#include "support/RunQueueWait.h"
#include "ui/output/FolderBox.h"
#include "ui/propertybox/PropertyBox.h"
#include "ui/window/AboutBox.h"
#include "ui/window/AppMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>

using namespace harvix;
using harvix::test::PassingWriter;
using harvix::test::PipeWatchdog;
using harvix::test::RunQueueWatch;
using harvix::test::SlowPipeWriter;

namespace {

// Runs an X tool and gives its output; fails the test when it cannot run.
QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return QString("<%1 failed: %2>").arg(program, QString(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The title the window manager reads off a window: its _NET_WM_NAME.
QString WindowManagerTitle(const QWidget& window)
{
    const QString line = RunTool("xprop", {"-id", QString::number(window.winId()), "_NET_WM_NAME"});
    const qsizetype quote = line.indexOf('"');
    return quote < 0 ? line : line.mid(quote + 1).chopped(1);
}

// Clicks with the real pointer at `at` inside `widget`.
void ClickThroughX(QWidget* widget, QPoint at, int button)
{
    const QPoint global = widget->mapToGlobal(at);
    // Not waited for: a popup that opens on the press holds the pointer until the event loop
    // has seen it.
    QProcess::startDetached("xdotool",
                            {"mousemove", QString::number(global.x()), QString::number(global.y()),
                             "click", QString::number(button)});
}

// Waits until the window manager has framed `window` and it is the active one. The waits are
// long because a loaded machine's window manager can take seconds; they end as soon as it has.
bool Framed(QWidget& window)
{
    if (!QTest::qWaitForWindowExposed(&window, 20000))
        return false;
    return QTest::qWaitFor([&] { return window.frameGeometry().size() != window.size(); }, 20000);
}

// Reads through File > Open a pipe fed one address line every `intervalMs`: the read runs until
// the writer stops. Null when the pipe cannot be made.
std::unique_ptr<SlowPipeWriter> ReadSlowPipe(MainFixture& f, MainWindow& form, int intervalMs)
{
    const QString pipe = f.Path("slow.log");
    if (::mkfifo(pipe.toLocal8Bit().constData(), 0600) != 0)
        return nullptr;
    auto writer = std::make_unique<SlowPipeWriter>(pipe.toStdString(), intervalMs);
    f.log.openAnswers << pipe;
    Child<QAction>(form, "FileOpen")->trigger();
    return writer;
}

// The reading box once it shows; null when it does not within 5 s.
QProgressDialog* ShownBox(MainWindow& form)
{
    QProgressDialog* box = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] { return (box = form.findChild<QProgressDialog*>()) && box->isVisible(); }, 5000);
    return shown ? box : nullptr;
}

// While `open` shows a modal box, runs `act` on it once it is up (with the event loop going
// on, so that keys sent through X arrive), and closes whatever is left after `limitMs` (a
// safety net for a box that does not go: `act` waits for what it needs).
template <typename Box>
bool WhileShown(const std::function<void()>& open, const std::function<void(Box&)>& act,
                int limitMs = 60000)
{
    QObject context;
    bool seen = false;
    QTimer::singleShot(0, &context, [&] {
        if (auto* box = qobject_cast<Box*>(QApplication::activeModalWidget())) {
            seen = true;
            act(*box);
        }
    });
    QTimer::singleShot(limitMs, &context, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->hide();
    });
    open();
    return seen;
}

// Says when the first mouse button or key press reaches `box` or a widget in it.
class PressClock : public QObject
{
    Q_OBJECT

public:
    explicit PressClock(QWidget& box) : m_box(box) { qApp->installEventFilter(this); }

signals:
    void Pressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key is offered to the shortcuts first, and one that takes it is all that sees it.
        const bool press = event->type() == QEvent::MouseButtonPress ||
                           event->type() == QEvent::ShortcutOverride ||
                           event->type() == QEvent::KeyPress;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (press && !m_seen && widget && (widget == &m_box || m_box.isAncestorOf(widget))) {
            m_seen = true;
            emit Pressed();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_box;
    bool m_seen = false;
};

} // namespace

class TestRealWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        std::signal(SIGPIPE, SIG_IGN); // slow writers learn of a cancel from EPIPE
        ConfigureApplication();
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    }

    // Started and closed five times, the window keeps its frame where and how big it was.
    void frameStaysThroughRestarts()
    {
        MainFixture f;
        for (int round = 1; round <= 5; ++round) {
            MainWindow& form = f.Open();
            form.show();
            QVERIFY(Framed(form));
            QTRY_COMPARE(form.frameGeometry(), QRect(50, 50, 600, 400));
            QVERIFY(form.close());
            const IniSettings ini(f.IniPath());
            QCOMPARE(QRect(ini.ReadInteger("Form", "Left", 0), ini.ReadInteger("Form", "Top", 0),
                           ini.ReadInteger("Form", "Width", 0),
                           ini.ReadInteger("Form", "Height", 0)),
                     QRect(50, 50, 600, 400));
        }
    }

    // A window saved larger than the screen opens wholly on it, and its saved size survives
    // the run; also run at QT_SCALE_FACTOR=1.5, where the screen is smaller in the window's
    // pixels.
    void savedFrameLargerThanTheScreen()
    {
        MainFixture f;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const int width = std::max(1100, screen.width() + 100);
        f.Write("HX.ini",
                QString("[Form]\nWidth=%1\nHeight=560\nLeft=50\nTop=50\n").arg(width).toLatin1());
        {
            MainWindow& form = f.Open();
            form.show();
            QVERIFY(Framed(form));
            QTRY_VERIFY2(screen.contains(form.frameGeometry()),
                         qPrintable(QString("frame %1,%2 %3x%4 in %5x%6")
                                        .arg(form.frameGeometry().x())
                                        .arg(form.frameGeometry().y())
                                        .arg(form.frameGeometry().width())
                                        .arg(form.frameGeometry().height())
                                        .arg(screen.width())
                                        .arg(screen.height())));
            // As X has it, in the screen's own pixels.
            const QString info = RunTool("xwininfo", {"-id", QString::number(form.winId())});
            const auto number = [&](const QString& label) {
                const QRegularExpression line(QRegularExpression::escape(label) + ":\\s+(-?\\d+)");
                return line.match(info).captured(1).toInt();
            };
            const qreal ratio = form.devicePixelRatioF();
            const QSize physical = (QSizeF(screen.size()) * ratio).toSize();
            // The frame around it, as the window manager drew it: left, right, top, bottom.
            const QString extents =
                RunTool("xprop", {"-id", QString::number(form.winId()), "_NET_FRAME_EXTENTS"});
            const QStringList sides = extents.section('=', 1).split(',', Qt::SkipEmptyParts);
            QCOMPARE(sides.size(), 4);
            const int x = number("Absolute upper-left X");
            const int y = number("Absolute upper-left Y");
            const QString where = info + "\n" + extents;
            QVERIFY2(x - sides[0].toInt() >= 0 && y - sides[2].toInt() >= 0, qPrintable(where));
            QVERIFY2(x + number("Width") + sides[1].toInt() <= physical.width() &&
                         y + number("Height") + sides[3].toInt() <= physical.height(),
                     qPrintable(where));
            QVERIFY(form.close());
        }
        const IniSettings ini(f.IniPath());
        QCOMPARE(ini.ReadInteger("Form", "Width", 0), width);
        QCOMPARE(ini.ReadInteger("Form", "Height", 0), 560);
    }

    // Each box's title is its own text, with nothing appended.
    void titlesAreExact_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("title");
        QTest::newRow("About") << "About"
                               << "About";
        QTest::newRow("folder box") << "FolderBox"
                                    << "Select a Folder";
        QTest::newRow("property box") << "PropertyBox"
                                      << "PropertyBox";
        QTest::newRow("Create") << "Create"
                                << "Create a URL ShortCut!";
        QTest::newRow("open dialog") << "OpenDialog"
                                     << "Open Target File";
    }

    void titlesAreExact()
    {
        QFETCH(QString, box);
        QFETCH(QString, title);
        MainFixture f;
        MainWindow form(f.IniPath(), {f.Write("a.log", "http://a/\n").toStdString()}, nullptr);
        QVERIFY(WaitForJobs(form));
        form.show();
        QVERIFY(Framed(form));
        Child<UrlListView>(form, "ListView")->SelectRow(0);
        const std::function<void()> open = [&] {
            if (box == "About")
                Choose(form, "HelpAbout");
            else if (box == "FolderBox")
                Choose(form, "FileSaveTo");
            else if (box == "PropertyBox")
                Choose(form, "ItemProperty");
            else if (box == "Create")
                Choose(form, "Create1");
            else
                Choose(form, "FileOpen");
        };
        QString shown;
        QVERIFY(WhileShown<QDialog>(open, [&](QDialog& dialog) {
            if (QTest::qWaitForWindowExposed(&dialog, 20000))
                shown = WindowManagerTitle(dialog);
            dialog.reject();
        }));
        QCOMPARE(shown, title);
    }

    // A click on a long URL (either button), or Delete, selects without scrolling sideways.
    void selectingKeepsTheNamesInSight_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("left click") << "left";
        QTest::newRow("right click") << "right";
        QTest::newRow("Delete key") << "Delete";
    }

    void selectingKeepsTheNamesInSight()
    {
        QFETCH(QString, how);
        MainFixture f;
        QByteArray log;
        for (char c = 'a'; c <= 'e'; ++c)
            log += "http://a.long.example/" + QByteArray(300, c) + "\n";
        MainWindow& form = f.Open({f.Write("a.log", log)});
        form.show();
        QVERIFY(Framed(form));
        UrlListView* view = Child<UrlListView>(form, "ListView");
        if (how == "Delete") {
            Choose(form, "ItemAll");
            Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
            view = Child<UrlListView>(form, "SaveListView");
            view->SelectRow(1);
        }
        QVERIFY(view->horizontalScrollBar()->maximum() > 0);
        view->horizontalScrollBar()->setValue(0);
        const QRect cell = view->visualRect(view->model()->index(2, 1));
        const QPoint at(view->viewport()->width() - 10, cell.center().y());
        if (how == "Delete") {
            ClickThroughX(view->viewport(), at, 1);
            QTRY_COMPARE(view->currentIndex().row(), 2);
            QTest::qWait(QApplication::doubleClickInterval() + 300);
            view->horizontalScrollBar()->setValue(0); // whatever the click did
            RunTool("xdotool", {"key", "Delete"});
            QTRY_COMPARE(view->model()->rowCount(), 4);
        } else {
            ClickThroughX(view->viewport(), at, how == "left" ? 1 : 3);
            QTRY_COMPARE(view->currentIndex().row(), 2);
            if (how == "right") {
                QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
                QApplication::activePopupWidget()->close();
            }
        }
        // A click's scrolling comes late, once no double click can follow.
        QTest::qWait(QApplication::doubleClickInterval() + 300);
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
    }

    // Enter on the list, then Enter in the box, both through X: the box gives the address
    // back byte for byte, however long, and whatever bytes the field cannot show.
    void propertyBoxRoundTripKeepsTheAddress_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("100 KB") << "http://long.example/" + QByteArray(100 * 1024, 'x');
        QTest::newRow("Latin-1") << QByteArray("http://caf\xE9.example/men\xFC");
    }

    void propertyBoxRoundTripKeepsTheAddress()
    {
        QFETCH(QByteArray, address);
        MainFixture f;
        f.Write("HX.ini", "[Extract]\nFullUrls=1\nCountAndOrigin=1\n");
        MainWindow& form =
            f.Open({f.Write("a.log", "http://first/\n" + address + "\n" + address + "\n")});
        form.show();
        QVERIFY(Framed(form));
        auto* view = Child<UrlListView>(form, "ListView");
        QTRY_VERIFY(form.isActiveWindow());
        view->setFocus();
        view->SelectRow(1);
        const ListItem before = form.Lists().Found().Item(1);
        QCOMPARE(QByteArray::fromStdString(before.subItem), address);
        // The box runs its own loop: it is answered from a timer, once the window manager
        // has made it the active window.
        bool shown = false;
        QTimer answer;
        answer.setInterval(50);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<PropertyBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isActiveWindow())
                return;
            shown = true;
            answer.stop();
            QProcess::startDetached("xdotool", {"key", "Return"});
        });
        answer.start();
        RunTool("xdotool", {"key", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(shown, 10000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        const ListItem after = form.Lists().Found().Item(1);
        QCOMPARE(QByteArray::fromStdString(after.subItem), address);
        QCOMPARE(QByteArray::fromStdString(after.caption), QByteArray("URL 2"));
        QCOMPARE(int(after.count), 2);
        QCOMPARE(int(after.line), int(before.line));
        QVERIFY(f.log.errors.isEmpty());
    }

    // The title bar's close button works while a read shows its progress box: the read stops
    // and the window closes as File > Exit would.
    void closeButtonDuringARead()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        form.show();
        QVERIFY(Framed(form));
        const std::string pipe = f.Path("pipe").toStdString();
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
        QTimer poll;
        poll.setInterval(50);
        bool clicked = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = form.findChild<QProgressDialog*>();
            if (!box || !box->isVisible() || !QTest::qWaitForWindowExposed(box))
                return;
            poll.stop();
            // openbox's close button sits at the right end of the title bar.
            const QRect frame = form.frameGeometry();
            const int titleHeight = form.geometry().top() - frame.top();
            QProcess::startDetached("xdotool",
                                    {"mousemove", QString::number(frame.right() - 10),
                                     QString::number(frame.top() + titleHeight / 2), "click", "1"});
            clicked = true;
        });
        poll.start();
        bool read = true;
        {
            const PipeWatchdog watchdog([pipe] { PassingWriter(pipe); });
            read = f.Read(form, QString::fromStdString(pipe));
        }
        QVERIFY(clicked);
        QVERIFY(!read);
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(IniSettings(f.IniPath()).ReadInteger("Form", "Width", 0), 600);
    }

    // The reading box's Cancel, by a real click, by Escape or by Space on the button, stops a
    // slow read within half a second and leaves the Found list as it was. The half second runs
    // from the moment the press reaches the window to the read's end, less what the window's
    // thread and the read's own threads waited for a processor that other programs held: on a
    // loaded machine they queue behind others, which says nothing of the cancel.
    void cancelStopsASlowRead_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("click") << "click";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("Space") << "space";
    }

    void cancelStopsASlowRead()
    {
        QFETCH(QString, how);
        MainFixture f;
        MainWindow& form = f.Open({f.Write("first.log", "http://kept/a\nhttp://kept/b\n")});
        form.show();
        QVERIFY(Framed(form));
        const QStringList before = MainFixture::SubItems(form.Lists().Found());
        const auto writer = ReadSlowPipe(f, form, 5);
        QVERIFY(writer);
        QVERIFY(Jobs(form).Running());
        QProgressDialog* box = ShownBox(form);
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box, 20000));
        auto* cancel = box->findChild<QPushButton*>();
        QVERIFY(cancel);

        PressClock pressed(*box);
        std::optional<RunQueueWatch> waits;
        QElapsedTimer clock;
        qint64 stoppedAfter = -1;
        connect(&pressed, &PressClock::Pressed, this, [&] {
            clock.start();
            waits.emplace();
        });
        QSignalSpy finished(&Jobs(form), &JobRunner::Finished);
        connect(&Jobs(form), &JobRunner::Finished, this, [&] {
            if (!waits)
                return;
            stoppedAfter = clock.elapsed();
            waits->Stop();
        });
        if (how == "click") {
            // Placed relative to the box itself, wherever the window manager put it.
            const QPoint at = cancel->mapTo(box, cancel->rect().center()) * box->devicePixelRatio();
            RunTool("xdotool", {"mousemove", "--window", QString::number(box->winId()),
                                QString::number(at.x()), QString::number(at.y()), "click", "1"});
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(box->isActiveWindow(), 20000);
            if (how == "space")
                QTRY_VERIFY_WITH_TIMEOUT(cancel->hasFocus(), 20000);
            RunTool("xdotool", {"key", how});
        }
        // Ignored, the cancel would leave the read running as long as the pipe is fed.
        QVERIFY(!finished.isEmpty() || finished.wait(30000));
        QVERIFY(!Jobs(form).Running());
        QVERIFY2(waits, "the press did not reach the reading box");
        const double waitedMs = waits->WaitedMs();
        QVERIFY2(double(stoppedAfter) - waitedMs < 500,
                 qPrintable(QString("stopped after %1 ms, %2 ms of it waiting for a processor")
                                .arg(stoppedAfter)
                                .arg(waitedMs, 0, 'f', 1)));
        writer->Stop();
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), before);
        QCOMPARE(form.Lists().ItemCounter(), 3);
        QVERIFY(f.log.errors.isEmpty());
        QVERIFY(!form.findChild<QProgressDialog*>());
        QVERIFY(Child<QAction>(form, "FileOpen")->isEnabled()); // the window's commands are back
    }

    // The reading box keeps its size: the window manager offers no maximise or resize for it,
    // and its Cancel stays in reach.
    void readingBoxCannotBeMaximised()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        form.show();
        QVERIFY(Framed(form));
        const auto writer = ReadSlowPipe(f, form, 20);
        QVERIFY(writer);
        QProgressDialog* box = ShownBox(form);
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box)); // the actions below wait for its frame
        // The window manager may set the actions a moment after it framed the box.
        QString actions;
        const auto fixed = [&] {
            actions =
                RunTool("xprop", {"-id", QString::number(box->winId()), "_NET_WM_ALLOWED_ACTIONS"});
            return actions.contains("_NET_WM_ACTION_CLOSE") && !actions.contains("MAXIMIZE") &&
                   !actions.contains("_NET_WM_ACTION_RESIZE");
        };
        QVERIFY2(QTest::qWaitFor(fixed, 10000), qPrintable(actions));
        const QSize size = box->size();
        box->showMaximized(); // as a window manager's maximise would ask
        QTest::qWait(300);
        QCOMPARE(box->size(), size);
        Jobs(form).Cancel();
        QTRY_VERIFY(!Jobs(form).Running());
        writer->Stop();
    }

    // During a read the window can be resized by the window manager and paints its new size.
    void resizedDuringARead()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        form.show();
        QVERIFY(Framed(form));
        const auto writer = ReadSlowPipe(f, form, 20);
        QVERIFY(writer);
        QVERIFY(Jobs(form).Running());

        const QSize wanted = form.size() + QSize(180, 120);
        RunTool("xdotool", {"windowsize", QString::number(form.winId()),
                            QString::number(wanted.width()), QString::number(wanted.height())});
        QTRY_COMPARE_WITH_TIMEOUT(form.size(), wanted, 20000);
        // The list's new bottom right corner shows the list's own background, the status bar
        // its own: painted at the new size, not left black. Grabbed until it shows, as a loaded
        // machine may paint late (20 s stand for never).
        UrlListView* view = Child<UrlListView>(form, "ListView");
        const QPoint corner =
            view->viewport()->mapTo(&form, view->viewport()->rect().bottomRight() - QPoint(4, 4));
        const QPoint bar = form.statusBar()->mapTo(
            &form, QPoint(form.statusBar()->width() / 2, form.statusBar()->height() / 2));
        QImage shot;
        QTest::qWaitFor(
            [&] {
                shot = QGuiApplication::primaryScreen()->grabWindow(form.winId()).toImage();
                return shot.size() / shot.devicePixelRatio() == wanted &&
                       shot.pixelColor(corner * shot.devicePixelRatio()) ==
                           view->palette().color(QPalette::Base) &&
                       shot.pixelColor(bar * shot.devicePixelRatio()) != QColor(Qt::black);
            },
            20000);
        QVERIFY(Jobs(form).Running());
        QCOMPARE(shot.size() / shot.devicePixelRatio(), wanted);
        QCOMPARE(shot.pixelColor(corner * shot.devicePixelRatio()),
                 view->palette().color(QPalette::Base));
        QVERIFY(shot.pixelColor(bar * shot.devicePixelRatio()) != QColor(Qt::black));

        Jobs(form).Cancel();
        QTRY_VERIFY(!Jobs(form).Running());
        writer->Stop();
    }

    // Ctrl+S through the keyboard saves whenever the Save button is on, also after the File
    // menu was opened (and closed) while it was off.
    void ctrlSFollowsTheSaveButton()
    {
        MainFixture f;
        MainWindow& form = f.Open({f.Write("a.log", "http://a/\nhttp://b/\n")});
        Choose(form, "ItemAll");
        form.show();
        QVERIFY(Framed(form));
        QTRY_VERIFY(form.isActiveWindow());
        QVERIFY(QDir(f.dir.path()).mkdir("out"));
        QVERIFY(!Child<QPushButton>(form, "SaveBtn")->isEnabled());
        RunTool("xdotool", {"key", "alt+f"});
        QTRY_VERIFY(Child<QMenu>(form, "MenuFile")->isVisible());
        RunTool("xdotool", {"key", "Escape"});
        QTRY_VERIFY(!Child<QMenu>(form, "MenuFile")->isVisible());
        QTest::qWait(100);
        Child<QLineEdit>(form, "Edit2")->setText(f.Path("out"));
        QVERIFY(Child<QPushButton>(form, "SaveBtn")->isEnabled());
        RunTool("xdotool", {"key", "Escape"}); // the menu bar lets go of the keyboard
        QTRY_VERIFY(form.isActiveWindow());
        RunTool("xdotool", {"key", "ctrl+s"});
        QTRY_COMPARE(f.log.informations.size(), 1);
        QVERIFY(WaitForJobs(form));
        QCOMPARE(QDir(f.Path("out")).entryList(QDir::Files).size(), 2);
    }

    // Typed into the open dialog, a name replaces what the field held, and no completion list
    // outlives the dialog.
    void fileDialogTakesTheTypedName()
    {
        MainFixture f;
        f.Write("a.log", "http://a/\n");
        f.Write("ab.log", "http://ab/\n");
        MainWindow form(f.IniPath(), {}, nullptr);
        form.show();
        QVERIFY(Framed(form));
        for (const QString& name : {QString("a.log"), QString("ab.log")}) {
            QVERIFY(WhileShown<QFileDialog>(
                [&] { Choose(form, "FileOpen"); },
                [&](QFileDialog& dialog) {
                    dialog.setDirectory(f.dir.path());
                    QVERIFY(QTest::qWaitForWindowExposed(&dialog, 20000));
                    auto* field = dialog.findChild<QLineEdit*>("fileNameEdit");
                    QVERIFY(field);
                    QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), 20000);
                    QProcess::startDetached("xdotool", {"type", "--delay", "40", name});
                    // Return once the whole name is in: a loaded machine's X tools may take
                    // their time, and one started later may even come first.
                    QTRY_COMPARE_WITH_TIMEOUT(field->text(), name, 20000);
                    QProcess::startDetached("xdotool", {"key", "Return"});
                }));
            QCOMPARE(Child<QLineEdit>(form, "Edit1")->text(), f.Path(name));
            QTest::qWait(200);
            for (QWidget* top : QApplication::topLevelWidgets()) {
                QVERIFY2(!top->isVisible() || top == &form,
                         qPrintable(top->metaObject()->className()));
            }
        }
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://ab/"}));
    }
};

QTEST_MAIN(TestRealWindow)
#include "tst_realwindow.moc"
