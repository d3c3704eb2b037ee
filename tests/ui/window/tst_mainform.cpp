// The main window at start-up, its menus and status bar, the extraction commands, a close
// during a read, and its texts for translators and screen readers, driven through the real
// widgets.

#include "core/settings/IniSettings.h"
#include "support/MainFixture.h"
#include "support/PipeHelpers.h"
#include "support/UncutWidth.h"
#include "ui/lists/ColumnFit.h"
#include "ui/output/FolderBox.h"
#include "ui/propertybox/PropertyBox.h"
#include "ui/window/AboutBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QtTest>
#include <cstdio>
#include <sys/stat.h>

using namespace harvix;
using harvix::test::PassingWriter;
using harvix::test::PipeWatchdog;

namespace {

// Marks every text it is asked to translate: a text shown without the mark did not go
// through tr().
class MarkingTranslator : public QTranslator
{
public:
    // Put before the source text by translate(), so "&File" is shown as "»&File" and a text that
    // went round tr() is known by its first character.
    static constexpr QChar kMark = QChar(0x00bb);

    // A QTranslator that has loaded no file calls itself empty; this one has to pass as filled
    // although it makes its translations on the fly.
    bool isEmpty() const override { return false; }
    // Context, comment and number are ignored, so every request gets a marked answer and none
    // falls back to the plain source.
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return kMark + QString::fromUtf8(source);
    }
};

