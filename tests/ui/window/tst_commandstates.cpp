// Which commands are on in each state of the window: a row per state, reached by steps a user
// takes, and the entries, buttons and fields that are on there (all others are off).

#include "support/MainFixture.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSemaphore>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace harvix;

namespace {

// Everything whose state is decided from the lists, the page, the selection and a job.
const QStringList kWatched = {
    "FileClear",    "FileOpen",  "FileOpenRecent", "FileSaveTo",  "FileSave",   "SaveBtn",
    "Button1",      "Button2",   "Edit1",          "Edit2",       "ItemSingle", "ItemAll",
    "ItemProperty", "PopSingle", "PopAll",         "PopProperty", "ItemUndo",   "OptCountOrigin",
    "opsShortCut",  "opsText",   "Create1",        "FileExit"};

// What is on in an idle window whatever the lists hold.
const QStringList kIdle = {"FileOpen", "FileSaveTo", "Button1",        "Button2",
                           "Edit1",    "Edit2",      "OptCountOrigin", "opsShortCut",
                           "opsText",  "Create1",    "FileExit"};

// Looks the name up at any depth below the window and aborts the whole run unless exactly one
// object has it, so a renamed or doubled command cannot pass as "off".
bool Enabled(MainWindow& form, const QString& name)
{
    const QList<QObject*> found = form.findChildren<QObject*>(name);
    if (found.size() != 1)
        qFatal("expected exactly one object named \"%s\"", qPrintable(name));
    // Must come before the widget case: a QMenu is a QWidget too, but whether the user can open it
    // is decided by its entry in the parent menu, the menuAction.
    if (auto* menu = qobject_cast<QMenu*>(found.front()))
        return menu->menuAction()->isEnabled();
    if (auto* action = qobject_cast<QAction*>(found.front()))
        return action->isEnabled();
    return qobject_cast<QWidget*>(found.front())->isEnabled();
}

// The list on the page in front, so that "select" and "deselect" act on the Found or the Save list
// depending on whether "savePage" came before them.
QAbstractItemView& CurrentView(MainWindow& form)
{
    const bool save = Child<QTabWidget>(form, "PageControl")->currentIndex() == 1;
    return *Child<QAbstractItemView>(form, save ? "SaveListView" : "ListView");
}

} // namespace

// Each data row is a script of step names and the commands expected on after it. The test plays
// the script on a fresh window, then compares all watched names with the row, so a command that is
// wrongly on is caught as well as one that is wrongly off. Jobs are made to wait on a semaphore,
// which keeps the window in its busy state for as long as a check needs.
class TestCommandStates : public QObject
{
    Q_OBJECT

private slots:
    void statesFollowTheWindow_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("on"); // beside those of kIdle, which are on unless "job"

