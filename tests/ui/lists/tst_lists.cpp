// Output styles, list layouts, the Add/Delete commands and the menu states, through the window.

#include "core/extract/UrlCollector.h"
#include "core/settings/IniSettings.h"
#include "support/MainFixture.h"
#include "support/UncutWidth.h"
#include "ui/lists/ColumnFit.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>
#include <limits>

using namespace harvix;

// Checks the Found and Save lists at three levels: the item model alone, the two lists together
// without a window, and the whole window driven through its named actions, views and menus. Each
// slot builds its own objects, so no test depends on what another left behind. In the window
// tests, log files and settings are written through a MainFixture, the window is opened, commands
// are chosen, and then the lists, the status bar and the edit field are compared. The page in
// front decides whether the item commands add or delete, so the tab has to be switched before the
// command is chosen.
class TestLists : public QObject
{
    Q_OBJECT

private slots:
    void modelObeysTheRules()
    {
        UrlListModel model;
        // The tester is attached while the model is still empty, so the signals of all later
        // changes pass its consistency checks. In this mode a broken rule counts as a test failure
        // instead of only being logged.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.Reset({"FileName", "Found URL"}, true, {{"URL 1", "http://a/"}});
        model.Append(ListItems{{"URL 2", "http://b/"}, {"URL 3", "http://c/"}});
        model.Append(ListItem{"URL 4", "http://d/"});
        model.SetItem(0, {"Home", "http://a/"});
        model.Remove(1);
        QCOMPARE(model.Count(), 3);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QString("Home"));
        QCOMPARE(model.data(model.index(2, 1)).toString(), QString("http://d/"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Found URL"));
        // Resetting to one column while rows are present checks that the column count follows the
        // headers of the latest Reset.
        model.Reset({"Found URL"}, false, {});
        QCOMPARE(model.columnCount(), 1);
        model.Clear();
        QCOMPARE(model.rowCount(), 0);
    }

    // Room taken ahead of a read is only a head start: more than memory holds leaves the list
    // as it was, and appending still works.
    void reservingMoreThanMemoryIsHarmless()
    {
        UrlListModel model;
        model.Reset({"Found URL"}, false, {{"http://a/", {}}});
        // With a 64-bit size_t this asks for 2^58 - 1 items. An exception leaving Reserve would
        // fail the test, so the refusal has to be dealt with inside the model.
        model.Reserve(std::numeric_limits<std::size_t>::max() / 64);
        model.Append(ListItem{"http://b/", {}});
        QCOMPARE(model.Count(), 2);
        QCOMPARE(model.data(model.index(1, 0)).toString(), QString("http://b/"));
    }

    // The lists alone: a format without names turns both lists into URLs; one with names
    // brings names back by position. Every change is announced.
    void listsFollowTheFormat()
    {
        UrlLists lists;
        QSignalSpy changed(&lists, &UrlLists::Changed);
        QSignalSpy formatChanged(&lists, &UrlLists::FormatChanged);
        UrlCollector collected;
        for (const char* url : {"http://a/", "http://b/", "http://c/"})
            collected.Queue(url);
        // Queued addresses are flushed before the lists take them over. ReplaceFound then empties
        // the collector, which the next check relies on.
        collected.Flush();
        lists.ReplaceFound(collected);
        QVERIFY(collected.Empty());
        // The counter holds the number for the next default name: three items used 1 to 3, so it
        // stands at 4.
        QCOMPARE(lists.ItemCounter(), 4);
        // The argument is a row of the Found list, and the Save list keeps the order of the calls:
        // row 2 comes first as "URL 3", then row 0 as "URL 1". The edit below then renames Save
        // row 1, not Found row 1.
        lists.AddToSave(2);
        lists.AddToSave(0);
        lists.AddToSave(7); // no such row: nothing
        lists.EditItem(UrlLists::Which::Save, 1, "Mine", "http://a/x");
        QCOMPARE(MainFixture::Captions(lists.Save()), (QStringList{"URL 3", "Mine"}));
        // One signal each for ReplaceFound, the two valid AddToSave calls and EditItem. The call
        // with row 7 must not add a fifth.
        QCOMPARE(changed.count(), 4);

        QVERIFY(lists.SetFormat(*FindOutputFormat("TextFile")));
        // SetFormat returns true only when the format really changes. Setting the one in force
        // returns false and sends no second FormatChanged.
        QVERIFY(!lists.SetFormat(*FindOutputFormat("TextFile")));
        QCOMPARE(formatChanged.count(), 1);
        QVERIFY(!lists.Named());
        // Without names the address moves into the caption, so "Mine" is lost here and cannot come
        // back later.
        QCOMPARE(MainFixture::Captions(lists.Save()), (QStringList{"http://c/", "http://a/x"}));
        QCOMPARE(lists.Found().Headers(), QStringList{"Found URL"});
        // In a format without names the given name is dropped and the address alone becomes the
        // caption.
        lists.EditItem(UrlLists::Which::Found, 0, "ignored", "http://z/");
        QCOMPARE(MainFixture::Captions(lists.Found()),
                 (QStringList{"http://z/", "http://b/", "http://c/"}));

        QVERIFY(lists.SetFormat(*FindOutputFormat("ShortCutFile")));
        QCOMPARE(MainFixture::Captions(lists.Save()), (QStringList{"URL 1", "URL 2"}));
        QCOMPARE(MainFixture::SubItems(lists.Save()), (QStringList{"http://c/", "http://a/x"}));
        // UrlOf finds the address wherever the current format keeps it, here in the subitem, as
        // the format has names again.
        QCOMPARE(lists.UrlOf(lists.Found().Item(0)), std::string("http://z/"));
        QCOMPARE(lists.ItemCounter(), 4); // conversions leave the counter alone
        lists.ClearFound();
        // Clearing the Found list starts the numbering over at 1, while the two items of the Save
        // list stay.
        QCOMPARE(lists.ItemCounter(), 1);
        QCOMPARE(lists.Save().Count(), 2);
    }

    // A 10 MB address is shown cut to a few thousand bytes with "…", and its column fits what
    // is shown; the item keeps every byte for saving and the property box.
    void longTextIsCutForDisplay()
    {
        // The text is 12 bytes of prefix and 10 << 20 = 10,485,760 bytes of filler, 10,485,772 in
        // all.
        const std::string url = "http://long/" + std::string(10 << 20, 'x');
        UrlListModel model;
        model.Reset({"FileName", "Found URL"}, true, {{"URL 1", url}, {"URL 2", "http://short/"}});
        const QString shown = model.data(model.index(0, 1)).toString();
        // The address is plain ASCII, so one byte makes one QChar. The limit is thus kShownBytes
        // characters and one more for the ellipsis.
        QVERIFY(shown.size() <= qsizetype(UrlListModel::kShownBytes) + 1);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(shown.startsWith("http://long/xxx"));
        QCOMPARE(model.Item(0).subItem, url);
        QCOMPARE(model.data(model.index(1, 1)).toString(), QString("http://short/"));
        const QFont font("Liberation Mono", 11);
        // Both sides measure with the same font. The widest text of the column is the cut form of
        // row 0, so measuring the whole address instead would give a far larger width and fail
        // here.
        QCOMPARE(WidestTextWidth(model, 1, font), test::UncutWidth(font, shown));
    }

    // Selecting a row, by mouse or by a command, never scrolls the list sideways: the names
    // stay in sight.
    void selectingDoesNotScrollSideways_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("left click on the URL") << 0;
        QTest::newRow("right click on the URL") << 1;
        QTest::newRow("Delete on the Save list") << 2;
    }

