// Save To: the folder box in the shortcut style and the open dialog in the text style, driven
// through the real widgets.

#include "core/settings/IniSettings.h"
#include "support/AnswerBox.h"
#include "support/FindChild.h"
#include "support/MainFixture.h"
#include "ui/output/FolderBox.h"
#include "ui/window/Paths.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <algorithm>
#include <functional>

using namespace harvix;
using harvix::test::AnswerBox;

namespace {

// cleanPath() drops a trailing slash and redundant separators, so "deep/er/folder/" and
// "deep/er/folder" compare as the same path.
QString Clean(const QString& path)
{
    return QDir::cleanPath(path);
}

} // namespace

class TestFolderBox : public QObject
{
    Q_OBJECT

private slots:
    // The atTarget column says which of two starting points applies: the target itself, or the
    // program folder when the target is empty, missing or not a folder. The row with a trailing
    // slash has to end at the same path as the row without one.
    void opensAtTargetOrProgramFolder_data()
    {
        QTest::addColumn<QString>("target"); // relative to the test folder; "" leaves Edit2 empty
        QTest::addColumn<bool>("atTarget");
        QTest::newRow("existing folder") << "deep/er/folder" << true;
        QTest::newRow("existing folder with slash") << "deep/er/folder/" << true;
        QTest::newRow("empty target") << "" << false;
        QTest::newRow("missing folder") << "gone" << false;
        QTest::newRow("a file") << "file.txt" << false;
    }

    void opensAtTargetOrProgramFolder()
    {
        QFETCH(QString, target);
        QFETCH(bool, atTarget);
        MainFixture f;
        QVERIFY(QDir(f.dir.path()).mkpath("deep/er/folder"));
        f.Write("file.txt", "x");

        // An empty row reaches the box as an empty string, not as a path built by f.Path(), so it
        // covers a target with no text at all.
        FolderBox box(nullptr, f.IniPath(), target.isEmpty() ? QString() : f.Path(target),
                      f.dialogs);
        const QString expected = atTarget ? Clean(f.Path(target)) : Clean(ProgramFolder());
        QCOMPARE(box.SelectedPath(), expected);
        // The branches down to it are open.
        const QModelIndex current = Child<QTreeView>(box, "FolderView")->currentIndex();
        QVERIFY(current.isValid());
        // The walk starts at the parent and climbs until the index becomes invalid above the root.
        // The target folder itself is left out, as it may stay collapsed while it is selected.
        for (QModelIndex parent = current.parent(); parent.isValid(); parent = parent.parent())
            QVERIFY(Child<QTreeView>(box, "FolderView")->isExpanded(parent));
    }

