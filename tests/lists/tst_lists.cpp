// Output styles, list layouts, the Add/Delete commands and the menu states, through the window.

#include "shell/IniSettings.h"
#include "shell/MainFixture.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

using namespace harvix;

// The window tests each build their own MainFixture and call the form's click handlers directly,
// then read the models, actions and labels. No state passes from one test to the next through the
// form.
class TestLists : public QObject
{
    Q_OBJECT

private slots:
    void modelObeysTheRules()
    {
        UrlListModel model;
        // The tester listens to the model's signals and checks its consistency after each change.
        // In QtTest mode a broken rule fails the running test, so the calls below are tests even
        // without a comparison.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.Reset({"FileName", "Found URL"}, {{"URL 1", "http://a/"}});
        model.Append(std::vector<ListItem>{{"URL 2", "http://b/"}, {"URL 3", "http://c/"}});
        model.Append(ListItem{"URL 4", "http://d/"});
        model.SetItem(0, {"Home", "http://a/"});
        // Drops "URL 2". Rows 0 to 2 are then Home, URL 3 and URL 4, which is why row 2 shows the
        // d address.
        model.Remove(1);
        QCOMPARE(model.Count(), 3);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QString("Home"));
        QCOMPARE(model.data(model.index(2, 1)).toString(), QString("http://d/"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Found URL"));
        // The number of headers sets the number of columns, so a reset to one header must also
        // shrink the model.
        model.Reset({"Found URL"}, {});
        QCOMPARE(model.columnCount(), 1);
        model.Clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void styleSwitchAndBackRenumbersByPosition()
    {
        MainFixture f;
        TMainForm& form = f.Open({f.Write("a.log", "http://a/\nhttp://b/\nhttp://c/\n")});
        form.ItemAllClick();
        // The custom name is there to be lost: the text style has no name column, and switching
        // back gives this row "URL 2" again.
        form.FoundModel->SetItem(1, {"Renamed", "http://b/"});
        form.opsTextClick();
        QCOMPARE(form.Style(), OutStyle::TextFile);
        QVERIFY(form.opsText->isChecked());
        QVERIFY(!form.opsShortCut->isChecked());
        QCOMPARE(form.StatusPanel0->text(), QString("TextFile"));
        QCOMPARE(form.FoundModel->Headers(), QStringList{"Found URL"});
        QCOMPARE(form.SaveModel->Headers(), QStringList{"Save URL"});
        // In the text layout the address itself is the caption.
        QCOMPARE(MainFixture::Captions(*form.FoundModel),
                 (QStringList{"http://a/", "http://b/", "http://c/"}));
        QCOMPARE(MainFixture::Captions(*form.SaveModel),
                 (QStringList{"http://a/", "http://b/", "http://c/"}));
        QCOMPARE(form.OpenDialog->selectedNameFilter(), QString("Text File (*.txt)"));

        // Removing the middle Save item shows that names follow positions, not history.
        form.PageControl->setCurrentWidget(form.TabSL);
        // The page had to be changed first, because the same command adds on the Found page and
        // deletes on the Save page.
        form.SaveListView->setCurrentIndex(form.SaveModel->index(1, 0));
        form.ItemSingleClick();
        form.opsShortCutClick();
        QCOMPARE(form.Style(), OutStyle::ShortCutFile);
        QCOMPARE(form.StatusPanel0->text(), QString("ShortCutFile"));
        QCOMPARE(form.FoundModel->Headers(), (QStringList{"FileName", "Found URL"}));
        QCOMPARE(MainFixture::Captions(*form.FoundModel), (QStringList{"URL 1", "URL 2", "URL 3"}));
        QCOMPARE(MainFixture::SubItems(*form.FoundModel),
                 (QStringList{"http://a/", "http://b/", "http://c/"}));
        // The c address was third and is now second, so it becomes "URL 2".
        QCOMPARE(MainFixture::Captions(*form.SaveModel), (QStringList{"URL 1", "URL 2"}));
        QCOMPARE(MainFixture::SubItems(*form.SaveModel), (QStringList{"http://a/", "http://c/"}));
        QCOMPARE(form.ItemCounter(), 4); // conversions leave the counter alone
        // Going back to shortcuts leaves the file filter as it was.
        QCOMPARE(form.OpenDialog->selectedNameFilter(), QString("Text File (*.txt)"));
    }

    void switchWithEmptyListsShowsTheNewLayout()
    {
        MainFixture f;
        TMainForm& form = f.Open();
        form.opsTextClick();
        QCOMPARE(form.FoundModel->columnCount(), 1);
        // With no items to convert, headers and column widths must still follow the new style.
        QCOMPARE(form.ListView->columnWidth(0), 200);
        QVERIFY(form.ExtractFromFile(f.Write("a.log", "http://x/\n")));
        QCOMPARE(MainFixture::Captions(*form.FoundModel), QStringList{"http://x/"});
        // A one-column item keeps its second field empty; the address is in the caption.
        QCOMPARE(form.FoundModel->Item(0).subItem, std::string());
        // Empties the lists again, so that the switch back is also made without items.
        form.FileClearClick();
        form.opsShortCutClick();
        QCOMPARE(form.FoundModel->columnCount(), 2);
        QCOMPARE(form.ListView->columnWidth(1), 200);
        QVERIFY(form.ExtractFromFile(f.Path("a.log")));
        // Numbering starts at 1 here, so the extraction made in the text style leaves no gap.
        QCOMPARE(MainFixture::Captions(*form.FoundModel), QStringList{"URL 1"});
    }

    void switchRestoresTheSavedTargetOfTheStyle()
    {
        MainFixture f;
        const QString folder = f.Path("out");
        // The folder and the file must really exist, since a saved target that is gone is not
        // shown.
        QDir(f.dir.path()).mkdir("out");
        const QString file = f.Write("list.txt", "");
        {
            // The inner block destroys the settings object before the window opens, and the values
            // must be stored before that opening. WriteText returns an empty string on success.
            IniSettings ini(f.IniPath());
            QVERIFY(ini.WriteText("Output", "Path", folder.toStdString()).empty());
            QVERIFY(ini.WriteText("Output", "File", file.toStdString()).empty());
        }
        TMainForm& form = f.Open();
        // The window opens in the shortcut style, which uses the saved folder; the text style uses
        // the saved file.
        QCOMPARE(form.Edit2->text(), folder);
        form.opsTextClick();
        QCOMPARE(form.Edit2->text(), file);
        // Typed text differs from both saved targets, so it reveals whether a click on the current
        // style reloads the field.
        form.Edit2->setText("typed");
        form.opsTextClick(); // the style in force: nothing changes
        QCOMPARE(form.Edit2->text(), QString("typed"));
        QVERIFY(form.opsText->isChecked());
        form.opsShortCutClick();
        QCOMPARE(form.Edit2->text(), folder);

        QVERIFY(QFile::remove(file)); // a saved target that is gone leaves the field empty
        form.opsTextClick();
        QVERIFY(form.Edit2->text().isEmpty());
    }

    void addAllTwiceAndDeleteAll()
    {
        MainFixture f;
        TMainForm& form = f.Open({f.Write("a.log", "http://a/\nhttp://b/\n")});
        form.ItemAllClick();
        // Adding does not look for duplicates: the second click appends the same two items again,
        // with their captions unchanged.
        form.ItemAllClick();
        QCOMPARE(MainFixture::Captions(*form.SaveModel),
                 (QStringList{"URL 1", "URL 2", "URL 1", "URL 2"}));
        QCOMPARE(MainFixture::SubItems(*form.SaveModel),
                 (QStringList{"http://a/", "http://b/", "http://a/", "http://b/"}));
        QCOMPARE(form.StatusPanel1->text(), QString(" 4 Items"));
        form.PageControl->setCurrentWidget(form.TabSL);
        // The menu action and its popup twin must change their text together when the page
        // changes.
        QCOMPARE(form.ItemAll->text(), QString("Delete Al&l"));
        QCOMPARE(form.PopAll->text(), QString("Delete Al&l"));
        QCOMPARE(form.ItemSingle->text(), QString("&Delete"));
        QCOMPARE(form.PopSingle->text(), QString("&Delete"));
        // The same handler now deletes, because the Save page is in front. The Found list must
        // keep its two items.
        form.ItemAllClick();
        QCOMPARE(form.SaveModel->Count(), 0);
        QCOMPARE(form.StatusPanel1->text(), QString(" \"No Item\""));
        QCOMPARE(form.FoundModel->Count(), 2);
    }

    void addAndDeleteNeedASelection()
    {
        MainFixture f;
        TMainForm& form = f.Open({f.Write("a.log", "http://a/\nhttp://b/\n")});
        // Nothing is selected yet, so the click must change neither the Save list nor its status
        // text.
        form.ItemSingleClick();
        QCOMPARE(form.SaveModel->Count(), 0);
        QCOMPARE(form.StatusPanel1->text(), QString(" \"No Item\""));
        form.ListView->setCurrentIndex(form.FoundModel->index(1, 0));
        form.ItemSingleClick();
        QCOMPARE(MainFixture::SubItems(*form.SaveModel), QStringList{"http://b/"});
        // The caption is copied from the Found list and not numbered anew: the only Save item is
        // called "URL 2".
        QCOMPARE(MainFixture::Captions(*form.SaveModel), QStringList{"URL 2"});
        QCOMPARE(form.StatusPanel1->text(), QString(" 1 Items"));
        form.PageControl->setCurrentWidget(form.TabSL);
        form.ItemSingleClick(); // nothing selected in the Save list
        QCOMPARE(form.SaveModel->Count(), 1);
        form.SaveListView->setCurrentIndex(form.SaveModel->index(0, 0));
        form.ItemSingleClick();
        QCOMPARE(form.SaveModel->Count(), 0);
    }

    void addInTextStyleCopiesTheUrl()
    {
        MainFixture f;
        TMainForm& form = f.Open({f.Write("a.log", "http://a/\n")});
        form.opsTextClick();
        // The selection is made after the switch, on the converted row.
        form.ListView->setCurrentIndex(form.FoundModel->index(0, 0));
        form.ItemSingleClick();
        QCOMPARE(MainFixture::Captions(*form.SaveModel), QStringList{"http://a/"});
        QCOMPARE(form.SaveModel->Headers(), QStringList{"Save URL"});
    }

    void menuStates()
    {
        MainFixture f;
        TMainForm& form = f.Open({f.Write("a.log", "http://a/\n")});
        // The same three commands exist once in the menu and once in the popup, and each set is
        // updated only by its own opening.
        const QList<QAction*> items{form.ItemSingle, form.ItemAll, form.ItemProperty};
        const QList<QAction*> pops{form.PopSingle, form.PopAll, form.PopProperty};

        form.MenuItemClick(); // items, no selection: only Add All
        QVERIFY(!form.ItemSingle->isEnabled());
        QVERIFY(form.ItemAll->isEnabled());
        QVERIFY(!form.ItemProperty->isEnabled());
        for (QAction* a : pops)
            QVERIFY(!a->isEnabled()); // the popup has its own opening

        form.ListView->setCurrentIndex(form.FoundModel->index(0, 0));
        // With a row selected, opening the popup enables its three actions.
        form.PopupMenuPopup();
        for (QAction* a : pops)
            QVERIFY(a->isEnabled());

        form.PageControl->setCurrentWidget(form.TabSL); // a page change disables all six
        for (QAction* a : items + pops)
            QVERIFY(!a->isEnabled());
        // Opening the menu works the states out again for the page in front. An empty Save list
        // leaves even Delete All disabled.
        form.MenuItemClick(); // the Save list is empty
        for (QAction* a : items)
            QVERIFY(!a->isEnabled());

        form.PageControl->setCurrentWidget(form.TabFL);
        QCOMPARE(form.ItemSingle->text(), QString("&Add"));
        QCOMPARE(form.PopAll->text(), QString("Add Al&l"));
        // The items stay, only the selection goes, so Add All remains enabled and Add does not.
        form.ListView->clearSelection();
        form.MenuItemClick();
        QVERIFY(form.ItemAll->isEnabled());
        QVERIFY(!form.ItemSingle->isEnabled());
    }

    void fileMenuStates()
    {
        MainFixture f;
        TMainForm& form = f.Open();
        form.MenuFileClick();
        QVERIFY(!form.FileClear->isEnabled());
        QVERIFY(!form.FileSave->isEnabled());
        QVERIFY(form.ExtractFromFile(f.Write("a.log", "http://a/\n")));
        // The states are set when the menu opens, so it has to be opened again after the
        // extraction.
        form.MenuFileClick();
        QVERIFY(form.FileClear->isEnabled());
    }
};

// Creates a QApplication, which the widgets in these tests need before they can be built.
QTEST_MAIN(TestLists)
#include "tst_lists.moc"