// The texts a user reads on `top` and its widgets (not inside the dialogs it owns), with where
// each was found.
QList<QPair<QString, QString>> ShownTexts(QWidget& top)
{
    QList<QPair<QString, QString>> texts;
    // Walks from the object up through its parents and says no on meeting a dialog other than
    // `top`. It is needed because findChildren goes down through all levels: a button inside the
    // window's file dialog would otherwise count as the window's. When `top` is itself a dialog,
    // it does not shut out its own children.
    const auto ownedByTop = [&](const QObject* object) {
        for (; object; object = object->parent()) {
            if (object != &top && qobject_cast<const QDialog*>(object))
                return false;
        }
        return true;
    };
    // Empty texts, such as those of buttons with only an icon, are left out, as there is nothing
    // in them to translate.
    const auto add = [&](const QString& where, const QString& text) {
        if (!text.isEmpty())
            texts << qMakePair(where, text);
    };
    add("title", top.windowTitle());
    // Menu titles are gathered here too, since the title of a QMenu is the text of its menuAction.
    for (const QAction* action : top.findChildren<QAction*>()) {
        if (ownedByTop(action) && !action->isSeparator())
            add(action->objectName(), action->text());
    }
    for (const QLabel* label : top.findChildren<QLabel*>()) {
        if (ownedByTop(label))
            add(label->objectName(), label->text());
    }
    for (const QAbstractButton* button : top.findChildren<QAbstractButton*>()) {
        if (ownedByTop(button))
            add(button->objectName(), button->text());
    }
    for (const QTabWidget* tabs : top.findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i)
            add(tabs->objectName(), tabs->tabText(i));
    }
    for (const QAbstractItemView* view : top.findChildren<QAbstractItemView*>()) {
        if (!ownedByTop(view) || !view->model())
            continue;
        // Column titles belong to the model and not to a child widget, so they are asked for
        // through headerData.
        for (int column = 0; column < view->model()->columnCount(); ++column)
            add(view->objectName(), view->model()->headerData(column, Qt::Horizontal).toString());
    }
    // File dialogs are skipped by the loops above as dialogs of their own. Only their title and
    // filters are added here, because the other texts in them are Qt's.
    for (const QFileDialog* dialog : top.findChildren<QFileDialog*>()) {
        add(dialog->objectName(), dialog->windowTitle());
        for (const QString& filter : dialog->nameFilters())
            add(dialog->objectName(), filter);
    }
    return texts;
}

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void startsEmptyInShortcutStyle()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        QCOMPARE(form.windowTitle(), QString("Harvix"));
        // The counter holds the number the next caption will get, so an empty list stands at 1.
        QCOMPARE(form.Lists().ItemCounter(), 1);
        // Compares addresses: the lists must use the very object that FindOutputFormat returns,
        // not an equal one.
        QCOMPARE(&form.Lists().Format(), FindOutputFormat("ShortCutFile"));
        QCOMPARE(form.Lists().Found().Count(), 0);
        QCOMPARE(form.Lists().Save().Count(), 0);
        QCOMPARE(form.Lists().Found().Headers(), (QStringList{"FileName", "Found URL"}));
        QCOMPARE(form.Lists().Save().Headers(), (QStringList{"FileName", "Save URL"}));
        // The width of the address column while there is nothing to fit; clearing the list brings
        // it back, as clearEmptiesOnlyTheFoundList checks.
        QCOMPARE(Child<UrlListView>(form, "ListView")->columnWidth(1), 200);
        QCOMPARE(Child<StatusBar>(form, "StatusBar")->PanelText(0), QString("ShortCutFile"));
        QCOMPARE(Child<StatusBar>(form, "StatusBar")->PanelText(1), QString(" \"No Item\""));
        // Ten characters: a leading space, two quotes and the seven of "No Item". The space is
        // part of the panel's text.
        QCOMPARE(Child<StatusBar>(form, "StatusBar")->PanelText(1).size(), 10);
        QCOMPARE(Child<QTabWidget>(form, "PageControl")->currentWidget(),
                 Child<QWidget>(form, "TabFL"));
        QCOMPARE(Child<QTabWidget>(form, "PageControl")->tabText(0), QString("Found List"));
        QCOMPARE(Child<QTabWidget>(form, "PageControl")->tabText(1), QString("Save List"));
        QVERIFY(!Child<QPushButton>(form, "SaveBtn")->isEnabled());
        QVERIFY(Child<QAction>(form, "opsShortCut")->isChecked());
        QVERIFY(!Child<QAction>(form, "opsText")->isChecked());
        // These commands work on listed addresses, so with empty lists they are off in the main
        // menu and in the popup menu alike.
        for (QAction* a : {Child<QAction>(form, "ItemSingle"), Child<QAction>(form, "ItemAll"),
                           Child<QAction>(form, "ItemProperty"), Child<QAction>(form, "PopSingle"),
                           Child<QAction>(form, "PopAll"), Child<QAction>(form, "PopProperty")})
            QVERIFY(!a->isEnabled());
        QCOMPARE(Child<QMenu>(form, "PopupMenu")->defaultAction(),
                 Child<QAction>(form, "PopProperty"));
        // Defaults of a first start without a settings file.
        QCOMPARE(form.frameGeometry(), QRect(50, 50, 600, 400));
        QCOMPARE(Child<UrlListView>(form, "ListView")->font().family(), QString("Courier New"));
        QCOMPARE(Child<UrlListView>(form, "ListView")->font().pointSize(), 11);
        QVERIFY(!Child<UrlListView>(form, "ListView")->font().bold() &&
                !Child<UrlListView>(form, "ListView")->font().italic());
        QCOMPARE(Child<UrlListView>(form, "SaveListView")->font(),
                 Child<UrlListView>(form, "ListView")->font());
        QCOMPARE(form.statusBar()->font(), Child<UrlListView>(form, "ListView")->font());
        QVERIFY(Child<QLineEdit>(form, "Edit2")->text().isEmpty());
    }

    // Each widget's name is the objectName of exactly one object of its kind, so a reader (and
    // every test) maps it back.
    void everyDesignNameResolvesOnce_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("name");
        // Makes one row per name in a space-separated list. Label1, OkBtn and others occur in
        // several boxes, so the owner is part of the row's name and the search is made within one
        // owner at a time.
        const auto rows = [](const char* owner, const char* type, const char* names) {
            for (const QString& name : QString(names).split(' '))
                QTest::addRow("%s %s", owner, qPrintable(name))
                    << owner << QByteArray(type) << name;
        };
        rows("MainForm", "QStatusBar", "StatusBar");
        rows("MainForm", "QTabWidget", "PageControl");
        rows("MainForm", "QWidget", "TabFL TabSL Panel1 Panel2");
        rows("MainForm", "QLabel", "Label1 Label2");
        rows("MainForm", "QLineEdit", "Edit1 Edit2");
        rows("MainForm", "QPushButton", "Button1 Button2 SaveBtn");
        rows("MainForm", "QTableView", "ListView SaveListView");
        rows("MainForm", "QFileDialog", "OpenDialog");
        rows("MainForm", "QMenuBar", "MainMenu");
        rows("MainForm", "QMenu", "MenuFile MenuItem N3 OptOutStyle Help1 PopupMenu");
        // The compiler joins these literals into one, so each line but the last needs its closing
        // space; without it the names on either side of the break would merge into one that no
        // object has.
        rows("MainForm", "QAction",
             "Create1 N4 FileClear FileOpen FileSaveTo FileSave N2 FileExit ItemSingle ItemAll "
             "ItemProperty OptFont opsShortCut opsText HelpContents N1 HelpAbout PopSingle PopAll "
             "PopProperty");
        rows("FolderBox", "QTreeView", "FolderView");
        rows("FolderBox", "QPushButton", "OkBtn CancelBtn");
        rows("PropertyBox", "QLabel", "Label1 Label2");
        rows("PropertyBox", "QLineEdit", "NameEdit URLEdit");
        rows("PropertyBox", "QPushButton", "OkBtn CancelBtn");
        rows("AboutBox", "QFrame", "InfoPanel");
        rows("AboutBox", "QLabel", "Label1 Label2 Label3");
        rows("AboutBox", "QPushButton", "OkBtn");
    }

    void everyDesignNameResolvesOnce()
    {
        QFETCH(QString, owner);
        QFETCH(QByteArray, type);
        QFETCH(QString, name);
        MainFixture f;
        // Stays null for "MainForm", and only then is the window opened. It is declared after `f`,
        // so a FolderBox is gone before the fixture whose dialogs it was given.
        std::unique_ptr<QObject> box;
        if (owner == "FolderBox")
            box = std::make_unique<FolderBox>(nullptr, f.IniPath(), QString(), f.dialogs);
        else if (owner == "PropertyBox")
            box = std::make_unique<PropertyBox>(nullptr, PropertyMode::NameAndUrl);
        else if (owner == "AboutBox")
            box = std::make_unique<AboutBox>();
        QObject& root = box ? *box : static_cast<QObject&>(f.Open());
        QCOMPARE(root.objectName(), owner);
        int found = 0;
        // inherits() also accepts derived classes, which is why the data can name a base type:
        // ListView is a UrlListView but is listed as a QTableView. An object of another kind with
        // the same name is not counted.
        for (QObject* child : root.findChildren<QObject*>(name))
            found += child->inherits(type.constData()) ? 1 : 0;
        QCOMPARE(found, 1);
    }

    // Every text of every box is fully visible: each label and button is at least as large as
    // it asks to be, and lies inside its parent. Run again with QT_SCALE_FACTOR=1.5 by CTest.
    void everyTextFits_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("About") << "About";
        QTest::newRow("property box") << "PropertyBox";
        QTest::newRow("folder box") << "FolderBox";
    }

    void everyTextFits()
    {
        QFETCH(QString, box);
        MainFixture f;
        std::unique_ptr<QDialog> dialog;
        if (box == "About")
            dialog = std::make_unique<AboutBox>();
        else if (box == "PropertyBox")
            dialog = std::make_unique<PropertyBox>(nullptr, PropertyMode::NameAndUrl);
        else
            dialog = std::make_unique<FolderBox>(nullptr, f.IniPath(), QString(), f.dialogs);
        // Layouts give the widgets their final geometry when the box is shown, so nothing can be
        // measured before this.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QList<QWidget*> texts;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            texts << label;
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            texts << button;
        QVERIFY(!texts.isEmpty());
        for (QWidget* text : texts) {
            const QString name = text->objectName();
            // A button asks for more than its text needs (styles give buttons a least width).
            const auto* button = qobject_cast<QAbstractButton*>(text);
            // The '&' is taken out first because it marks the mnemonic and is not drawn as a
            // letter: "&OK" is measured as "OK", plus 8 pixels of room. A label is held to its
            // full size hint.
            const int needed =
                button
                    ? button->fontMetrics().horizontalAdvance(QString(button->text()).remove('&')) +
                          8
                    : text->sizeHint().width();
            QVERIFY2(text->width() >= needed, qPrintable(name));
            QVERIFY2(text->height() >= text->minimumSizeHint().height(), qPrintable(name));
            // A widget's geometry is given in its parent's coordinates, so it can be compared with
            // the parent's rect as it is.
            QVERIFY2(text->parentWidget()->rect().contains(text->geometry()), qPrintable(name));
        }
    }

    void menusCarryTheirCaptionsAndShortcuts()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        QStringList menus;
        for (QAction* a : form.menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus, (QStringList{"&File", "&Item", "&Option", "&Help"}));
        QStringList file;
        // Open Recent is there only once something was read.
        for (QAction* a : Child<QMenu>(form, "MenuFile")->actions()) {
            // Entries that exist but are hidden are passed over, so the list holds what a user
            // sees at a first start.
            if (a->isVisible())
                file << (a->isSeparator() ? "-" : a->text());
        }
        QCOMPARE(file, (QStringList{"&Create", "-", "C&lear", "&Open...", "Save &To...", "&Save",
                                    "-", "E&xit"}));
        QCOMPARE(Child<QAction>(form, "FileOpen")->shortcut(), QKeySequence("Ctrl+O"));
        QCOMPARE(Child<QAction>(form, "FileSaveTo")->shortcut(), QKeySequence("Ctrl+T"));
        QCOMPARE(Child<QAction>(form, "FileSave")->shortcut(), QKeySequence("Ctrl+S"));
        // The space at the end belongs to the caption. The name in the status bar has none, so the
        // two cannot be compared as they stand.
        QCOMPARE(Child<QAction>(form, "opsShortCut")->text(), QString("&ShortCutFile "));
        QCOMPARE(Child<QAction>(form, "opsText")->text(), QString("&TextFile"));
        QStringList help;
        for (QAction* a : Child<QMenu>(form, "Help1")->actions())
            help << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(help, (QStringList{"&Contents", "-", "&About..."}));
    }

    void openMergesDeduplicatesAndRenumbers()
    {
        MainFixture f;
        const QString first = f.Write("a.log", "x http://b/ 1\nhttp://a/\nhttp://b/\n");
        const QString second = f.Write("b.txt", "http://c/\r\nhttp://a/\rhttp://A/\n");
        MainWindow& form = f.Open();
        // Two answers are queued, and each FileOpen below uses up the next one.
        f.log.openAnswers << first << second;

        Choose(form, "FileOpen");
        QCOMPARE(f.log.openTitles, QStringList{"Open Target File"});
        QCOMPARE(f.log.openFilters, QStringList{"Log File (*.log)"});
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://b/", "http://a/"}));
        QCOMPARE(MainFixture::Captions(form.Lists().Found()), (QStringList{"URL 1", "URL 2"}));
        QCOMPARE(Child<QLineEdit>(form, "Edit1")->text(), first);

        Choose(form, "FileOpen");
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://b/", "http://a/", "http://c/", "http://A/"}));
        QCOMPARE(MainFixture::Captions(form.Lists().Found()),
                 (QStringList{"URL 1", "URL 2", "URL 3", "URL 4"}));
        QCOMPARE(form.Lists().ItemCounter(), 5);
        QCOMPARE(Child<QLineEdit>(form, "Edit1")->text(), second);
        QVERIFY(f.log.errors.isEmpty());
    }

    void fileWithoutAddressesChangesNothing()
    {
        MainFixture f;
        const QString none = f.Write("none.log", "nothing here\nhttps://only.secure/\n");
        MainWindow& form = f.Open();
        // Finding no address is not a failure: the read succeeds, and with nothing added the
        // counter stays at 1. With the default settings an https address is not taken.
        QVERIFY(f.Read(form, none));
        QCOMPARE(form.Lists().Found().Count(), 0);
        QCOMPARE(form.Lists().ItemCounter(), 1);
    }

    void cancelledOpenDoesNothing()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        // An empty answer stands for a dialog that was cancelled, so neither the field nor the
        // list may change.
        f.log.openAnswers << QString();
        Choose(form, "FileOpen");
        QVERIFY(Child<QLineEdit>(form, "Edit1")->text().isEmpty());
        QCOMPARE(form.Lists().Found().Count(), 0);
    }

    void clearEmptiesOnlyTheFoundList()
    {
        MainFixture f;
        const QString log = f.Write("a.log", "http://a/\nhttp://b/\n");
        MainWindow& form = f.Open({log});
        // The entry is found by its object name, so a changed caption must not keep it from
        // working.
        Child<QAction>(form, "ItemAll")->setText("Add Al&l");
        Choose(form, "ItemAll");
        QCOMPARE(form.Lists().Save().Count(), 2);
        Choose(form, "FileClear");
        QCOMPARE(form.Lists().Found().Count(), 0);
        QCOMPARE(form.Lists().Save().Count(), 2);
        // Clearing starts the numbering again, so the next file read gets "URL 1" even though the
        // Save list still holds its two entries.
        QCOMPARE(form.Lists().ItemCounter(), 1);
        QCOMPARE(Child<UrlListView>(form, "ListView")->columnWidth(1), 200);
        const QString other = f.Write("c.log", "http://c/\n");
        QVERIFY(f.Read(form, other));
        QCOMPARE(MainFixture::Captions(form.Lists().Found()), QStringList{"URL 1"});
    }

    void unreadableFileIsReportedAndKeepsTheList()
    {
        MainFixture f;
        const QString log = f.Write("a.log", "http://a/\n");
        MainWindow& form = f.Open({log});
        const QString missing = f.Path("gone.log");
        // The second answer is a folder. Through File > Open that is an error, unlike a folder
        // that is dropped or given on the command line.
        f.log.openAnswers << missing << f.dir.path();
        Choose(form, "FileOpen");
        QCOMPARE(f.log.errors,
                 QStringList{
                     QString("Cannot open file \"%1\". No such file or directory").arg(missing)});
        Choose(form, "FileOpen");
        QCOMPARE(f.log.errors.size(), 2);
        QVERIFY(f.log.errors.at(1).contains(f.dir.path()));
        QVERIFY(f.log.errors.at(1).endsWith("Is a directory"));
        // The field shows the path that was tried last, even though it could not be read; the
        // Found list keeps what it had.
        QCOMPARE(Child<QLineEdit>(form, "Edit1")->text(), f.dir.path());
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://a/"});
    }

    void commandLineArgument_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("existing file") << true;
        QTest::newRow("missing file") << false;
    }

    void commandLineArgument()
    {
        QFETCH(bool, exists);
        MainFixture f;
        const QString log =
            exists ? f.Write("start.log", "http://one/\nhttp://two/\n") : f.Path("missing.log");
        const QString ignored = f.Write("second.log", "http://ignored/\n");
        // Only the first argument is read. The second file exists and holds an address, so reading
        // it would show up in the list.
        MainWindow& form = f.Open({log, ignored});
        QCOMPARE(Child<QLineEdit>(form, "Edit1")->text(), log);
        if (exists) {
            QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                     (QStringList{"http://one/", "http://two/"}));
            QVERIFY(f.log.errors.isEmpty());
            // After a successful start the open dialog begins in the folder of the file that was
            // read.
            QCOMPARE(f.OpenDialogFolder(form), QDir(f.dir.path()).absolutePath());
        } else {
            QCOMPARE(form.Lists().Found().Count(), 0);
            QCOMPARE(f.log.errors.size(), 1);
            QVERIFY(f.log.errors.at(0).contains(log));
        }
        // Either way no column is narrower than its header.
        UrlListView* list = Child<UrlListView>(form, "ListView");
        for (int column = 0; column < 2; ++column)
            QVERIFY(list->columnWidth(column) >= list->header()->sectionSizeHint(column));
    }

    // A file name that is not valid text is opened by its bytes.
    void fileNameThatIsNotText()
    {
        MainFixture f;
        // Neither byte can occur in UTF-8, so the name has no exact QString form and is handled as
        // a std::string throughout.
        const std::string path = f.dir.path().toStdString() + "/bad\xff\xfe.log";
        {
            std::FILE* file = std::fopen(path.c_str(), "wb");
            QVERIFY(file);
            std::fputs("http://bytes/\n", file);
            std::fclose(file);
        }
        // Built directly so that the path goes in as bytes; the fixture's Open is given QStrings
        // in the other tests. The wait is needed because the file is read in the background.
        MainWindow form(f.IniPath(), {path}, std::make_unique<FakeDialogs>(&f.log));
        QVERIFY(WaitForJobs(form));
        QVERIFY(f.log.errors.isEmpty());
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://bytes/"});
    }

    void columnsFitTheirWidestCell()
    {
        MainFixture f;
        const QString log = f.Write(
            "a.log", "http://short/\nhttp://a.much.longer.example/with/a/path?q=1\nhttp://mid/x\n");
        MainWindow& form = f.Open({log});
        // Measured apart from the code under test, so that WidestTextWidth is checked against an
        // outside figure and not against itself.
        const int widest = test::UncutWidth(Child<UrlListView>(form, "ListView")->font(),
                                            "http://a.much.longer.example/with/a/path?q=1");
        QCOMPARE(
            WidestTextWidth(form.Lists().Found(), 1, Child<UrlListView>(form, "ListView")->font()),
            widest);
        QCOMPARE(Child<UrlListView>(form, "ListView")->columnWidth(1),
                 FitToContentWidth(*Child<UrlListView>(form, "ListView"), form.Lists().Found(), 1));
        // Strictly wider than the text, since a column exactly as wide would leave the cell no
        // margin.
        QVERIFY(Child<UrlListView>(form, "ListView")->columnWidth(1) > widest);
        // Column 0 fits its header or its cells, whichever is wider.
        QCOMPARE(Child<UrlListView>(form, "ListView")->columnWidth(0),
                 std::max(Child<UrlListView>(form, "ListView")->header()->sectionSizeHint(0),
                          FitToContentWidth(*Child<UrlListView>(form, "ListView"),
                                            form.Lists().Found(), 0)));
    }

    void widestTextIsExactForAProportionalFont()
    {
        UrlListModel model;
        ListItems items;
        // Counting characters would pick the wrong one here: a few W are wider than many more i in
        // a proportional font. "AVAVAV" brings in pairs that may be kerned, and the last entry is
        // UTF-8 with characters outside ASCII.
        for (const char* text :
             {"WWWW", "iiiiiiiiiiiii", "AVAVAV", "llll", "caf\xc3\xa9 \xe2\x82\xac"})
            items.push_back({text, {}});
        model.Reset({"X"}, false, items);
        QFont font("Liberation Sans", 12);
        int widest = 0;
        for (const ListItem& item : items)
            widest =
                std::max(widest, test::UncutWidth(font, QString::fromUtf8(item.caption.c_str())));
        QCOMPARE(WidestTextWidth(model, 0, font), widest);
    }

    void fontChangeReachesListsAndStatusBar()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        QFont chosen("Liberation Serif", 20);
        chosen.setBold(true);
        f.log.fontAnswer = chosen;
        Choose(form, "OptFont");
        QCOMPARE(Child<UrlListView>(form, "ListView")->font(), chosen);
        QCOMPARE(Child<UrlListView>(form, "SaveListView")->font(), chosen);
        QCOMPARE(form.statusBar()->font(), chosen);
        const QFontMetrics metrics(chosen);
        // Height and panel width both derive from the font: its height plus 7, and the width of
        // the style's name plus 9. A new font therefore has to resize the bar and not just redraw
        // it.
        QCOMPARE(form.statusBar()->height(), metrics.height() + 7);
        QCOMPARE(Child<StatusBar>(form, "StatusBar")->PanelWidth(0),
                 metrics.horizontalAdvance("ShortCutFile") + 9);

        f.log.fontAnswer.reset(); // cancelled: nothing changes
        Choose(form, "OptFont");
        QCOMPARE(Child<UrlListView>(form, "ListView")->font(), chosen);
    }

    // The guide is opened where it lies (here the data folder's copy); with none anywhere,
    // the window says so instead of handing the browser a missing file.
    void helpOpensTheGuide_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("present") << true;
        QTest::newRow("missing") << false;
    }

    void helpOpensTheGuide()
    {
        QFETCH(bool, present);
        MainFixture f;
        QDir(f.dir.path()).mkpath("share/harvix");
        if (present)
            f.Write("share/harvix/help.html", "<html></html>");
        const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
        const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
        // Both search paths point into the test's folder, so a guide installed for the user or the
        // system cannot be found in its place.
        qputenv("XDG_DATA_HOME", f.Path("share").toUtf8());
        qputenv("XDG_DATA_DIRS", f.Path("share").toUtf8());
        MainWindow& form = f.Open();
        Choose(form, "HelpContents");
        // Put back before the checks, because a failed QCOMPARE leaves the function at once and
        // later tests would run with the changed paths.
        qputenv("XDG_DATA_HOME", oldHome);
        qputenv("XDG_DATA_DIRS", oldDirs);
        if (present) {
            QCOMPARE(f.log.opened,
                     QList<QUrl>{QUrl::fromLocalFile(f.Path("share/harvix/help.html"))});
            QCOMPARE(f.log.errors, QStringList());
        } else {
            QCOMPARE(f.log.opened, QList<QUrl>());
            QCOMPARE(f.log.errors.size(), 1);
            // Only the start and the end are compared; which of the searched folders the message
            // names is left open.
            QVERIFY(f.log.errors.at(0).startsWith("Cannot open file \""));
            QVERIFY(f.log.errors.at(0).endsWith("/help.html\". No such file or directory"));
        }
    }

    void aboutBoxShowsVersionAndCloses()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        form.show();
        bool seen = false;
        // Queued before the menu entry is chosen: the box is modal, so Choose does not return
        // until it closes, and this runs inside the box's own event loop. A failed check in here
        // leaves just the lambda, which is why `seen` is checked again at the end.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen = true;
            QCOMPARE(box->windowTitle(), QString("About"));
            // Centred on the window, with its frame.
            const QRect main = form.frameGeometry();
            const QSize frame = box->frameGeometry().size();
            // Half the spare room is added to the window's corner. With a window of 600 by 400 at
            // (50, 50) and a box of 300 by 200, x is (600 - 300) / 2 + 50 = 200 and y is (400 -
            // 200) / 2 + 50 = 150.
            QCOMPARE(box->pos(), QPoint((main.width() - frame.width()) / 2 + main.left(),
                                        (main.height() - frame.height()) / 2 + main.top()));
            QCOMPARE(box->findChild<QLabel*>("Label2")->text(), QString("Version " HARVIX_VERSION));
            // Closes the box; without this click Choose would keep waiting in the modal loop.
            Child<QPushButton>(*box, "OkBtn")->click();
        });
        Choose(form, "HelpAbout");
        QVERIFY(seen);
    }

    void exitClosesTheWindow()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        form.show();
        QVERIFY(form.isVisible());
        Choose(form, "FileExit");
        QVERIFY(!form.isVisible());
    }

    // Closing the window while it reads (the progress box is up) stops the read and then
    // closes as File > Exit would, settings written.
    void closeDuringAReadCancelsAndCloses()
    {
        MainFixture f;
        const QString first = f.Write("first.log", "http://a/\n");
        MainWindow& form = f.Open({first});
        form.show();
        const std::string pipe = f.Path("pipe").toStdString();
        // A read from a named pipe blocks while nothing is written to it, so the job lasts long
        // enough for the progress box to appear, which no small file would ensure.
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);

        // Polls from within the event loop that runs during the read, since the moment at which
        // the progress box appears is not known beforehand.
        QTimer timer;
        timer.setInterval(20);
        bool closedWhileReading = false;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* box = form.findChild<QProgressDialog*>(); box && box->isVisible()) {
                // Stopped first, so that the window is asked to close just once and everything
                // after that is its own doing.
                timer.stop();
                closedWhileReading = !form.close(); // refused for now: the read must stop first
            }
        });
        timer.start();
        bool read = true;
        {
            const PipeWatchdog watchdog([pipe] { PassingWriter(pipe); });
            read = f.Read(form, QString::fromStdString(pipe));
        }
        QVERIFY(closedWhileReading);
        // A cancelled read counts as failed for the caller, yet it reports no error and leaves the
        // list as the first file filled it.
        QVERIFY(!read);
        // Nobody calls close() a second time: the window has to remember the request and carry it
        // out once the read has stopped.
        QTRY_VERIFY(!form.isVisible());
        QVERIFY(f.log.errors.isEmpty());
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://a/"});
        // The default of 0 would come back if the key had not been written, so 600 shows that the
        // settings were saved on this way out as well.
        QCOMPARE(IniSettings(f.IniPath()).ReadInteger("Form", "Width", 0), 600);
    }

    // Translatable: every text of the window and its boxes comes through tr(). The program's
    // name is no text to translate.
    void everyTextCanBeTranslated()
    {
        MarkingTranslator translator;
        // Installed before any window is built, because the texts are translated as the widgets
        // are made. The guard is declared before `f`, so the translator stays installed until the
        // window and boxes are gone and is removed before it is destroyed itself.
        QCoreApplication::installTranslator(&translator);
        const auto removeTranslator =
            qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
        MainFixture f;
        MainWindow& form = f.Open({f.Write("a.log", "http://a/\n")});
        form.show();
        AboutBox about(&form);
        PropertyBox property(&form, PropertyMode::NameAndUrl, "URL 1", "http://a/");
        FolderBox folders(&form, f.IniPath(), f.dir.path(), f.dialogs);
        // The boxes are children of the window, but ShownTexts leaves out the contents of owned
        // dialogs, so each box gets a pass of its own.
        for (QWidget* top : QList<QWidget*>{&form, &about, &property, &folders}) {
            const QList<QPair<QString, QString>> texts = ShownTexts(*top);
            // Makes sure that texts were found at all; with an empty list the loop below would
            // pass without checking anything.
            QVERIFY(texts.size() > 3);
            for (const auto& [where, text] : texts) {
                if (text == "Harvix")
                    continue;
                QVERIFY2(text.startsWith(MarkingTranslator::kMark),
                         qPrintable(top->objectName() + " " + where + ": " + text));
            }
        }
    }

    // Every field and list is named for a screen reader, by a label linked to it or by itself.
    void fieldsAndListsHaveNames()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        // The window's own, not those inside the dialogs it owns; a list's header is part of it.
        QList<QWidget*> widgets;
        for (QLineEdit* edit : form.findChildren<QLineEdit*>()) {
            // A dialog is a window of its own, so window() tells its fields from those of the main
            // window even though findChildren returns both.
            if (edit->window() == &form)
                widgets << edit;
        }
        for (QAbstractItemView* view : form.findChildren<QAbstractItemView*>()) {
            if (view->window() == &form && !qobject_cast<QHeaderView*>(view))
                widgets << view;
        }
        // Shows that the search did collect the window's fields, as the loop below would accept an
        // empty list.
        QVERIFY(widgets.contains(Child<QLineEdit>(form, "Edit1")));
        // A label names a widget by being its buddy, and one such label is enough. A widget
        // without one has to bring an accessible name, as a screen reader would otherwise have
        // nothing to say for it.
        for (QWidget* widget : widgets) {
            bool labelled = false;
            for (const QLabel* label : form.findChildren<QLabel*>())
                labelled = labelled || label->buddy() == widget;
            QVERIFY2(labelled || !widget->accessibleName().isEmpty(),
                     widget->metaObject()->className());
        }
        QCOMPARE(Child<QLabel>(form, "Label1")->buddy(), Child<QLineEdit>(form, "Edit1"));
        QCOMPARE(Child<QLabel>(form, "Label2")->buddy(), Child<QLineEdit>(form, "Edit2"));
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