    // The addresses run past 300 characters and the window is 400 pixels wide, so the URL column
    // sticks out of the view and there is something to scroll.
    void selectingDoesNotScrollSideways()
    {
        QFETCH(int, how);
        MainFixture f;
        QByteArray log;
        for (int i = 0; i < 5; ++i)
            log += "http://a.very.long.example/" + QByteArray(300, char('a' + i)) + "\n";
        MainWindow& form = f.Open({f.Write("a.log", log)});
        form.resize(400, 300);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        UrlListView* view = Child<UrlListView>(form, how == 2 ? "SaveListView" : "ListView");
        if (how == 2) {
            // Add All must run while the Found page is in front. After the switch to the Save page
            // the same actions mean Delete.
            Choose(form, "ItemAll");
            Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
            view->setCurrentIndex(view->model()->index(1, 1)); // the URL cell
            // Making the URL cell current may itself move the view, so the bar goes back to 0 and
            // only scrolling caused by the deletion can show up at the end.
            view->horizontalScrollBar()->setValue(0);
            Choose(form, "ItemSingle"); // Delete: the next row's URL cell becomes current
            // Row 1 was deleted and the former row 2 moved up into its place, so the current row
            // number is still 1.
            QCOMPARE(view->currentIndex().row(), 1);
        } else {
            QVERIFY(view->horizontalScrollBar()->maximum() > 0);
            const QRect cell = view->visualRect(view->model()->index(2, 1));
            // The middle of such a wide cell can lie outside the viewport, so only its height is
            // used. The x value is taken 5 pixels inside the right edge, where the visible part of
            // the URL cell is.
            const QPoint at(view->viewport()->width() - 5, cell.center().y());
            QTest::mouseClick(view->viewport(), how == 0 ? Qt::LeftButton : Qt::RightButton, {},
                              at);
            QCOMPARE(view->currentIndex().row(), 2);
        }
        // A click's scrolling comes late, once no double click can follow.
        QTest::qWait(QApplication::doubleClickInterval() + 300);
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
    }