        QTest::newRow("no items") << QStringList{} << QStringList{};
        QTest::newRow("no items, Item menu opened") << QStringList{"itemMenu"} << QStringList{};
        // ItemAll is still off although the list has items: the next row shows that it comes on
        // when the Item menu opens.
        QTest::newRow("items, no menu opened yet")
            << QStringList{"read"} << QStringList{"FileClear"};
        QTest::newRow("items, Item menu opened")
            << QStringList{"read", "itemMenu"} << QStringList{"FileClear", "ItemAll", "PopAll"};
        QTest::newRow("selection, popup opened")
            << QStringList{"read", "select", "popup"}
            << QStringList{"FileClear", "ItemSingle", "ItemAll",    "ItemProperty",
                           "PopSingle", "PopAll",     "PopProperty"};
        // No menu is opened again after "deselect", so the loss of the selection must itself turn
        // the single-item commands off.
        QTest::newRow("selection gone after the menu opened")
            << QStringList{"read", "select", "popup", "deselect"}
            << QStringList{"FileClear", "ItemAll", "PopAll"};
        // Turning to the empty Save page must take back what the popup turned on for the Found
        // page, again without a menu being opened.
        QTest::newRow("page changed after the menu opened")
            << QStringList{"read", "select", "popup", "savePage"} << QStringList{"FileClear"};
        QTest::newRow("Save page, Save list empty")
            << QStringList{"read", "savePage", "itemMenu"} << QStringList{"FileClear"};
        QTest::newRow("Save page, items, no target")
            << QStringList{"read", "addAll", "savePage", "itemMenu"}
            << QStringList{"FileClear", "ItemAll", "PopAll"};
        // With the row before it, this shows that saving needs both items in the Save list and a
        // target; either alone leaves FileSave and SaveBtn off.
        QTest::newRow("target, Save list empty")
            << QStringList{"read", "target"} << QStringList{"FileClear"};
        QTest::newRow("Save page, items and a target")
            << QStringList{"read", "addAll", "target", "savePage"}
            << QStringList{"FileClear", "FileSave", "SaveBtn"};
        // ItemAll is on without an "itemMenu" step because "addAll" has already used it on this
        // page; in the row above, the page change turned it off again.
        QTest::newRow("target gone") << QStringList{"read", "addAll", "target", "noTarget"}
                                     << QStringList{"FileClear", "ItemAll", "PopAll"};
        // Three items less one leave two, and the single-item commands are expected to stay on, so
        // a row must still be selected after the delete.
        QTest::newRow("after Delete")
            << QStringList{"read", "addAll", "savePage", "select", "itemMenu", "delete"}
            << QStringList{"FileClear", "ItemSingle", "ItemAll",     "ItemProperty",
                           "PopSingle", "PopAll",     "PopProperty", "ItemUndo"};
        // Even the kIdle commands go off here, all but Create1 and FileExit.
        QTest::newRow("job running") << QStringList{"read",   "addAll",   "target", "savePage",
                                                    "select", "itemMenu", "delete", "job"}
                                     << QStringList{"Create1", "FileExit"};
        // The same steps with the job ended: the selection, the target and the undo must have come
        // through the job, since nothing sets them again.
        QTest::newRow("job finished")
            << QStringList{"read",     "addAll", "target", "savePage", "select",
                           "itemMenu", "delete", "job",    "jobEnd"}
            << QStringList{"FileClear",    "FileSave",  "SaveBtn", "ItemSingle",  "ItemAll",
                           "ItemProperty", "PopSingle", "PopAll",  "PopProperty", "ItemUndo"};
    }

    void statesFollowTheWindow()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, on);
        MainFixture f;
        MainWindow& form = f.Open();
        // Shared with the job's function, which keeps the semaphore alive for as long as the job
        // may still wait on it.
        auto release = std::make_shared<QSemaphore>();
        // A failed check must not leave the job waiting: the window waits for it as it goes.
        const std::unique_ptr<QSemaphore, void (*)(QSemaphore*)> releaseAtEnd(
            release.get(), [](QSemaphore* s) { s->release(); });
        bool running = false;
        for (const QString& step : steps) {
            if (step == "read") {
                // Three items, so that the list is not empty after the "delete" step.
                QVERIFY(f.Read(form, f.Write("a.log", "http://a/\nhttp://b/\nhttp://c/\n")));
            } else if (step == "itemMenu") {
                OpenMenu(form, "MenuItem");
            } else if (step == "popup") {
                OpenMenu(form, "PopupMenu");
            } else if (step == "select") {
                QAbstractItemView& view = CurrentView(form);
                view.setCurrentIndex(view.model()->index(0, 0));
            } else if (step == "deselect") {
                // Leaves the current index where it is; only the selection goes, and the commands
                // must follow the selection.
                CurrentView(form).clearSelection();
            } else if (step == "savePage") {
                Child<QTabWidget>(form, "PageControl")->setCurrentIndex(1);
            } else if (step == "addAll") {
                // With the Found page in front this copies the whole list to the Save list, so the
                // rows use it before "savePage".
                Choose(form, "ItemAll");
            } else if (step == "target") {
                Child<QLineEdit>(form, "Edit2")->setText(f.dir.path());
            } else if (step == "noTarget") {
                Child<QLineEdit>(form, "Edit2")->clear();
            } else if (step == "delete") {
                Choose(form, "ItemSingle");
            } else if (step == "job") {
                JobRunner::Job job;
                // Blocks until a permit is released, so the job cannot end before the states have
                // been read.
                job.work = [release](JobRunner::Control&) { release->acquire(); };
                QVERIFY(Jobs(form).Start(std::move(job)));
                running = true;
            } else if (step == "jobEnd") {
                release->release();
                QVERIFY(WaitForJobs(form));
                running = false;
            } else {
                // Stops a row with a mistyped step, which would otherwise be checked in the wrong
                // state.
                QFAIL(qPrintable("no step " + step));
            }
        }
        QStringList expected = running ? QStringList{} : kIdle;
        // File > Open Recent is there (and so can be on) once a file was read.
        if (!running && steps.contains("read"))
            expected << "FileOpenRecent";
        expected += on;
        QStringList wrong;
        for (const QString& name : kWatched) {
            // Collects the differences instead of stopping at the first, so one failure names them
            // all: "off: FileSave, on: ItemUndo" means that FileSave should have been on and
            // ItemUndo off.
            if (Enabled(form, name) != expected.contains(name))
                wrong << (expected.contains(name) ? "off: " : "on: ") + name;
        }
        // The states are already collected, so the job can end now, before a failing comparison
        // leaves the function.
        if (running) {
            release->release();
            QVERIFY(WaitForJobs(form));
        }
        QCOMPARE(wrong.join(", "), QString());
    }

    // What no disabled command stops: keys and clicks in the lists, which stay live while a job
    // runs. They change nothing then and open no box.
    void keysInTheListsDuringAJobChangeNothing()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        QVERIFY(f.Read(form, f.Write("a.log", "http://a/\nhttp://b/\n")));
        Choose(form, "ItemAll");
        auto* pages = Child<QTabWidget>(form, "PageControl");
        auto* found = Child<UrlListView>(form, "ListView");
        auto* save = Child<UrlListView>(form, "SaveListView");
        // Both lists get a current row, so that the keys and clicks below have an item to act on.
        found->setCurrentIndex(found->model()->index(0, 0));
        save->setCurrentIndex(save->model()->index(0, 0));
        QObject boxes;
        int shown = 0;
        QTimer closer(&boxes);
        // A modal box would hold up the key or click that opened it. The timer still fires in the
        // box's own event loop, counts the box and hides it, and the test goes on.
        QObject::connect(&closer, &QTimer::timeout, &boxes, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++shown;
                modal->hide();
            }
        });
        closer.start(10);
        const auto doubleClick = [](UrlListView* view) {
            // Column 1 of the first row. visualRect is in viewport coordinates, so the clicks go
            // to the viewport and not to the view.
            const QPoint at = view->visualRect(view->model()->index(0, 1)).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        };
        auto release = std::make_shared<QSemaphore>();
        // Owns nothing: its deleter releases a permit instead of deleting. Being declared after
        // the fixture it runs first, so a check that fails midway frees the job before the window
        // waits for it. After a normal end the extra permit goes unused.
        const std::unique_ptr<QSemaphore, void (*)(QSemaphore*)> releaseAtEnd(
            release.get(), [](QSemaphore* s) { s->release(); });
        JobRunner::Job job;
        job.work = [release](JobRunner::Control&) { release->acquire(); };
        QVERIFY(Jobs(form).Start(std::move(job)));

        pages->setCurrentIndex(1);
        QTest::keyClick(save, Qt::Key_Delete);
        QTest::keyClick(save, Qt::Key_Z, Qt::ControlModifier);
        // Both items are still there after Delete and Ctrl+Z.
        QCOMPARE(form.Lists().Save().Count(), 2);
        doubleClick(save);
        pages->setCurrentIndex(0);
        QTest::keyClick(found, Qt::Key_Return);
        QCOMPARE(shown, 0);

        release->release();
        // The keys below count only when the job is over; sent earlier, they would be ignored and
        // the count would stay 0.
        QVERIFY(WaitForJobs(form));
        // Once it has ended, each opens the box.
        QTest::keyClick(found, Qt::Key_Return);
        doubleClick(found);
        // One box for Return and one for the double click, which also proves that the 0 above was
        // not due to a timer that misses boxes.
        QCOMPARE(shown, 2);
    }
};

QTEST_MAIN(TestCommandStates)
#include "tst_commandstates.moc"
