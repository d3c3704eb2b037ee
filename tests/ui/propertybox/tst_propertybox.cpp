// The property box: editing the selected item of either list, and File > Create writing one
// shortcut into the desktop folder, driven through the real widgets.

#include "support/AnswerBox.h"
#include "support/FileBytes.h"
#include "support/FindChild.h"
#include "support/MainFixture.h"
#include "ui/common/DialogHost.h"
#include "ui/propertybox/PropertyBox.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <cstdio>
#include <fstream>
#include <functional>

using namespace harvix;
using harvix::test::ReadAll;

namespace {

// Answers the property box that `open` shows; true when one appeared.
bool AnswerBox(const std::function<void()>& open, const std::function<void(PropertyBox&)>& answer)
{
    // Qualified, because this function has the same name as the template it calls; all it adds is
    // the type of dialog to wait for.
    return harvix::test::AnswerBox<PropertyBox>(open, answer);
}

// A window whose Found list holds http://a/ and http://b/ as "URL 1" and "URL 2", with its
// desktop folder in the test folder.
MainWindow& OpenWithTwoItems(MainFixture& f)
{
    // One address per line, so the items are numbered in that order. The desktop folder is made
    // inside the test folder, which lets the Create tests count its entries without touching the
    // real desktop.
    const QString log = f.Write("a.log", "http://a/\nhttp://b/\n");
    MainWindow& form = f.Open({log});
    form.SetDesktopFolder(f.Path("Desktop").toStdString());
    QDir(f.dir.path()).mkdir("Desktop");
    form.show();
    return form;
}

// The row is one of the view's own model. In a sorted list it need not be the item's index in the
// list: the sort test below ends with row 2 showing item 0.
void Select(QAbstractItemView* view, int row)
{
    view->setCurrentIndex(view->model()->index(row, 0));
}

// Hidden entries count too, so a temporary file left behind by a failed write would show up. A
// folder that does not exist gives an empty list, the same as an empty one.
QStringList DesktopEntries(const MainFixture& f)
{
    return QDir(f.Path("Desktop"))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// The first tests run the box on its own; the later ones open it from a window by mouse, key or
// menu, fill it in through its widgets, and then compare the lists, the messages logged by the
// fixture and the files on disk.
class TestPropertyBox : public QObject
{
    Q_OBJECT

private slots:
    // Without a window: the fields as given, and what they hold once confirmed.
    void boxAloneFillsAndReturnsItsFields_data()
    {
        // The mode goes through the table as an int, a type the test data already handles, and is
        // cast back in the test.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<bool>("nameEnabled");
        QTest::newRow("create") << int(PropertyMode::Create) << "Site" << true;
        QTest::newRow("name and URL") << int(PropertyMode::NameAndUrl) << "Site" << true;
        // The test passes "Site" as the name in this row too: in this mode the box must leave the
        // name field empty and disabled instead of showing it.
        QTest::newRow("URL only") << int(PropertyMode::UrlOnly) << "" << false;
    }

    void boxAloneFillsAndReturnsItsFields()
    {
        QFETCH(int, mode);
        QFETCH(QString, shownName);
        QFETCH(bool, nameEnabled);
        // No parent and no dialog host are given, so what is checked here depends on the
        // constructor's arguments alone.
        PropertyBox box(nullptr, PropertyMode(mode), "Site", "http://a/");
        QCOMPARE(box.windowTitle(), QString("PropertyBox"));
        QCOMPARE(Child<QLineEdit>(box, "NameEdit")->text(), shownName);
        QCOMPARE(Child<QLineEdit>(box, "URLEdit")->text(), QString("http://a/"));
        QCOMPARE(Child<QLineEdit>(box, "NameEdit")->isEnabled(), nameEnabled);
        QCOMPARE(Child<QLabel>(box, "Label1")->isEnabled(), nameEnabled);
        QCOMPARE(Child<QLabel>(box, "Label2")->text(), QString("URL"));

        int result = -1;
        // exec() does not return until the box closes, so the typing is queued first and runs
        // inside the box's own event loop. With the box as context, the call is dropped if the box
        // is gone.
        QTimer::singleShot(0, &box, [&] {
            Child<QLineEdit>(box, "URLEdit")->setText("http://b/");
            QTest::keyClick(Child<QLineEdit>(box, "URLEdit"), Qt::Key_Return); // the default
        });
        result = box.exec();
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(box.Url(), QString("http://b/"));
        // In URL only mode this is the empty text, not the "Site" that was passed in: the name
        // comes back as the field showed it.
        QCOMPARE(box.Name(), shownName);

        // The same box is run a second time, so an earlier OK must not leave a result that Cancel
        // fails to replace.
        QTimer::singleShot(0, &box, [&] { Child<QPushButton>(box, "CancelBtn")->click(); });
        QCOMPARE(box.exec(), int(QDialog::Rejected));
    }

    // A line break or another control character in a field that is used would add lines to
    // the file: OK says so and the box stays open until the field is put right.
    // A screen reader names each field after the label in front of it, the count rows too.
    void fieldsAreNamedByTheirLabels()
    {
        PropertyBox box(nullptr, PropertyMode::NameAndUrl, "URL 1", "http://a/");
        // The tally brings in the count and first-seen rows, so all four fields are there to be
        // checked at once.
        box.ShowTally("3", "a.log, line 1");
        QMap<QString, QString> names;
        for (const QLabel* label : box.findChildren<QLabel*>()) {
            // The cast gives null for a label without a buddy as well as for one whose buddy is
            // not a line edit; either fails with the label's text as the message.
            auto* field = qobject_cast<QLineEdit*>(label->buddy());
            QVERIFY2(field, qPrintable(label->text()));
            QCOMPARE(field->accessibleName(), label->text());
            names[field->objectName()] = field->accessibleName();
        }
        // Comparing the whole map also catches a field that no label points to, since it would be
        // missing here. Keyed by object name, the map does not depend on the order in which the
        // labels are found.
        QCOMPARE(names, (QMap<QString, QString>{{"NameEdit", "FileName"},
                                                {"URLEdit", "URL"},
                                                {"CountEdit", "Count"},
                                                {"FirstSeenEdit", "First Seen"}}));
    }

    void controlCharactersKeepTheBoxOpen_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message"); // empty: accepted at once
        // The message names the fields in use: both when the name can be edited, the URL alone
        // when it cannot.
        const QString both =
            "The FileName and the URL cannot contain line breaks or other control characters.";
        const QString urlOnly = "The URL cannot contain line breaks or other control characters.";
        QTest::newRow("create, CR LF in the name") << int(PropertyMode::Create) << "a\r\nb"
                                                   << "http://a/" << both;
        // Written as it stands, this address would end its line in the shortcut file and put
        // IconFile=x on the next one, as a key of its own.
        QTest::newRow("create, CR LF in the URL") << int(PropertyMode::Create) << "a"
                                                  << "http://a/\r\nIconFile=x" << both;
        QTest::newRow("edit, LF in the URL") << int(PropertyMode::NameAndUrl) << "a"
                                             << "http://a/\n[x]" << both;
        QTest::newRow("edit, tab in the name") << int(PropertyMode::NameAndUrl) << "a\tb"
                                               << "http://a/" << both;
        // DEL is 0x7F, above the printable ASCII characters, so a check for codes below the space
        // alone would let it through.
        QTest::newRow("URL only, DEL in the URL") << int(PropertyMode::UrlOnly) << ""
                                                  << "http://a/\x7f" << urlOnly;
        QTest::newRow("fine") << int(PropertyMode::NameAndUrl) << "a b"
                              << "http://a/?q=1"
                              << "";
    }

    void controlCharactersKeepTheBoxOpen()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, message);
        // Takes the place of a real message box, which would wait for an answer while the timer's
        // function below is still running. It is declared before the box that holds its address,
        // so it outlives it.
        struct Recorder : DialogHost
        {
            QStringList messages;
            void ShowMessage(QWidget*, const QString& text) override { messages << text; }
        } dialogs;
        PropertyBox box(nullptr, PropertyMode(mode), name, url, &dialogs);
        QStringList seen;
        bool stayedOpen = false;
        // The messages and the state are taken right after the first OK, before the fields are put
        // right, so the second OK cannot affect them. In the "fine" row the first OK has already
        // closed the box, and the steps after it change nothing that is checked.
        QTimer::singleShot(0, &box, [&] {
            Child<QPushButton>(box, "OkBtn")->click();
            seen = dialogs.messages;
            // exec() starts with a result of 0 and accepting sets it to 1, so a visible box with 0
            // has been neither accepted nor closed.
            stayedOpen = box.isVisible() && box.result() == 0;
            Child<QLineEdit>(box, "NameEdit")->setText("fixed");
            Child<QLineEdit>(box, "URLEdit")->setText("http://fixed/");
            Child<QPushButton>(box, "OkBtn")->click();
        });
        QCOMPARE(box.exec(), int(QDialog::Accepted));
        if (message.isEmpty()) {
            QCOMPARE(seen, QStringList());
            QCOMPARE(stayedOpen, false);
        } else {
            QCOMPARE(seen, QStringList{message});
            QVERIFY(stayedOpen);
            // Shows that a refusal does not spoil the box: the mended text is what it hands back.
            QCOMPARE(box.Url(), QString("http://fixed/"));
        }
    }

    void doubleClickEditsNameAndUrl_data()
    {
        QTest::addColumn<bool>("savePage");
        QTest::newRow("Found list") << false;
        QTest::newRow("Save list") << true;
    }

    void doubleClickEditsNameAndUrl()
    {
        QFETCH(bool, savePage);
        MainFixture f;
        MainWindow& form = OpenWithTwoItems(f);
        // Fills the Save list while the Found list keeps its items. Both must hold the two
        // addresses, or the check that the other list is untouched would prove nothing.
        Choose(form, "ItemAll");
        if (savePage)
            Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
        UrlListView* view = Child<UrlListView>(form, savePage ? "SaveListView" : "ListView");
        UrlListModel& edited = savePage ? form.Lists().Save() : form.Lists().Found();
        UrlListModel& other = savePage ? form.Lists().Found() : form.Lists().Save();
        Select(view, 1);
        // Column 1 is the address. The double click lands there and not on the name, yet the box
        // still starts in the name field.
        const QRect cell = view->visualRect(view->model()->index(1, 1));
        QVERIFY(cell.isValid());

        // The test's mouse events carry their own position and the box is placed by the cursor, so
        // the cursor is moved to the same point. With the cursor at (300, 200) the box must stand
        // at (250, 150).
        const QPoint cursor = view->viewport()->mapToGlobal(cell.center());
        QCursor::setPos(cursor);
        QVERIFY(AnswerBox(
            [&] {
                // A double click reaches a widget as a plain click followed by a double-click
                // event, so both are sent to the same point.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            },
            [&](PropertyBox& box) {
                QCOMPARE(box.windowTitle(), QString("PropertyBox"));
                QCOMPARE(box.Mode(), PropertyMode::NameAndUrl);
                // The size is that of the box without its window frame, while pos() on the next
                // line is the corner with the frame.
                QCOMPARE(box.size(), QSize(442, 114));
                QCOMPARE(box.pos(), cursor - QPoint(50, 50));
                QVERIFY(Child<QLineEdit>(box, "NameEdit")->isEnabled());
                QCOMPARE(box.focusWidget(), Child<QLineEdit>(box, "NameEdit"));
                QCOMPARE(Child<QLineEdit>(box, "NameEdit")->text(), QString("URL 2"));
                QCOMPARE(Child<QLineEdit>(box, "URLEdit")->text(), QString("http://b/"));
                Child<QLineEdit>(box, "NameEdit")->setText("My site");
                Child<QLineEdit>(box, "URLEdit")->setText("http://new.example/x");
                Child<QPushButton>(box, "OkBtn")->click();
            }));
        // Only the list of the current page takes the edit. The lists hold copies of the items, so
        // the other one still shows the old name and address.
        QCOMPARE(MainFixture::Captions(edited), (QStringList{"URL 1", "My site"}));
        QCOMPARE(MainFixture::SubItems(edited), (QStringList{"http://a/", "http://new.example/x"}));
        QCOMPARE(MainFixture::Captions(other), (QStringList{"URL 1", "URL 2"}));
        QCOMPARE(MainFixture::SubItems(other), (QStringList{"http://a/", "http://b/"}));
    }

    void enterEditsTheUrlInTextStyle()
    {
        MainFixture f;
        MainWindow& form = OpenWithTwoItems(f);
        // This style makes the edit box open in URL only mode; the item itself is picked in the
        // same way as in the other styles.
        Choose(form, "opsText");
        Select(Child<UrlListView>(form, "ListView"), 0);
        Child<UrlListView>(form, "ListView")->setFocus();

        QVERIFY(AnswerBox(
            [&] { QTest::keyClick(Child<UrlListView>(form, "ListView"), Qt::Key_Return); },
            [&](PropertyBox& box) {
                QCOMPARE(box.Mode(), PropertyMode::UrlOnly);
                // Opened by key, the box is placed by the window and not by the cursor. For a
                // window whose frame starts at (100, 60) that is (180, 209).
                const QRect main = form.frameGeometry();
                QCOMPARE(box.pos(), QPoint(main.left() + 80, main.top() + 49 + 100));
                QVERIFY(!Child<QLabel>(box, "Label1")->isEnabled());
                QVERIFY(!Child<QLineEdit>(box, "NameEdit")->isEnabled());
                QVERIFY(Child<QLineEdit>(box, "NameEdit")->text().isEmpty());
                QCOMPARE(Child<QLineEdit>(box, "URLEdit")->text(), QString("http://a/"));
                Child<QLineEdit>(box, "URLEdit")->setText("http://changed/");
                // Enter in the field presses the default button.
                QTest::keyClick(Child<QLineEdit>(box, "URLEdit"), Qt::Key_Return);
            }));
        // In this style the address is the caption and the second column is empty, so the edit
        // must land in the caption and leave the sub-item blank.
        QCOMPARE(MainFixture::Captions(form.Lists().Found()),
                 (QStringList{"http://changed/", "http://b/"}));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), (QStringList{"", ""}));
    }

    void nothingSelectedOpensNothing()
    {
        MainFixture f;
        MainWindow& form = OpenWithTwoItems(f);
        Child<UrlListView>(form, "ListView")->setFocus();
        // The helper gives false when no box appeared, so the answer passed in has nothing to do.
        // Both ways to the box are tried, the key and the menu, since each could skip the check
        // for a selection.
        QVERIFY(!AnswerBox(
            [&] { QTest::keyClick(Child<UrlListView>(form, "ListView"), Qt::Key_Return); },
            [](PropertyBox&) {}));
        QVERIFY(!AnswerBox([&] { Choose(form, "ItemProperty"); }, [](PropertyBox&) {}));

        // A selection in the Found list does not count while the Save list is current.
        Select(Child<UrlListView>(form, "ListView"), 0);
        Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
        QVERIFY(!AnswerBox([&] { Choose(form, "ItemProperty"); }, [](PropertyBox&) {}));
        QCOMPARE(MainFixture::Captions(form.Lists().Found()), (QStringList{"URL 1", "URL 2"}));
    }

    void cancelChangesNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("name and URL") << int(PropertyMode::NameAndUrl);
        QTest::newRow("URL only") << int(PropertyMode::UrlOnly);
        QTest::newRow("create") << int(PropertyMode::Create);
    }

    void cancelChangesNothing()
    {
        QFETCH(int, mode);
        MainFixture f;
        MainWindow& form = OpenWithTwoItems(f);
        // The edit box takes its mode from the output style, so URL only is reached by changing
        // the style and not by asking for it.
        if (PropertyMode(mode) == PropertyMode::UrlOnly)
            Choose(form, "opsText");
        Select(Child<UrlListView>(form, "ListView"), 0);
        // A copy taken before the box opens; only its size is used, to show that no item was added
        // or lost.
        const ListItems before = form.Lists().Found().Items();

        QVERIFY(AnswerBox(
            [&] {
                if (PropertyMode(mode) == PropertyMode::Create)
                    Choose(form, "Create1");
                else
                    Choose(form, "ItemProperty");
            },
            [&](PropertyBox& box) {
                // Makes sure that the menu item and style chosen above really led to the mode this
                // row is about.
                QCOMPARE(int(box.Mode()), mode);
                // Both fields are filled in by code, which works on a disabled field too, so that
                // Cancel has something to throw away in every mode.
                Child<QLineEdit>(box, "NameEdit")->setText("Other");
                Child<QLineEdit>(box, "URLEdit")->setText("http://other/");
                Child<QPushButton>(box, "CancelBtn")->click();
            }));
        // In TextFile style the captions are the addresses themselves, hence the two expectations.
        QCOMPARE(MainFixture::Captions(form.Lists().Found()),
                 PropertyMode(mode) == PropertyMode::UrlOnly
                     ? (QStringList{"http://a/", "http://b/"})
                     : (QStringList{"URL 1", "URL 2"}));
        QCOMPARE(form.Lists().Found().Count(), int(before.size()));
        QVERIFY(DesktopEntries(f).isEmpty());
        QVERIFY(f.log.errors.isEmpty());
    }

    void createWritesOneShortcutOnTheDesktop()
    {
        MainFixture f;
        MainWindow& form = OpenWithTwoItems(f);
        const QString file = f.Path("Desktop/Site.url");
        // Takes the name the user is about to type, so that Create meets a clash.
        f.Write("Desktop/Site.url", "old content");
        // Kept to show that Create does not use up a number: the next item found would otherwise
        // skip one.
        const int counter = form.Lists().ItemCounter();

        QVERIFY(AnswerBox(
            [&] { Choose(form, "Create1"); },
            [&](PropertyBox& box) {
                QCOMPARE(box.windowTitle(), QString("Create a URL ShortCut!"));
                QCOMPARE(box.Mode(), PropertyMode::Create);
                // An empty name and address show that Create does not start from an item in the
                // list.
                QVERIFY(Child<QLineEdit>(box, "NameEdit")->text().isEmpty());
                QVERIFY(Child<QLineEdit>(box, "URLEdit")->text().isEmpty());
                QVERIFY(Child<QLineEdit>(box, "NameEdit")->isEnabled());
                QCOMPARE(box.focusWidget(), Child<QLineEdit>(box, "NameEdit"));
                // Centred with its frame, as it is shown.
                const QRect main = form.frameGeometry();
                const QSize frame = box.frameGeometry().size();
                // Half of the space left over goes on each side. A window 800 wide at 100 and a
                // box 450 wide with its frame give (800 - 450) / 2 + 100 = 275.
                QCOMPARE(box.pos(), QPoint((main.width() - frame.width()) / 2 + main.left(),
                                           (main.height() - frame.height()) / 2 + main.top()));
                QTest::keyClicks(Child<QLineEdit>(box, "NameEdit"), "Site");
                QTest::keyClicks(Child<QLineEdit>(box, "URLEdit"), "http://example.com/x?q=1");
                Child<QPushButton>(box, "OkBtn")->click();
            }));
        QVERIFY(f.log.errors.isEmpty());
        // The file already there is the user's: the new shortcut takes the next free name, and
        // the user is told which.
        QCOMPARE(f.log.informations,
                 QStringList{QString("A file of that name was there already; the shortcut was "
                                     "saved as \"%1\".")
                                 .arg(f.Path("Desktop/Site (2).url"))});
        // The space in "Site (2).url" sorts before the dot in "Site.url", so the new file comes
        // first.
        QCOMPARE(DesktopEntries(f), (QStringList{"Site (2).url", "Site.url"}));
        QCOMPARE(ReadAll(file), QByteArray("old content"));
        // Compared byte for byte: the lines end in CR LF, and the address is written as typed,
        // query included.
        QCOMPARE(ReadAll(f.Path("Desktop/Site (2).url")),
                 QByteArray("[InternetShortcut]\r\nURL=http://example.com/x?q=1\r\n"));
        // The shortcut goes to the disk only; neither the numbering nor the Found list knows of
        // it.
        QCOMPARE(form.Lists().ItemCounter(), counter);
        QCOMPARE(MainFixture::Captions(form.Lists().Found()), (QStringList{"URL 1", "URL 2"}));
    }

    void createWithAnEmptyFieldWritesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        // One missing field is enough to stop the write, so each is left out on its own and then
        // both together.
        QTest::newRow("no name") << ""
                                 << "http://x/";
        QTest::newRow("no URL") << "Name"
                                << "";
        QTest::newRow("neither") << ""
                                 << "";
    }

    void createWithAnEmptyFieldWritesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        MainFixture f;
        MainWindow& form = OpenWithTwoItems(f);
        QVERIFY(AnswerBox([&] { Choose(form, "Create1"); },
                          [&](PropertyBox& box) {
                              Child<QLineEdit>(box, "NameEdit")->setText(name);
                              Child<QLineEdit>(box, "URLEdit")->setText(url);
                              Child<QPushButton>(box, "OkBtn")->click();
                          }));
        // Leaving a field empty counts as nothing to do and not as a failure, so no error may be
        // logged either.
        QVERIFY(DesktopEntries(f).isEmpty());
        QVERIFY(f.log.errors.isEmpty());
    }

    // A failure is reported naming the file or folder, and the box stays open with what was
    // typed, so that the user can mend it and press OK again.
    void createFailureKeepsTheBoxOpen_data()
    {
        QTest::addColumn<QString>("desktop"); // in the test folder
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error"); // %1: the test folder
        // The slash must not be taken for a folder: no "a" is made, and the whole name appears in
        // the message as it was typed.
        QTest::newRow("name with a slash")
            << "Desktop"
            << "a/b"
            << "Cannot create file \"%1/Desktop/a/b.url\". Invalid file name";
        QTest::newRow("desktop is a file")
            << "plain.txt"
            << "Site"
            << "Cannot create folder \"%1/plain.txt\". Not a directory";
        // Here the file stands in the middle of the path, so making the parent folders is what
        // fails; the message still names the full folder asked for.
        QTest::newRow("desktop under a file")
            << "plain.txt/Desktop"
            << "Site"
            << "Cannot create folder \"%1/plain.txt/Desktop\". Not a directory";
    }

    void createFailureKeepsTheBoxOpen()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, name);
        QFETCH(QString, error);
        MainFixture f;
        MainWindow& form = OpenWithTwoItems(f);
        f.Write("plain.txt", "text");
        // Replaces the folder that the helper set. The "Desktop" folder it made stays, and is what
        // DesktopEntries looks into at the end, whatever folder the row names.
        form.SetDesktopFolder(f.Path(desktop).toStdString());
        // Listed after plain.txt is written and before Create runs, so that any difference later
        // is something the failed attempt left behind.
        const QStringList before = QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden);

        bool stayedOpen = false;
        QVERIFY(AnswerBox([&] { Child<QAction>(form, "Create1")->trigger(); },
                          [&](PropertyBox& box) {
                              Child<QLineEdit>(box, "NameEdit")->setText(name);
                              Child<QLineEdit>(box, "URLEdit")->setText("http://x/");
                              Child<QPushButton>(box, "OkBtn")->click();
                              // Looked at between OK and Cancel. The box is still running at this
                              // point, so Cancel is needed to let it end.
                              stayedOpen = box.isVisible() &&
                                           Child<QLineEdit>(box, "NameEdit")->text() == name &&
                                           Child<QLineEdit>(box, "URLEdit")->text() == "http://x/";
                              Child<QPushButton>(box, "CancelBtn")->click();
                          }));
        QVERIFY(stayedOpen);
        QCOMPARE(f.log.errors, QStringList{error.arg(f.dir.path())});
        // The same entries as before: no half-made folder or temporary file remains next to the
        // plain file, whose text is checked below as well.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
        QVERIFY(DesktopEntries(f).isEmpty());
        QCOMPARE(ReadAll(f.Path("plain.txt")), QByteArray("text"));
    }

    // A desktop folder that does not exist yet is made; in Desktop Link style the link is a
    // .desktop file, which a Linux desktop opens in the browser, else an Internet shortcut.
    void createMakesTheDesktopFolderAndTheStylesLink_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("file");
        QTest::newRow("ShortCutFile") << "opsShortCut"
                                      << "Site.url";
        QTest::newRow("TextFile") << "opsText"
                                  << "Site.url";
        // The only style that changes what Create writes; in the other three the result is the
        // same .url file.
        QTest::newRow("Desktop Link") << "opsDesktopLink"
                                      << "Site.desktop";
        QTest::newRow("Bookmarks") << "opsBookmarks"
                                   << "Site.url";
    }

    void createMakesTheDesktopFolderAndTheStylesLink()
    {
        QFETCH(QString, style);
        QFETCH(QString, file);
        MainFixture f;
        MainWindow& form = OpenWithTwoItems(f);
        Child<QAction>(form, style)->trigger();
        // Neither "home" nor "Desk top" exists yet, so the parents have to be made too, and the
        // space must come through unchanged.
        const QString desktop = f.Path("home/Desk top");
        form.SetDesktopFolder(desktop.toStdString());
        QVERIFY(AnswerBox([&] { Child<QAction>(form, "Create1")->trigger(); },
                          [&](PropertyBox& box) {
                              Child<QLineEdit>(box, "NameEdit")->setText("Site");
                              Child<QLineEdit>(box, "URLEdit")->setText("http://example.com/x");
                              Child<QPushButton>(box, "OkBtn")->click();
                          }));
        QCOMPARE(f.log.errors, QStringList());
        // Read from the folder itself, since DesktopEntries looks only at the "Desktop" made by
        // the helper. A single entry means that no temporary file is left.
        QCOMPARE(QDir(desktop).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{file});
        const QByteArray bytes = ReadAll(desktop + "/" + file);
        if (file.endsWith(".desktop")) {
            QVERIFY(bytes.startsWith("[Desktop Entry]\n"));
            // The line breaks on both sides make each check match a whole line, while the order of
            // the keys and any further ones are left open.
            QVERIFY(bytes.contains("\nType=Link\n"));
            QVERIFY(bytes.contains("\nName=Site\n"));
            QVERIFY(bytes.contains("\nURL=http://example.com/x\n"));
        } else {
            QCOMPARE(bytes, QByteArray("[InternetShortcut]\r\nURL=http://example.com/x\r\n"));
        }
    }

    // Without a folder set, Create writes where the desktop says its folder is.
    void desktopFolderIsTheDesktops()
    {
        MainFixture f;
        QDir(f.dir.path()).mkdir("config");
        // This folder is never made here, so the window has to report what the settings say even
        // when nothing is there yet.
        const QString desktop = f.Path("elsewhere/My Desktop");
        // The file in which the XDG user folders are kept. It is written before the window opens
        // and asks for its folder.
        f.Write("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + desktop.toUtf8() + "\"\n");
        // A null array means that the variable was not set, an empty one that it was set to
        // nothing. The restore below tells them apart.
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", f.Path("config").toUtf8());
        MainWindow& form = f.Open();
        // Kept in a variable so that the environment is back as it was before the comparison,
        // which leaves the test when it fails and would otherwise pass the changed setting on to
        // later tests.
        const std::string folder = form.DesktopFolder();
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
        QCOMPARE(QString::fromStdString(folder), desktop);
    }

    // OK on the box as it opened gives the item back as it was: an address longer than a line
    // edit's usual limit, and bytes the field cannot show, keep every byte, the count and the
    // first place; only what is typed changes.
    void okWithoutAnEditKeepsTheItem_data()
    {
        // Bytes and not a QString, because the second address is not valid UTF-8 and would already
        // be altered on its way through the table.
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("savePage");
        // A QLineEdit takes 32767 characters unless told otherwise; this address has 20 + 100000 =
        // 100020, so a field left at that limit would cut it.
        const QByteArray longAddress = "http://long.example/" + QByteArray(100000, 'a');
        // In UTF-8, E9 opens a sequence of three bytes and the dot after it cannot continue one,
        // so the field can only show a replacement character there.
        const QByteArray latin1 = "http://caf\xE9.example/men\xFC";
        for (const auto& [name, address] :
             {std::pair{"100 KB", longAddress}, std::pair{"Latin-1", latin1}}) {
            QTest::addRow("%s, Found list", name) << address << "opsShortCut" << false;
            QTest::addRow("%s, Save list", name) << address << "opsShortCut" << true;
            QTest::addRow("%s, TextFile", name) << address << "opsText" << false;
        }
    }

    void okWithoutAnEditKeepsTheItem()
    {
        QFETCH(QByteArray, address);
        QFETCH(QString, style);
        QFETCH(bool, savePage);
        MainFixture f;
        MainWindow& form = f.Open();
        form.show();
        // Both options are on before the log is read, because the checks below need the address
        // whole and its finds counted.
        Child<QAction>(form, "OptFullUrls")->trigger();
        Child<QAction>(form, "OptCountOrigin")->trigger();
        QVERIFY(
            f.Read(form, f.Write("a.log", "x\nhttp://first/\n" + address + "\n" + address + "\n")));
        Child<QAction>(form, style)->trigger();
        Choose(form, "ItemAll");
        if (savePage)
            Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
        UrlListModel& model = savePage ? form.Lists().Save() : form.Lists().Found();
        UrlListView* view = Child<UrlListView>(form, savePage ? "SaveListView" : "ListView");
        Select(view, 1);
        view->setFocus();
        // A copy, so that it keeps the old values while the model changes.
        const ListItem before = model.Item(1);
        // UrlOf finds the address in either style, whether it is in the caption or in the
        // sub-item. Checked first, so that a loss while reading is not blamed on the box.
        QCOMPARE(QByteArray::fromStdString(form.Lists().UrlOf(before)), address);
        QCOMPARE(int(before.count), 2);

        // Used for both rounds, so the Save list is edited through the menu and the Found list by
        // key.
        const auto enter = [&] {
            if (savePage)
                Choose(form, "ItemProperty");
            else
                QTest::keyClick(view, Qt::Key_Return);
        };
        // Nothing is typed: Enter goes straight to the default button. Were the item rebuilt from
        // the text on show, the Latin-1 address would lose its two bytes here.
        QVERIFY(AnswerBox(enter, [&](PropertyBox& box) {
            QTest::keyClick(Child<QLineEdit>(box, "URLEdit"), Qt::Key_Return);
        }));
        const ListItem after = model.Item(1);
        QCOMPARE(QByteArray::fromStdString(after.caption),
                 QByteArray::fromStdString(before.caption));
        QCOMPARE(QByteArray::fromStdString(after.subItem),
                 QByteArray::fromStdString(before.subItem));
        // A changed address could rightly start a new count, so keeping count, line and source
        // shows that this OK was not taken for an edit.
        QCOMPARE(int(after.count), 2);
        QCOMPARE(int(after.line), int(before.line));
        QCOMPARE(int(after.source), int(before.source));

        // Typed at its end, the whole address is kept with what was typed; the name field,
        // left alone, keeps its bytes.
        QVERIFY(AnswerBox(enter, [&](PropertyBox& box) {
            QLineEdit* url = Child<QLineEdit>(box, "URLEdit");
            url->setFocus();
            // End drops any selection and puts the cursor behind the last character, so that "/x"
            // is added and does not replace the text.
            QTest::keyClick(url, Qt::Key_End);
            QTest::keyClicks(url, "/x");
            QTest::keyClick(url, Qt::Key_Return);
        }));
        const ListItem typed = model.Item(1);
        // The long address survives the way to QString and back, so exactly 100022 bytes are
        // expected. The Latin-1 one comes back with replacement characters, so only its typed
        // ending is checked.
        const QByteArray url = QByteArray::fromStdString(form.Lists().UrlOf(typed));
        // A byte the field shows as a stand-in is what the user edited around.
        if (QString::fromUtf8(address).toUtf8() == address)
            QCOMPARE(url, address + "/x");
        else
            QVERIFY(url.endsWith("/x"));
        // Only here is the caption a name. In TextFile style it is the address, which has just
        // been changed.
        if (style == "opsShortCut")
            QCOMPARE(QByteArray::fromStdString(typed.caption), QByteArray("URL 2"));
        QVERIFY(f.log.errors.isEmpty());
    }

    // A name of bytes the field cannot show goes back as it was when only the address is
    // edited, and the file saved bears it.
    void untouchedNameKeepsItsBytesInTheSavedFile()
    {
        MainFixture f;
        MainWindow& form = OpenWithTwoItems(f);
        Choose(form, "ItemAll");
        Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
        UrlListView* view = Child<UrlListView>(form, "SaveListView");
        // Set directly in the list, since such a byte could not be typed into the field. E9 at the
        // end of the text is an unfinished UTF-8 sequence.
        form.Lists().EditItem(UrlLists::Which::Save, 0, "caf\xE9", "http://a/");
        Select(view, 0);
        QVERIFY(AnswerBox([&] { Choose(form, "ItemProperty"); },
                          [&](PropertyBox& box) {
                              QLineEdit* url = Child<QLineEdit>(box, "URLEdit");
                              url->setFocus();
                              QTest::keyClick(url, Qt::Key_End);
                              QTest::keyClicks(url, "x");
                              QTest::keyClick(url, Qt::Key_Return);
                          }));
        QCOMPARE(QByteArray::fromStdString(form.Lists().Save().Item(0).caption),
                 QByteArray("caf\xE9"));
        QDir(f.dir.path()).mkdir("out");
        // In this style the target is a folder, and each item is saved in it as a file named after
        // its caption.
        Child<QLineEdit>(form, "Edit2")->setText(f.Path("out"));
        Choose(form, "FileSave");
        // Put together as a plain byte string and opened through the standard library: a path held
        // in a QString could not carry the E9 byte.
        const std::string saved = f.Path("out").toStdString() + "/caf\xE9.url";
        std::ifstream file(saved, std::ios::binary);
        // A file that did not open gives an empty string here, so the comparison below fails if
        // the name on disk is not the expected one.
        const std::string bytes{std::istreambuf_iterator<char>(file), {}};
        std::remove(saved.c_str()); // the temporary folder cannot name it
        QCOMPARE(QByteArray::fromStdString(bytes),
                 QByteArray("[InternetShortcut]\r\nURL=http://a/x\r\n"));
    }

    // Editing an item of a sorted list keeps the list sorted, and the edited item selected
    // where the order puts it.
    void editKeepsTheSortAndTheSelection()
    {
        MainFixture f;
        MainWindow& form =
            f.Open({f.Write("a.log", "http://a/\nhttp://b/\nhttp://b/\nhttp://c/\n")});
        form.show();
        Child<QAction>(form, "OptCountOrigin")->trigger();
        auto* view = Child<UrlListView>(form, "ListView");
        // By name: URL 1, URL 2, URL 3.
        QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(view->horizontalHeader()->sectionPosition(0) + 5, 5));
        // Confirms that the click really sorted the list, as the rest of the test would mean
        // little on an unsorted one.
        QVERIFY(view->horizontalHeader()->isSortIndicatorShown());
        QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), 0);
        Select(view, 0);
        view->setFocus();
        QVERIFY(AnswerBox([&] { QTest::keyClick(view, Qt::Key_Return); },
                          [&](PropertyBox& box) {
                              QLineEdit* name = Child<QLineEdit>(box, "NameEdit");
                              // Selected first, so that the typing replaces "URL 1" instead of
                              // adding to it.
                              name->selectAll();
                              QTest::keyClicks(name, "Z site");
                              QTest::keyClick(name, Qt::Key_Return);
                          }));
        QVERIFY(view->horizontalHeader()->isSortIndicatorShown());
        QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), 0);
        // Read through the view's model, which gives the rows in the order shown; the list itself
        // keeps its own order.
        QStringList shown;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            shown << view->model()->data(view->model()->index(row, 0)).toString();
        QCOMPARE(shown, (QStringList{"URL 2", "URL 3", "Z site"}));
        // The edited item moves from row 0 to row 2, because "Z site" sorts after "URL 3", and the
        // current row has to follow it.
        QCOMPARE(view->currentIndex().row(), 2);
        // These are indexes into the list and not rows: the item is still number 0, since sorting
        // rearranges only what is shown.
        QCOMPARE(view->SelectedItems(), std::vector<int>{0});
    }

    void renamedFoundItemIsRenumberedByTheNextExtraction()
    {
        MainFixture f;
        MainWindow& form = OpenWithTwoItems(f);
        Select(Child<UrlListView>(form, "ListView"), 0);
        QVERIFY(AnswerBox([&] { Choose(form, "ItemProperty"); },
                          [&](PropertyBox& box) {
                              Child<QLineEdit>(box, "NameEdit")->setText("Mine");
                              Child<QPushButton>(box, "OkBtn")->click();
                          }));
        // Right after the edit the typed name stands; it is the next read that takes it away.
        QCOMPARE(MainFixture::Captions(form.Lists().Found()), (QStringList{"Mine", "URL 2"}));

        // Reading another log adds to the list and numbers all of it afresh, so "Mine" turns back
        // into "URL 1" and the new address becomes "URL 3".
        QVERIFY(f.Read(form, f.Write("b.log", "http://c/\n")));
        QCOMPARE(MainFixture::Captions(form.Lists().Found()),
                 (QStringList{"URL 1", "URL 2", "URL 3"}));
        // The addresses keep their order and content, so only the names are renewed.
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://b/", "http://c/"}));
    }
};

QTEST_MAIN(TestPropertyBox)
#include "tst_propertybox.moc"