    void styleSwitchAndBackRenumbersByPosition()
    {
        MainFixture f;
        MainWindow& form = f.Open({f.Write("a.log", "http://a/\nhttp://b/\nhttp://c/\n")});
        Choose(form, "ItemAll");
        // The rename comes after Add All and touches the Found list only. It is there to be lost:
        // after the switch to text and back, this row is called "URL 2" again.
        form.Lists().Found().SetItem(1, {"Renamed", "http://b/"});
        Choose(form, "opsText");
        // Formats are compared by address: the lists refer to the same object that
        // FindOutputFormat returns, not to a copy.
        QCOMPARE(&form.Lists().Format(), FindOutputFormat("TextFile"));
        QVERIFY(Child<QAction>(form, "opsText")->isChecked());
        QVERIFY(!Child<QAction>(form, "opsShortCut")->isChecked());
        QCOMPARE(Child<StatusBar>(form, "StatusBar")->PanelText(0), QString("TextFile"));
        QCOMPARE(form.Lists().Found().Headers(), QStringList{"Found URL"});
        QCOMPARE(form.Lists().Save().Headers(), QStringList{"Save URL"});
        QCOMPARE(MainFixture::Captions(form.Lists().Found()),
                 (QStringList{"http://a/", "http://b/", "http://c/"}));
        QCOMPARE(MainFixture::Captions(form.Lists().Save()),
                 (QStringList{"http://a/", "http://b/", "http://c/"}));
        // The filter of the open dialog belongs to reading, not to the output style, so it is the
        // same here and after the switch back.
        QCOMPARE(Child<QFileDialog>(form, "OpenDialog")->selectedNameFilter(),
                 QString("Text File (*.txt)"));

        // Removing the middle Save item shows that names follow positions, not history.
        Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
        Child<UrlListView>(form, "SaveListView")
            ->setCurrentIndex(Child<UrlListView>(form, "SaveListView")->model()->index(1, 0));
        Choose(form, "ItemSingle");
        Choose(form, "opsShortCut");
        QCOMPARE(&form.Lists().Format(), FindOutputFormat("ShortCutFile"));
        QCOMPARE(Child<StatusBar>(form, "StatusBar")->PanelText(0), QString("ShortCutFile"));
        QCOMPARE(form.Lists().Found().Headers(), (QStringList{"FileName", "Found URL"}));
        QCOMPARE(MainFixture::Captions(form.Lists().Found()),
                 (QStringList{"URL 1", "URL 2", "URL 3"}));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://b/", "http://c/"}));
        QCOMPARE(MainFixture::Captions(form.Lists().Save()), (QStringList{"URL 1", "URL 2"}));
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()),
                 (QStringList{"http://a/", "http://c/"}));
        QCOMPARE(form.Lists().ItemCounter(), 4); // conversions leave the counter alone
        QCOMPARE(Child<QFileDialog>(form, "OpenDialog")->selectedNameFilter(),
                 QString("Text File (*.txt)"));
    }

    // The Output Style menu offers every format in order; switching between any two converts
    // both lists, keeping names where both formats have them, and the status bar names the
    // format. Each format brings back its own saved target.
    void everyFormatPair_data()
    {
        // Every ordered pair of different formats gives one row, since A to B and B to A convert
        // differently. Four formats would make 4 * 3 = 12 rows. The name's data goes to "%s" and
        // fromUtf8, which both read up to a zero byte, so format names have to be zero-terminated.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        for (const OutputFormat* from : OutputFormats()) {
            for (const OutputFormat* to : OutputFormats()) {
                if (from != to)
                    QTest::addRow("%s to %s", from->Name().data(), to->Name().data())
                        << QString::fromUtf8(from->Name().data())
                        << QString::fromUtf8(to->Name().data());
            }
        }
    }

    void everyFormatPair()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        MainFixture f;
        QDir(f.dir.path()).mkdir("out");
        // The text file is created because a saved text target that is missing leaves the field
        // empty. The bookmark file is not created, and its path is still expected in the field.
        const QMap<QString, QString> targets = {{"ShortCutFile", f.Path("out")},
                                                {"TextFile", f.Write("list.txt", "")},
                                                {"Desktop Link", f.Path("out")},
                                                {"Bookmarks", f.Path("marks.html")}};
        const QMap<QString, QString> keys = {{"ShortCutFile", "Path"},
                                             {"TextFile", "File"},
                                             {"Desktop Link", "LinkPath"},
                                             {"Bookmarks", "BookmarkFile"}};
        {
            // The targets have to be in the settings before the window opens, since the window
            // fills its field from them.
            IniSettings ini(f.IniPath());
            for (auto it = keys.begin(); it != keys.end(); ++it)
                QVERIFY(ini.WriteText("Output", it.value().toStdString(),
                                      targets[it.key()].toStdString()));
        }
        MainWindow& form = f.Open({f.Write("a.log", "http://a/\nhttp://b/\n")});
        QStringList menu;
        for (QAction* action : Child<QMenu>(form, "OptOutStyle")->actions())
            menu << action->objectName();
        QCOMPARE(menu, (QStringList{"opsShortCut", "opsText", "opsDesktopLink", "opsBookmarks"}));
        // Triggers the style's menu action and checks everything that must follow it: the format
        // of the lists, the check mark, the status bar and the saved target in Edit2.
        const auto choose = [&](const QString& name) {
            const OutputFormat* format = FindOutputFormat(name.toStdString());
            Child<QAction>(form, QString::fromUtf8(format->MenuObjectName().data()))->trigger();
            QCOMPARE(&form.Lists().Format(), format);
            QVERIFY(Child<QAction>(form, QString::fromUtf8(format->MenuObjectName().data()))
                        ->isChecked());
            QCOMPARE(Child<StatusBar>(form, "StatusBar")->PanelText(0), name);
            QCOMPARE(Child<QLineEdit>(form, "Edit2")->text(), targets[name]);
        };
        // A new window starts in the ShortCutFile style, so a switch is needed only for the other
        // starting formats.
        if (from != "ShortCutFile")
            choose(from);
        Choose(form, "ItemAll");
        const bool fromNamed = FindOutputFormat(from.toStdString())->ItemsHaveNames();
        // Only a format with names can hold a custom one. The rename shows whether names are kept
        // or made anew by the next switch.
        if (fromNamed)
            form.Lists().Save().SetItem(1, {"Renamed", "http://b/"});
        choose(to);
        const bool toNamed = FindOutputFormat(to.toStdString())->ItemsHaveNames();
        const QStringList urls = {"http://a/", "http://b/"};
        if (!toNamed) {
            QCOMPARE(MainFixture::Captions(form.Lists().Save()), urls);
        } else {
            // "Renamed" survives only when both formats have names. Coming from a format without
            // names, row 1 gets the positional "URL 2".
            QCOMPARE(MainFixture::Captions(form.Lists().Save()),
                     (QStringList{"URL 1", fromNamed ? "Renamed" : "URL 2"}));
            QCOMPARE(MainFixture::SubItems(form.Lists().Save()), urls);
        }
    }

    void switchWithEmptyListsShowsTheNewLayout()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        Choose(form, "opsText");
        QCOMPARE(form.Lists().Found().columnCount(), 1);
        // With no rows to measure, the URL column gets a width of 200. In the one-column layout it
        // is column 0, in the two-column layout further down column 1.
        QCOMPARE(Child<UrlListView>(form, "ListView")->columnWidth(0), 200);
        QVERIFY(f.Read(form, f.Write("a.log", "http://x/\n")));
        QCOMPARE(MainFixture::Captions(form.Lists().Found()), QStringList{"http://x/"});
        QCOMPARE(form.Lists().Found().Item(0).subItem, std::string());
        // The list is emptied first so that the switch back also meets an empty list. Clearing
        // restarts the numbering too, so the second read gives "URL 1".
        Choose(form, "FileClear");
        Choose(form, "opsShortCut");
        QCOMPARE(form.Lists().Found().columnCount(), 2);
        QCOMPARE(Child<UrlListView>(form, "ListView")->columnWidth(1), 200);
        QVERIFY(f.Read(form, f.Path("a.log")));
        QCOMPARE(MainFixture::Captions(form.Lists().Found()), QStringList{"URL 1"});
    }

    void switchRestoresTheSavedTargetOfTheStyle()
    {
        // Two styles get different saved targets, a folder and a file, so the text in Edit2 tells
        // which setting was loaded.
        MainFixture f;
        const QString folder = f.Path("out");
        QDir(f.dir.path()).mkdir("out");
        const QString file = f.Write("list.txt", "");
        {
            IniSettings ini(f.IniPath());
            QVERIFY(ini.WriteText("Output", "Path", folder.toStdString()));
            QVERIFY(ini.WriteText("Output", "File", file.toStdString()));
        }
        MainWindow& form = f.Open();
        QCOMPARE(Child<QLineEdit>(form, "Edit2")->text(), folder);
        Choose(form, "opsText");
        QCOMPARE(Child<QLineEdit>(form, "Edit2")->text(), file);
        // The typed text serves as a probe: if choosing the current style again reloaded the saved
        // target, it would be overwritten with the file path.
        Child<QLineEdit>(form, "Edit2")->setText("typed");
        Choose(form, "opsText"); // the style in force: nothing changes
        QCOMPARE(Child<QLineEdit>(form, "Edit2")->text(), QString("typed"));
        // Triggering a checkable action that is already checked could switch it off. The style in
        // force has to keep its mark.
        QVERIFY(Child<QAction>(form, "opsText")->isChecked());
        Choose(form, "opsShortCut");
        QCOMPARE(Child<QLineEdit>(form, "Edit2")->text(), folder);

        QVERIFY(QFile::remove(file)); // a saved target that is gone leaves the field empty
        Choose(form, "opsText");
        QVERIFY(Child<QLineEdit>(form, "Edit2")->text().isEmpty());
    }

    // Adding does not look for duplicates: the second Add All appends the same rows again, with
    // their names copied rather than numbered on, so "URL 1" stands there twice.
    void addAllTwiceAndDeleteAll()
    {
        MainFixture f;
        MainWindow& form = f.Open({f.Write("a.log", "http://a/\nhttp://b/\n")});
        Choose(form, "ItemAll");
        Choose(form, "ItemAll");
        QCOMPARE(MainFixture::Captions(form.Lists().Save()),
                 (QStringList{"URL 1", "URL 2", "URL 1", "URL 2"}));
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()),
                 (QStringList{"http://a/", "http://b/", "http://a/", "http://b/"}));
        // This panel counts the Save list even while the Found page is in front: 4 there against 2
        // found. The leading space is part of the text.
        QCOMPARE(Child<StatusBar>(form, "StatusBar")->PanelText(1), QString(" 4 Items"));
        Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
        // The actions stay the same objects on both pages and only their text changes. The menu
        // and popup versions must change together.
        QCOMPARE(Child<QAction>(form, "ItemAll")->text(), QString("Delete Al&l"));
        QCOMPARE(Child<QAction>(form, "PopAll")->text(), QString("Delete Al&l"));
        QCOMPARE(Child<QAction>(form, "ItemSingle")->text(), QString("&Delete"));
        QCOMPARE(Child<QAction>(form, "PopSingle")->text(), QString("&Delete"));
        Choose(form, "ItemAll");
        QCOMPARE(form.Lists().Save().Count(), 0);
        QCOMPARE(Child<StatusBar>(form, "StatusBar")->PanelText(1), QString(" \"No Item\""));
        // Delete All empties only the list of the page in front, so the Found list keeps its two
        // items.
        QCOMPARE(form.Lists().Found().Count(), 2);
    }

    void addAndDeleteNeedASelection()
    {
        MainFixture f;
        MainWindow& form = f.Open({f.Write("a.log", "http://a/\nhttp://b/\n")});
        // Reading a log selects no row, so Add has nothing to work on and must leave the Save list
        // and the status bar as they were.
        Choose(form, "ItemSingle");
        QCOMPARE(form.Lists().Save().Count(), 0);
        QCOMPARE(Child<StatusBar>(form, "StatusBar")->PanelText(1), QString(" \"No Item\""));
        Child<UrlListView>(form, "ListView")
            ->setCurrentIndex(Child<UrlListView>(form, "ListView")->model()->index(1, 0));
        Choose(form, "ItemSingle");
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()), QStringList{"http://b/"});
        // The item keeps the name it has in the Found list. It is "URL 2" although it is the first
        // row of the Save list.
        QCOMPARE(MainFixture::Captions(form.Lists().Save()), QStringList{"URL 2"});
        QCOMPARE(Child<StatusBar>(form, "StatusBar")->PanelText(1), QString(" 1 Items"));
        Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
        Choose(form, "ItemSingle"); // nothing selected in the Save list
        QCOMPARE(form.Lists().Save().Count(), 1);
        // The Save view has a selection of its own, and adding an item does not select it there.
        // Delete works only once the row is picked.
        Child<UrlListView>(form, "SaveListView")
            ->setCurrentIndex(Child<UrlListView>(form, "SaveListView")->model()->index(0, 0));
        Choose(form, "ItemSingle");
        QCOMPARE(form.Lists().Save().Count(), 0);
    }

    void addInTextStyleCopiesTheUrl()
    {
        MainFixture f;
        MainWindow& form = f.Open({f.Write("a.log", "http://a/\n")});
        // The style is set before adding, so the found item already carries its address as the
        // caption and is copied in that form.
        Choose(form, "opsText");
        Child<UrlListView>(form, "ListView")
            ->setCurrentIndex(Child<UrlListView>(form, "ListView")->model()->index(0, 0));
        Choose(form, "ItemSingle");
        QCOMPARE(MainFixture::Captions(form.Lists().Save()), QStringList{"http://a/"});
        QCOMPARE(form.Lists().Save().Headers(), QStringList{"Save URL"});
    }

    void menuStates()
    {
        MainFixture f;
        MainWindow& form = f.Open({f.Write("a.log", "http://a/\n")});
        const QList<QAction*> items{Child<QAction>(form, "ItemSingle"),
                                    Child<QAction>(form, "ItemAll"),
                                    Child<QAction>(form, "ItemProperty")};
        const QList<QAction*> pops{Child<QAction>(form, "PopSingle"),
                                   Child<QAction>(form, "PopAll"),
                                   Child<QAction>(form, "PopProperty")};

        // Opening a menu brings the states up to date, so each group of checks opens one first.
        // The exception is the check right after a page change, which tests the states the change
        // itself sets.
        OpenMenu(form, "MenuItem"); // items, no selection: only Add All
        QVERIFY(!Child<QAction>(form, "ItemSingle")->isEnabled());
        QVERIFY(Child<QAction>(form, "ItemAll")->isEnabled());
        QVERIFY(!Child<QAction>(form, "ItemProperty")->isEnabled());
        // A popup entry is its command's: the same state.
        QVERIFY(!Child<QAction>(form, "PopSingle")->isEnabled());
        QVERIFY(Child<QAction>(form, "PopAll")->isEnabled());
        QVERIFY(!Child<QAction>(form, "PopProperty")->isEnabled());

        // With a row selected, all three popup entries apply: Add, Add All and the property box.
        Child<UrlListView>(form, "ListView")
            ->setCurrentIndex(Child<UrlListView>(form, "ListView")->model()->index(0, 0));
        OpenMenu(form, "PopupMenu");
        for (QAction* a : pops)
            QVERIFY(a->isEnabled());

        Child<QTabWidget>(form, "PageControl")
            ->setCurrentWidget(Child<QWidget>(form, "TabSL")); // a page change disables all six
        for (QAction* a : items + pops)
            QVERIFY(!a->isEnabled());
        OpenMenu(form, "MenuItem"); // the Save list is empty
        for (QAction* a : items)
            QVERIFY(!a->isEnabled());

        Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabFL"));
        // The texts follow the page at once; no menu has to be opened for them.
        QCOMPARE(Child<QAction>(form, "ItemSingle")->text(), QString("&Add"));
        QCOMPARE(Child<QAction>(form, "PopAll")->text(), QString("Add Al&l"));
        // Row 0 is still selected from the earlier step. clearSelection drops the selection but
        // not the current index, so this also shows that Add depends on a selected row, while Add
        // All needs only rows in the list.
        Child<UrlListView>(form, "ListView")->clearSelection();
        OpenMenu(form, "MenuItem");
        QVERIFY(Child<QAction>(form, "ItemAll")->isEnabled());
        QVERIFY(!Child<QAction>(form, "ItemSingle")->isEnabled());
    }

    // With empty lists there is nothing to clear or save. Reading a log fills the Found list
    // alone, and that is enough to enable FileClear.
    void fileMenuStates()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        OpenMenu(form, "MenuFile");
        QVERIFY(!Child<QAction>(form, "FileClear")->isEnabled());
        QVERIFY(!Child<QAction>(form, "FileSave")->isEnabled());
        QVERIFY(f.Read(form, f.Write("a.log", "http://a/\n")));
        OpenMenu(form, "MenuFile");
        QVERIFY(Child<QAction>(form, "FileClear")->isEnabled());
    }
};

// Creates the application object and runs the private slots as tests; a slot ending in _data
// supplies the rows for the slot of the same name. The moc include below is needed because the
// Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestLists)
#include "tst_lists.moc"
