// The window as a native Wayland client (run by on_wayland.sh under a headless weston): it is
// mapped and exposed, reads and shows a log, every box it has is shown and closed, and the
// platform plugin has nothing to say about where the window or a box should go.

#include "core/settings/IniSettings.h"
#include "support/AnswerBox.h"
#include "support/MainFixture.h"
#include "support/PipeHelpers.h"
#include "ui/output/FolderBox.h"
#include "ui/propertybox/PropertyBox.h"
#include "ui/window/AboutBox.h"
#include "ui/window/AppMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QWindow>
#include <QtTest>
#include <csignal>
#include <functional>
#include <sys/stat.h>

using namespace harvix;
using harvix::test::SlowPipeWriter;

namespace {

// What the platform plugin said (its categories start with "qt.qpa").
QStringList g_platformWarnings;
QtMessageHandler g_previousHandler = nullptr;

void KeepPlatformWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg && context.category &&
        QByteArray(context.category).startsWith("qt.qpa"))
        g_platformWarnings << QStringLiteral("%1: %2").arg(context.category, text);
    g_previousHandler(type, context, text);
}

// Shows a box through `open` (a modal loop), checks that it comes up on the screen as a window
// of its own over `owner`, and lets `close` end it. True when it was seen.
template <typename Box>
bool ShownAndClosed(QWidget& owner, const std::function<void()>& open,
                    const std::function<void(Box&)>& close)
{
    QObject context;
    bool seen = false;
    QTimer::singleShot(0, &context, [&] {
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The compositor places it over the window it belongs to.
        seen = QTest::qWaitForWindowExposed(box) && box->windowHandle() &&
               box->windowHandle()->transientParent() == owner.windowHandle();
        close(*box);
    });
    QTimer::singleShot(10000, &context, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->hide();
    });
    open();
    return seen;
}

QPushButton* Button(QWidget& box, const char* name)
{
    return box.findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

class TestWayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        std::signal(SIGPIPE, SIG_IGN);
        g_previousHandler = qInstallMessageHandler(KeepPlatformWarnings);
        ConfigureApplication();
        QCOMPARE(QGuiApplication::platformName(), QString("wayland"));
    }

    // Started with a log, the window is mapped, shows what it read, opens and closes each of
    // its boxes and ends on File > Exit with its settings written.
    void everyBoxOpensAndCloses()
    {
        MainFixture f;
        MainWindow& form = f.Open({f.Write("access.log", "http://alpha.example/a\n"
                                                         "http://beta.example/b\n")});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.windowHandle()->isExposed());
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://alpha.example/a", "http://beta.example/b"}));
        auto* view = Child<UrlListView>(form, "ListView");
        QCOMPARE(view->model()->rowCount(), 2);

        QVERIFY(ShownAndClosed<AboutBox>(
            form, [&] { Choose(form, "HelpAbout"); },
            [](AboutBox& box) { Button(box, "OkBtn")->click(); }));

        view->SelectRow(0);
        QVERIFY(ShownAndClosed<PropertyBox>(
            form, [&] { Choose(form, "ItemProperty"); },
            [](PropertyBox& box) { Button(box, "CancelBtn")->click(); }));
        QVERIFY(ShownAndClosed<PropertyBox>(
            form, [&] { Choose(form, "Create1"); },
            [](PropertyBox& box) { Button(box, "CancelBtn")->click(); }));

        Child<QTabWidget>(form, "PageControl")->setCurrentIndex(1);
        QVERIFY(ShownAndClosed<FolderBox>(
            form, [&] { Choose(form, "FileSaveTo"); },
            [](FolderBox& box) { Button(box, "CancelBtn")->click(); }));
        Child<QTabWidget>(form, "PageControl")->setCurrentIndex(0);

        // The reading box, over a read that goes on until it is cancelled.
        const QString pipe = f.Path("slow.log");
        QCOMPARE(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
        SlowPipeWriter writer(pipe.toStdString(), 20);
        f.log.openAnswers << pipe;
        Child<QAction>(form, "FileOpen")->trigger();
        QProgressDialog* reading = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (reading = form.findChild<QProgressDialog*>()) && reading->isVisible(); },
            10000));
        QVERIFY(QTest::qWaitForWindowExposed(reading));
        QCOMPARE(reading->windowHandle()->transientParent(), form.windowHandle());
        reading->findChild<QPushButton*>()->click();
        QVERIFY(WaitForJobs(form, 10000));
        QVERIFY(!form.findChild<QProgressDialog*>());
        writer.Stop();

        // The filter is part of the window: it comes and goes inside it.
        Choose(form, "ItemFilter");
        auto* field = Child<QLineEdit>(form, "FilterEdit");
        QTRY_VERIFY(field->isVisible());
        QTest::keyClicks(field, "beta");
        QTRY_COMPARE(view->model()->rowCount(), 1);
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!field->isVisible());
        QCOMPARE(view->model()->rowCount(), 2);

        QVERIFY(f.log.errors.isEmpty());
        Choose(form, "FileExit");
        QVERIFY(!form.isVisible());
        QCOMPARE(IniSettings(f.IniPath()).ReadInteger("Form", "Width", 0) > 0, true);
    }

    // Wayland does not tell a client where its window is: a run there keeps the place saved
    // by a run on X11, and stores a new size.
    void savedPlaceOutlivesAWaylandRun()
    {
        MainFixture f;
        {
            IniSettings ini(f.IniPath());
            for (const auto& [key, value] :
                 {std::pair{"Left", 300}, {"Top", 200}, {"Width", 600}, {"Height", 400}})
                QVERIFY(static_cast<bool>(ini.WriteInteger("Form", key, value)));
        }
        MainWindow& form = f.Open();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        qDebug() << "frame" << form.frameGeometry() << "geometry" << form.geometry();
        form.resize(form.size() + QSize(100, 50));
        QTRY_COMPARE(form.frameGeometry().width() > 650, true);
        Choose(form, "FileExit");
        const IniSettings ini(f.IniPath());
        QCOMPARE(ini.ReadInteger("Form", "Left", 0), 300);
        QCOMPARE(ini.ReadInteger("Form", "Top", 0), 200);
        QCOMPARE(ini.ReadInteger("Form", "Width", 0), form.frameGeometry().width());
    }

    // Nothing from the platform plugin: in particular no word that a window or box asked for
    // a place of its own, which Wayland does not give a client.
    void cleanupTestCase()
    {
        qInstallMessageHandler(g_previousHandler);
        QVERIFY2(g_platformWarnings.isEmpty(), qPrintable(g_platformWarnings.join('\n')));
    }
};

QTEST_MAIN(TestWayland)
#include "tst_wayland.moc"