    // The target folder is selected and in view when the box appears, and stays so while the
    // tree fills in around it, its siblings above it and the folders above them.
    void targetIsInViewOnceTheTreeHasLoaded()
    {
        MainFixture f;
        for (int i = 0; i < 300; ++i)
            QVERIFY(QDir(f.dir.path()).mkpath(QString("many/d%1").arg(i, 3, 10, QChar('0'))));
        const QString target = Clean(f.Path("many/d250"));
        FolderBox box(nullptr, f.IniPath(), target, f.dialogs);
        auto* model = box.findChild<QFileSystemModel*>();
        QVERIFY(model);
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0 &&
                                     std::any_of(loaded.begin(), loaded.end(),
                                                 [&](const QList<QVariant>& signal) {
                                                     return signal.at(0).toString() ==
                                                            Clean(f.Path("many"));
                                                 }),
                                 10000);
        // Sorting and laying out the loaded rows happen a moment later (on a loaded machine a
        // longer one: the row is then waited for).
        QTest::qWait(500);
        auto* view = Child<QTreeView>(box, "FolderView");
        QCOMPARE(box.SelectedPath(), target);
        QRect row;
        const auto inView = [&] {
            row = view->visualRect(view->currentIndex());
            return row.top() >= 0 && row.bottom() < view->viewport()->height();
        };
        QVERIFY2(QTest::qWaitFor(inView, 20000), qPrintable(QString("row at %1,%2, view %3 high")
                                                                .arg(row.x())
                                                                .arg(row.y())
                                                                .arg(view->viewport()->height())));
    }

    // A refused path returns false and must leave the earlier selection alone, which is why
    // SelectedPath() is compared again after the three refusals. They cover an existing file, a
    // path that does not exist and an empty string.
    void selectPathIgnoresWhatIsNoFolder()
    {
        MainFixture f;
        const QString file = f.Write("file.txt", "x");
        FolderBox box(nullptr, f.IniPath(), f.dir.path(), f.dialogs);
        QCOMPARE(box.SelectedPath(), Clean(f.dir.path()));
        QVERIFY(!box.SelectPath(file));
        QVERIFY(!box.SelectPath(f.Path("missing")));
        QVERIFY(!box.SelectPath(QString()));
        QCOMPARE(box.SelectedPath(), Clean(f.dir.path()));
        QVERIFY(box.SelectPath("/"));
        QCOMPARE(box.SelectedPath(), QString("/"));
        // clearSelection() leaves the view's current index where it was. An empty result therefore
        // shows that SelectedPath() goes by the selection and not by the current index.
        Child<QTreeView>(box, "FolderView")->clearSelection();
        QCOMPARE(box.SelectedPath(), QString());
    }

    // Without a window: OK reports the folder before the box closes, Cancel reports nothing;
    // either way the size is stored.
    void reportsTheFolderOnlyOnOk_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void reportsTheFolderOnlyOnOk()
    {
        QFETCH(bool, ok);
        MainFixture f;
        QVERIFY(QDir(f.dir.path()).mkpath("chosen"));
        FolderBox box(nullptr, f.IniPath(), f.dir.path(), f.dialogs);
        bool visibleWhenChosen = false;
        QStringList chosen;
        // Visibility has to be recorded inside the handler, because by the time click() returns
        // the box is already hidden. On Cancel the handler does not run and the flag stays false,
        // so one comparison with `ok` serves both rows.
        connect(&box, &FolderBox::FolderChosen, [&](const QString& path) {
            chosen << path;
            visibleWhenChosen = box.isVisible();
        });
        box.show();
        // The size is changed after show() and before the click, since the size at closing is the
        // one to be stored.
        box.resize(333, 222);
        QVERIFY(box.SelectPath(f.Path("chosen")));
        // click() runs the connected slots before it returns, so the checks that follow need no
        // event loop.
        Child<QPushButton>(box, ok ? "OkBtn" : "CancelBtn")->click();
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(chosen, ok ? QStringList{f.Path("chosen")} : QStringList());
        QCOMPARE(visibleWhenChosen, ok);
        // The settings are opened only after the box has closed, so they are read from what it
        // stored. The fallback of 0 makes a missing key fail the comparison.
        const IniSettings ini(f.IniPath());
        QCOMPARE(ini.ReadInteger("FolderBox", "Width", 0), 333);
        QCOMPARE(ini.ReadInteger("FolderBox", "Height", 0), 222);
        QVERIFY(f.log.errors.isEmpty());
    }

    // Width and height are treated separately. For 5000 x 401 the width is cut to 600 and the
    // height to 400. With only a width of 700 saved, the width becomes 600 while the height falls
    // back to half the main window, 400 / 2 = 200. That last row also spells the section and the
    // key in lower case, so the lookup must ignore case.
    void sizeFollowsSettingsWithinTheMainWindow_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QSize>("expected");
        // The main window is 600 x 400 by default.
        QTest::newRow("no settings: half the main window") << QByteArray() << QSize(300, 200);
        QTest::newRow("saved size")
            << QByteArray("[FolderBox]\nWidth=420\nHeight=250\n") << QSize(420, 250);
        QTest::newRow("larger than the main window")
            << QByteArray("[FolderBox]\nWidth=5000\nHeight=401\n") << QSize(600, 400);
        QTest::newRow("nothing stored as size")
            << QByteArray("[FolderBox]\nWidth=0\nHeight=-7\n") << FolderBox::kMinimumSize;
        QTest::newRow("only the width saved")
            << QByteArray("[folderbox]\nwidth=700\n") << QSize(600, 200);
    }

    void sizeFollowsSettingsWithinTheMainWindow()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QSize, expected);
        MainFixture f;
        // The row without settings writes no file at all, so it covers a missing settings file and
        // not an empty one. In the other rows the file must exist before the window and the box
        // read it.
        if (!ini.isEmpty())
            f.Write("HX.ini", ini);
        MainWindow& form = f.Open();
        form.show();
        // The expected sizes in the rows rest on this frame size, so it is checked first;
        // otherwise a changed default would show up as a puzzling box size.
        QCOMPARE(form.frameGeometry().size(), QSize(600, 400));

        QSize size;
        QRect frame;
        const bool seen = AnswerBox<FolderBox>([&] { Choose(form, "FileSaveTo"); },
                                               [&](FolderBox& box) {
                                                   // Both measurements are copied out while the box is
                                                   // open, before Cancel closes it, and are compared
                                                   // after AnswerBox returns.
                                                   size = box.size();
                                                   frame = box.frameGeometry();
                                                   Child<QPushButton>(box, "CancelBtn")->click();
                                               });
        QVERIFY(seen);
        QCOMPARE(size, expected);
        const QRect main = form.frameGeometry();
        // Centred over the main window, frames included.
        QCOMPARE(frame.topLeft(), QPoint((main.width() - frame.width()) / 2 + main.left(),
                                         (main.height() - frame.height()) / 2 + main.top()));
    }

    // Escape and the close button reach the dialog through its key and close handling, not through
    // a button's click, so they need rows of their own.
    void closingStoresTheSize_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close button") << "close";
    }

    void closingStoresTheSize()
    {
        QFETCH(QString, way);
        MainFixture f;
        QVERIFY(QDir(f.dir.path()).mkpath("before"));
        QVERIFY(QDir(f.dir.path()).mkpath("chosen"));
        MainWindow& form = f.Open();
        form.show();
        Child<QLineEdit>(form, "Edit2")->setText(f.Path("before"));

        // This starts as true because a failed QVERIFY inside the callback returns from the
        // callback only. If that happens before the box is closed, the flag stays true and the
        // check after it fails as well.
        bool stillOpen = true;
        QVERIFY(AnswerBox<FolderBox>([&] { Choose(form, "FileSaveTo"); },
                                     [&](FolderBox& box) {
                                         box.resize(333, 222);
                                         QVERIFY(box.SelectPath(f.Path("chosen")));
                                         if (way == "ok")
                                             Child<QPushButton>(box, "OkBtn")->click();
                                         else if (way == "cancel")
                                             Child<QPushButton>(box, "CancelBtn")->click();
                                         else if (way == "escape")
                                             QTest::keyClick(&box, Qt::Key_Escape);
                                         else
                                             box.close();
                                         // Visibility is read inside the callback, right after the
                                         // closing action, while the reference to the box is
                                         // certainly valid.
                                         stillOpen = box.isVisible();
                                     }));
        QVERIFY(!stillOpen);
        QVERIFY(f.log.errors.isEmpty());
        const IniSettings ini(f.IniPath());
        QCOMPARE(ini.ReadInteger("FolderBox", "Width", 0), 333);
        QCOMPARE(ini.ReadInteger("FolderBox", "Height", 0), 222);
        // Only OK moves the chosen folder into Edit2. The other three ways store the size but keep
        // the earlier target, although "chosen" was selected in the box.
        QCOMPARE(Child<QLineEdit>(form, "Edit2")->text(),
                 way == "ok" ? f.Path("chosen") : f.Path("before"));

        // Opened again, it comes back with that size.
        QSize size;
        QVERIFY(AnswerBox<FolderBox>([&] { Choose(form, "FileSaveTo"); },
                                     [&](FolderBox& box) {
                                         // Both stored values are below the main window's 600 x
                                         // 400, so no limit changes them and the box must come
                                         // back with exactly 333 x 222.
                                         size = box.size();
                                         Child<QPushButton>(box, "CancelBtn")->click();
                                     }));
        QCOMPARE(size, QSize(333, 222));
    }

    // Covers the order of events when the size cannot be stored: the error is shown, then a
    // question, and only Yes lets the box close. The fixture has no answer queued for the first
    // box, so its question counts as No and the box has to stay open.
    void unwritableSizeKeepsTheBoxOpen()
    {
        MainFixture f;
        // A folder where the settings file should be: it can be read as missing, not written.
        QVERIFY(QDir(f.dir.path()).mkdir("HX.ini"));
        FolderBox box(nullptr, f.IniPath(), f.dir.path(), f.dialogs);
        QSignalSpy chosen(&box, &FolderBox::FolderChosen);
        box.show();
        Child<QPushButton>(box, "CancelBtn")->click();
        QVERIFY(box.isVisible());
        QCOMPARE(f.log.errors.size(), 1);
        // The error has to name the settings file, with its path in double quotes.
        QVERIFY(f.log.errors.at(0).contains(QString("\"%1\"").arg(f.Path("HX.ini"))));
        QCOMPARE(f.log.questions, QStringList{"Close without saving the settings?"}); // No
        QCOMPARE(chosen.count(), 0);

        // Once the cause is gone the box closes.
        QVERIFY(QDir(f.dir.path()).rmdir("HX.ini"));
        // The new size tells this successful write apart from the failed one. The error count
        // checked below remains 1, so the retry adds no message.
        box.resize(310, 260);
        Child<QPushButton>(box, "CancelBtn")->click();
        QVERIFY(!box.isVisible());
        QCOMPARE(f.log.errors.size(), 1);
        QCOMPARE(IniSettings(f.IniPath()).ReadInteger("FolderBox", "Width", 0), 310);

        // While it cannot be written, Yes closes the box all the same.
        QVERIFY(QDir(f.dir.path()).mkdir("blocked"));
        // A second box gets a settings path of its own that is a folder, because HX.ini has been
        // written as a proper file by now.
        FolderBox trapped(nullptr, f.Path("blocked").toStdString(), f.dir.path(), f.dialogs);
        trapped.show();
        // The answer is queued before the click, since the question is asked while the click is
        // being handled.
        f.log.yesAnswers << true;
        Child<QPushButton>(trapped, "CancelBtn")->click();
        QVERIFY(!trapped.isVisible());
        // The second error shows that answering Yes does not suppress the report; it only allows
        // the box to close.
        QCOMPARE(f.log.errors.size(), 2);
    }

    // The rows are client sizes. Besides the design size they include one with little height and
    // one close to the smallest useful size, where the tree has to give up room before the buttons
    // do.
    void controlsFollowTheSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("design size") << QSize(356, 340);
        QTest::newRow("larger") << QSize(640, 480);
        QTest::newRow("wide and low") << QSize(900, 200);
        QTest::newRow("small") << QSize(220, 150);
    }

    void controlsFollowTheSize()
    {
        QFETCH(QSize, size);
        MainFixture f;
        FolderBox box(nullptr, f.IniPath(), {}, f.dialogs);
        box.show();
        box.resize(size);
        // A widget's minimum size limits resize(), so this confirms that the requested size was
        // really taken before positions are derived from it.
        QCOMPARE(box.size(), size);
        const int w = size.width();
        const int h = size.height();
        // The tree keeps margins of 15 at the left and top, 25 at the right and 65 at the bottom,
        // while the buttons keep their size and their distance from the lower right corner. At 356
        // x 340 the tree is 316 x 260, Cancel starts at (256, 282) and OK at (171, 282), which
        // leaves 10 pixels between the buttons.
        QCOMPARE(Child<QTreeView>(box, "FolderView")->geometry(), QRect(15, 15, w - 40, h - 80));
        QCOMPARE(Child<QPushButton>(box, "CancelBtn")->geometry(), QRect(w - 100, h - 58, 75, 25));
        QCOMPARE(Child<QPushButton>(box, "OkBtn")->geometry(), QRect(w - 185, h - 58, 75, 25));
        Child<QPushButton>(box, "CancelBtn")->click();
    }

    void boxLooksAsDesigned()
    {
        MainFixture f;
        FolderBox box(nullptr, f.IniPath(), {}, f.dialogs);
        QCOMPARE(box.windowTitle(), QString("Select a Folder"));
        QCOMPARE(Child<QPushButton>(box, "OkBtn")->text(), QString("OK"));
        QCOMPARE(Child<QPushButton>(box, "CancelBtn")->text(), QString("Cancel"));
        QVERIFY(Child<QPushButton>(box, "OkBtn")->isDefault());
        // The two hints are joined in one mask, so the test fails if either of them is set.
        QVERIFY(
            !(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(box.windowFlags() & Qt::WindowSystemMenuHint);
        // Only folders are listed.
        auto* model = qobject_cast<QFileSystemModel*>(Child<QTreeView>(box, "FolderView")->model());
        QVERIFY(model);
        QVERIFY(!(model->filter() & QDir::Files));
    }

    void okSetsTheTargetAndTheSaveButton_data()
    {
        QTest::addColumn<bool>("withItems");
        QTest::newRow("items to save") << true;
        QTest::newRow("empty Save list") << false;
    }

    // The target is valid in both rows, so the state of SaveBtn after OK depends on the Save list
    // alone.
    void okSetsTheTargetAndTheSaveButton()
    {
        QFETCH(bool, withItems);
        MainFixture f;
        QVERIFY(QDir(f.dir.path()).mkpath("out"));
        MainWindow& form = f.Open();
        form.show();
        if (withItems)
            form.Lists().Save().Append(ListItem{"URL 1", "http://a/"});
        // No target has been set yet, so the button is off even in the row that has an item.
        QVERIFY(!Child<QPushButton>(form, "SaveBtn")->isEnabled());

        QVERIFY(AnswerBox<FolderBox>([&] { Choose(form, "FileSaveTo"); },
                                     [&](FolderBox& box) {
                                         QVERIFY(box.SelectPath(f.Path("out")));
                                         Child<QPushButton>(box, "OkBtn")->click();
                                     }));
        QCOMPARE(Child<QLineEdit>(form, "Edit2")->text(), f.Path("out"));
        QCOMPARE(Child<QPushButton>(form, "SaveBtn")->isEnabled(), withItems);
    }

    void okRechecksAnUnchangedTarget()
    {
        // The target was typed before its folder existed; OK with the same folder still offers
        // Save, though the text does not change.
        MainFixture f;
        MainWindow& form = f.Open();
        form.show();
        form.Lists().Save().Append(ListItem{"URL 1", "http://a/"});
        // The text is set while the folder is still missing, so the check made at this point turns
        // Save down. Creating the folder afterwards does not touch the window.
        Child<QLineEdit>(form, "Edit2")->setText(f.Path("later"));
        QVERIFY(!Child<QPushButton>(form, "SaveBtn")->isEnabled());
        QVERIFY(QDir(f.dir.path()).mkdir("later"));

        QString opened;
        QVERIFY(AnswerBox<FolderBox>([&] { Choose(form, "FileSaveTo"); },
                                     [&](FolderBox& box) {
                                         opened = box.SelectedPath();
                                         // OK hands back the path that Edit2 already holds, and
                                         // QLineEdit emits no textChanged for identical text. The
                                         // button can therefore not depend on that signal alone to
                                         // be enabled.
                                         Child<QPushButton>(box, "OkBtn")->click();
                                     }));
        QCOMPARE(opened, f.Path("later"));
        QCOMPARE(Child<QLineEdit>(form, "Edit2")->text(), f.Path("later"));
        QVERIFY(Child<QPushButton>(form, "SaveBtn")->isEnabled());
    }

    // The filter follows the page in view: *.txt on the Save List page and *.log on the Found List
    // page. A name that does not exist is still taken over as the target but leaves Save off,
    // while cancelling keeps old.txt and with it the enabled button.
    void textStyleUsesTheOpenDialog_data()
    {
        QTest::addColumn<bool>("savePage");
        QTest::addColumn<QString>("answer"); // file name in the test folder; "" cancels
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("target"); // Edit2 afterwards
        QTest::addColumn<bool>("saveEnabled");
        QTest::newRow("Save List page, existing file") << true << "new.txt"
                                                       << "Text File (*.txt)"
                                                       << "new.txt" << true;
        QTest::newRow("Found List page, existing file") << false << "new.txt"
                                                        << "Log File (*.log)"
                                                        << "new.txt" << true;
        QTest::newRow("file that does not exist") << true << "missing.txt"
                                                  << "Text File (*.txt)"
                                                  << "missing.txt" << false;
        QTest::newRow("cancelled") << true << ""
                                   << "Text File (*.txt)"
                                   << "old.txt" << true;
    }

    void textStyleUsesTheOpenDialog()
    {
        QFETCH(bool, savePage);
        QFETCH(QString, answer);
        QFETCH(QString, filter);
        QFETCH(QString, target);
        QFETCH(bool, saveEnabled);
        MainFixture f;
        f.Write("old.txt", "");
        f.Write("new.txt", "");
        MainWindow& form = f.Open();
        Choose(form, "opsText");
        form.Lists().Save().Append(ListItem{"http://a/", {}});
        Child<QLineEdit>(form, "Edit2")->setText(f.Path("old.txt"));
        QVERIFY(Child<QPushButton>(form, "SaveBtn")->isEnabled());
        if (savePage)
            Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));

        f.log.openAnswers << (answer.isEmpty() ? QString() : f.Path(answer));
        Choose(form, "FileSaveTo");
        QCOMPARE(f.log.openTitles, QStringList{"Select Save File"});
        QCOMPARE(f.log.openFilters, QStringList{filter});
        QCOMPARE(Child<QFileDialog>(form, "OpenDialog")->windowTitle(),
                 QString("Open Target File"));
        QCOMPARE(Child<QFileDialog>(form, "OpenDialog")->fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(Child<QLineEdit>(form, "Edit2")->text(), f.Path(target));
        QCOMPARE(Child<QPushButton>(form, "SaveBtn")->isEnabled(), saveEnabled);
    }

    // The open dialog is kept between showings; each starts with an empty name field, so a
    // name typed in is the whole name.
    void openDialogStartsWithAnEmptyName()
    {
        MainFixture f;
        const QString log = f.Write("a.log", "http://a/\n");
        // The window is built here without f.Open() and with nullptr as its last argument, so that
        // a real QFileDialog comes up instead of the fixture's queued answers.
        MainWindow form(f.IniPath(), {}, nullptr);
        form.show();
        QVERIFY(AnswerBox<QFileDialog>([&] { Choose(form, "FileOpen"); },
                                       [&](QFileDialog& dialog) {
                                           dialog.setDirectory(f.dir.path());
                                           dialog.selectFile(log);
                                           // QFileDialog declares accept() as protected, while it
                                           // is public in QDialog. The call through the base class
                                           // compiles and, being virtual, still runs the file
                                           // dialog's own version.
                                           static_cast<QDialog&>(dialog).accept();
                                       }));
        QCOMPARE(Child<QLineEdit>(form, "Edit1")->text(), log);
        // The starting text differs from the expected empty string, so a callback that never read
        // the field cannot pass.
        QString nameField = "<none>";
        QVERIFY(AnswerBox<QFileDialog>([&] { Choose(form, "FileOpen"); },
                                       [&](QFileDialog& dialog) {
                                           nameField =
                                               Child<QLineEdit>(dialog, "fileNameEdit")->text();
                                           dialog.reject();
                                       }));
        QCOMPARE(nameField, QString());
    }

    void typedNewFileNameIsAccepted()
    {
        // The real dialog: a name that does not exist yet must get through it.
        MainFixture f;
        MainWindow form(f.IniPath(), {}, nullptr);
        Choose(form, "opsText");
        Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
        form.Lists().Save().Append(ListItem{"http://a/", {}});
        form.show();
        const QString typed = f.Path("typed.txt");

        QString title;
        QString filter;
        bool accepted = false;
        QVERIFY(AnswerBox<QFileDialog>(
            [&] { Choose(form, "FileSaveTo"); },
            [&](QFileDialog& dialog) {
                title = dialog.windowTitle();
                filter = dialog.selectedNameFilter();
                dialog.setDirectory(f.dir.path());
                dialog.selectFile(typed);
                // A refusal would come as a message box over the dialog; answer it rather than
                // hang.
                QObject guard;
                QTimer::singleShot(0, &guard, [&dialog] {
                    QWidget* modal = QApplication::activeModalWidget();
                    if (modal && modal != &dialog)
                        modal->hide();
                });
                static_cast<QDialog&>(dialog).accept(); // the dialog's own checks run
                accepted = !dialog.isVisible();
            }));
        QCOMPARE(title, QString("Select Save File"));
        QCOMPARE(filter, QString("Text File (*.txt)"));
        QVERIFY(accepted);
        QCOMPARE(Child<QLineEdit>(form, "Edit2")->text(), typed);
        QVERIFY(!Child<QPushButton>(form, "SaveBtn")->isEnabled());
        QVERIFY(!QFileInfo::exists(typed));
        QCOMPARE(Child<QFileDialog>(form, "OpenDialog")->windowTitle(),
                 QString("Open Target File"));
        QCOMPARE(Child<QFileDialog>(form, "OpenDialog")->fileMode(), QFileDialog::ExistingFiles);
    }
};

// QTEST_MAIN supplies main() with the application object that widgets need. The moc output is
// included after the class because a Q_OBJECT class declared in a .cpp file needs its definition
// there.
QTEST_MAIN(TestFolderBox)
#include "tst_folderbox.moc"
