// The main window at start-up, its menus and status bar, and the extraction commands, driven
// through the real widgets.

#include "MainFixture.h"
#include "shell/About.h"
#include "shell/ColumnFit.h"

#include <QAction>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace harvix;

// Each test starts from a fresh MainFixture, so settings, lists and logged dialogs do not carry
// over. Most commands are run by calling their handlers directly, with the dialog answers queued
// in f.log beforehand.
class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    // Opens without arguments and without a settings file, so what is checked here are the
    // built-in defaults.
    void startsEmptyInShortcutStyle()
    {
        MainFixture f;
        TMainForm& form = f.Open();
        QCOMPARE(form.windowTitle(), QString("Harvix"));
        QCOMPARE(form.ItemCounter(), 1);
        QCOMPARE(form.Style(), OutStyle::ShortCutFile);
        QCOMPARE(form.FoundModel->Count(), 0);
        QCOMPARE(form.SaveModel->Count(), 0);
        QCOMPARE(form.FoundModel->Headers(), (QStringList{"FileName", "Found URL"}));
        QCOMPARE(form.SaveModel->Headers(), (QStringList{"FileName", "Save URL"}));
        // The width of the URL column while the list is empty; it is fitted to the cells once
        // there are some.
        QCOMPARE(form.ListView->columnWidth(1), 200);
        QCOMPARE(form.StatusPanel0->text(), QString("ShortCutFile"));
        QCOMPARE(form.StatusPanel1->text(), QString(" \"No Item\""));
        // The leading blank counts: one blank, two quotes and the seven characters of No Item make
        // 10.
        QCOMPARE(form.StatusPanel1->text().size(), 10);
        QCOMPARE(form.PageControl->currentWidget(), form.TabFL);
        QCOMPARE(form.PageControl->tabText(0), QString("Found List"));
        QCOMPARE(form.PageControl->tabText(1), QString("Save List"));
        QVERIFY(!form.SaveBtn->isEnabled());
        QVERIFY(form.opsShortCut->isChecked());
        QVERIFY(!form.opsText->isChecked());
        // The item commands are disabled in the main menu and in the popup alike, as there is no
        // item to act on.
        for (QAction* a : {form.ItemSingle, form.ItemAll, form.ItemProperty, form.PopSingle,
                           form.PopAll, form.PopProperty})
            QVERIFY(!a->isEnabled());
        QCOMPARE(form.PopupMenu->defaultAction(), form.PopProperty);
        // Defaults of a first start without a settings file.
        QCOMPARE(form.frameGeometry(), QRect(50, 50, 600, 400));
        QCOMPARE(form.ListView->font().family(), QString("Courier New"));
        QCOMPARE(form.ListView->font().pointSize(), 11);
        QVERIFY(!form.ListView->font().bold() && !form.ListView->font().italic());
        // Both lists and the status bar share one font.
        QCOMPARE(form.SaveListView->font(), form.ListView->font());
        QCOMPARE(form.statusBar()->font(), form.ListView->font());
        QVERIFY(form.Edit2->text().isEmpty());
    }

    // Compares the raw captions, in which "&" marks the access key, and writes "-" for a separator
    // so that its position is checked too.
    void menusCarryTheirCaptionsAndShortcuts()
    {
        MainFixture f;
        TMainForm& form = f.Open();
        QStringList menus;
        for (QAction* a : form.menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus, (QStringList{"&File", "&Item", "&Option", "&Help"}));
        QStringList file;
        for (QAction* a : form.MenuFile->actions())
            file << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(file, (QStringList{"&Create", "-", "C&lear", "&Open...", "Save &To...", "&Save",
                                    "-", "E&xit"}));
        QCOMPARE(form.FileOpen->shortcut(), QKeySequence("Ctrl+O"));
        QCOMPARE(form.FileSaveTo->shortcut(), QKeySequence("Ctrl+T"));
        QCOMPARE(form.FileSave->shortcut(), QKeySequence("Ctrl+S"));
        // The trailing blank is part of the caption.
        QCOMPARE(form.opsShortCut->text(), QString("&ShortCutFile "));
        QCOMPARE(form.opsText->text(), QString("&TextFile"));
        QStringList help;
        for (QAction* a : form.Help1->actions())
            help << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(help, (QStringList{"&Contents", "-", "&About..."}));
    }

    void openMergesDeduplicatesAndRenumbers()
    {
        MainFixture f;
        const QString first = f.Write("a.log", "x http://b/ 1\nhttp://a/\nhttp://b/\n");
        const QString second = f.Write("b.txt", "http://c/\r\nhttp://a/\rhttp://A/\n");
        TMainForm& form = f.Open();
        // Each FileOpenClick uses up one answer, in this order.
        f.log.openAnswers << first << second;

        form.FileOpenClick();
        QCOMPARE(f.log.openTitles, QStringList{"Open Target File"});
        QCOMPARE(f.log.openFilters, QStringList{"Log File (*.log)"});
        QCOMPARE(MainFixture::SubItems(*form.FoundModel), (QStringList{"http://b/", "http://a/"}));
        QCOMPARE(MainFixture::Captions(*form.FoundModel), (QStringList{"URL 1", "URL 2"}));
        QCOMPARE(form.Edit1->text(), first);

        form.FileOpenClick();
        QCOMPARE(MainFixture::SubItems(*form.FoundModel),
                 (QStringList{"http://b/", "http://a/", "http://c/", "http://A/"}));
        QCOMPARE(MainFixture::Captions(*form.FoundModel),
                 (QStringList{"URL 1", "URL 2", "URL 3", "URL 4"}));
        // The counter holds the number for the next item, so four items leave it at 5.
        QCOMPARE(form.ItemCounter(), 5);
        QCOMPARE(form.Edit1->text(), second);
        QVERIFY(f.log.errors.isEmpty());
    }

    // Finding nothing is not a failure: the file could be read, so the result is true. The https
    // address is not picked up.
    void fileWithoutAddressesChangesNothing()
    {
        MainFixture f;
        const QString none = f.Write("none.log", "nothing here\nhttps://only.secure/\n");
        TMainForm& form = f.Open();
        QVERIFY(form.ExtractFromFile(none));
        QCOMPARE(form.FoundModel->Count(), 0);
        QCOMPARE(form.ItemCounter(), 1);
    }

    void cancelledOpenDoesNothing()
    {
        MainFixture f;
        TMainForm& form = f.Open();
        // A null string stands for a cancelled dialog.
        f.log.openAnswers << QString();
        form.FileOpenClick();
        QVERIFY(form.Edit1->text().isEmpty());
        QCOMPARE(form.FoundModel->Count(), 0);
    }

    void clearEmptiesOnlyTheFoundList()
    {
        MainFixture f;
        const QString log = f.Write("a.log", "http://a/\nhttp://b/\n");
        TMainForm& form = f.Open({log});
        form.ItemAll->setText("Add Al&l");
        // Fills the Save list first, so there is something that the clear must leave alone.
        form.ItemAllClick();
        QCOMPARE(form.SaveModel->Count(), 2);
        form.FileClearClick();
        QCOMPARE(form.FoundModel->Count(), 0);
        QCOMPARE(form.SaveModel->Count(), 2);
        QCOMPARE(form.ItemCounter(), 1);
        // With no cells left to fit, the column goes back to its starting width.
        QCOMPARE(form.ListView->columnWidth(1), 200);
        const QString other = f.Write("c.log", "http://c/\n");
        QVERIFY(form.ExtractFromFile(other));
        // The counter went back to 1, so numbering starts over and does not carry on at 3.
        QCOMPARE(MainFixture::Captions(*form.FoundModel), QStringList{"URL 1"});
    }

    // Fails twice, first with a missing file and then with a folder given as the file. Each
    // attempt adds one error and leaves the item loaded from the argument in place.
    void unreadableFileIsReportedAndKeepsTheList()
    {
        MainFixture f;
        const QString log = f.Write("a.log", "http://a/\n");
        TMainForm& form = f.Open({log});
        const QString missing = f.Path("gone.log");
        f.log.openAnswers << missing << f.dir.path();
        form.FileOpenClick();
        QCOMPARE(f.log.errors,
                 QStringList{
                     QString("Cannot open file \"%1\". No such file or directory").arg(missing)});
        form.FileOpenClick();
        QCOMPARE(f.log.errors.size(), 2);
        QVERIFY(f.log.errors.at(1).contains(f.dir.path()));
        QVERIFY(f.log.errors.at(1).endsWith("Is a directory"));
        // The path field shows the file last asked for, even though it could not be read.
        QCOMPARE(form.Edit1->text(), f.dir.path());
        QCOMPARE(MainFixture::SubItems(*form.FoundModel), QStringList{"http://a/"});
    }

    void commandLineArgument_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("existing file") << true;
        QTest::newRow("missing file") << false;
    }

    // The first argument is the file to load; a second one is ignored, even though that file
    // exists. A missing file still appears in the path field and gives one error and an empty
    // list.
    void commandLineArgument()
    {
        QFETCH(bool, exists);
        MainFixture f;
        const QString log =
            exists ? f.Write("start.log", "http://one/\nhttp://two/\n") : f.Path("missing.log");
        const QString ignored = f.Write("second.log", "http://ignored/\n");
        TMainForm& form = f.Open({log, ignored});
        QCOMPARE(form.Edit1->text(), log);
        if (exists) {
            QCOMPARE(MainFixture::SubItems(*form.FoundModel),
                     (QStringList{"http://one/", "http://two/"}));
            QVERIFY(f.log.errors.isEmpty());
            // The open dialog starts in the folder of the file given as argument.
            QCOMPARE(QDir(form.OpenDialog->directory()).absolutePath(), f.dir.path());
        } else {
            QCOMPARE(form.FoundModel->Count(), 0);
            QCOMPARE(f.log.errors.size(), 1);
            QVERIFY(f.log.errors.at(0).contains(log));
        }
    }

    void columnsFitTheirWidestCell()
    {
        MainFixture f;
        const QString log = f.Write(
            "a.log", "http://short/\nhttp://a.much.longer.example/with/a/path?q=1\nhttp://mid/x\n");
        TMainForm& form = f.Open({log});
        const QFontMetrics metrics(form.ListView->font());
        // Measured here straight from the font, so WidestTextWidth is checked against an
        // independent number.
        const int widest =
            metrics.horizontalAdvance("http://a.much.longer.example/with/a/path?q=1");
        QCOMPARE(WidestTextWidth(*form.FoundModel, 1, form.ListView->font()), widest);
        QCOMPARE(form.ListView->columnWidth(1),
                 FitToContentWidth(*form.ListView, *form.FoundModel, 1));
        // The column has to be wider than the bare text, as the cell needs a margin around it.
        QVERIFY(form.ListView->columnWidth(1) > widest);
        // Column 0 fits its header or its cells, whichever is wider.
        QCOMPARE(form.ListView->columnWidth(0),
                 std::max(form.ListView->header()->sectionSizeHint(0),
                          FitToContentWidth(*form.ListView, *form.FoundModel, 0)));
    }

    // In a proportional font the longest text need not be the widest: thirteen narrow letters
    // compete here with four wide ones. The expected value is therefore found by measuring each
    // text in full.
    void widestTextIsExactForAProportionalFont()
    {
        UrlListModel model;
        std::vector<ListItem> items;
        // The texts mix wide letters, narrow letters, pairs that may be kerned, and multi-byte
        // UTF-8, which has to be decoded before it is measured.
        for (const char* text :
             {"WWWW", "iiiiiiiiiiiii", "AVAVAV", "llll", "caf\xc3\xa9 \xe2\x82\xac"})
            items.push_back({text, {}});
        model.Reset({"X"}, items);
        QFont font("Liberation Sans", 12);
        const QFontMetrics metrics(font);
        int widest = 0;
        for (const ListItem& item : items)
            widest = std::max(widest,
                              metrics.horizontalAdvance(QString::fromUtf8(item.caption.c_str())));
        QCOMPARE(WidestTextWidth(model, 0, font), widest);
    }

    // One choice in the font dialog has to reach both lists and the status bar, whose height and
    // first panel are then sized from the new font.
    void fontChangeReachesListsAndStatusBar()
    {
        MainFixture f;
        TMainForm& form = f.Open();
        QFont chosen("Liberation Serif", 20);
        chosen.setBold(true);
        f.log.fontAnswer = chosen;
        form.OptFontClick();
        QCOMPARE(form.ListView->font(), chosen);
        QCOMPARE(form.SaveListView->font(), chosen);
        QCOMPARE(form.statusBar()->font(), chosen);
        const QFontMetrics metrics(chosen);
        // A font 30 pixels high gives a bar of 37, and a caption 120 wide gives a first panel of
        // 129.
        QCOMPARE(form.statusBar()->height(), metrics.height() + 7);
        QCOMPARE(form.StatusPanel0->width(), metrics.horizontalAdvance("ShortCutFile") + 9);

        f.log.fontAnswer.reset(); // cancelled: nothing changes
        form.OptFontClick();
        QCOMPARE(form.ListView->font(), chosen);
    }

    // The fake dialogs record the address instead of opening it. Just the end of the path is
    // compared, because the folder depends on where the test program lies.
    void helpOpensThePageBesideTheProgram()
    {
        MainFixture f;
        TMainForm& form = f.Open();
        form.HelpContentsClick();
        QCOMPARE(f.log.opened.size(), 1);
        QVERIFY(f.log.opened.at(0).isLocalFile());
        QVERIFY(f.log.opened.at(0).toLocalFile().endsWith("/help.html"));
    }

    void aboutBoxShowsVersionAndCloses()
    {
        MainFixture f;
        TMainForm& form = f.Open();
        form.show();
        bool seen = false;
        // Queued before the box is opened, because HelpAboutClick does not return until the box
        // closes. The timer fires inside the box's own event loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
            // If another widget or none is modal, the lambda ends here and seen stays false, so
            // the check after the call fails as well.
            QVERIFY(box);
            seen = true;
            QCOMPARE(box->windowTitle(), QString("About"));
            // The box sits 50 pixels in from the left of the frame and as far down as the list
            // begins. A frame at (50, 50) with the list at 60 gives (100, 110).
            QCOMPARE(box->pos(),
                     QPoint(form.frameGeometry().left() + 50,
                            form.frameGeometry().top() + form.ListView->geometry().top()));
            // The two literals are joined at compile time, so HARVIX_VERSION has to be a string
            // literal.
            QCOMPARE(box->findChild<QLabel*>("Label2")->text(), QString("Version " HARVIX_VERSION));
            // Ends the modal loop and lets HelpAboutClick return.
            box->OkBtn->click();
        });
        form.HelpAboutClick();
        QVERIFY(seen);
    }

    void exitClosesTheWindow()
    {
        MainFixture f;
        TMainForm& form = f.Open();
        form.show();
        // Makes sure the window was visible before the exit; otherwise the last check would pass
        // without the command doing anything.
        QVERIFY(form.isVisible());
        form.FileExitClick();
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
