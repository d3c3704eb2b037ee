// The property box: editing the selected item of either list, and File > Create writing one
// shortcut into the desktop folder, driven through the real widgets.

#include "propertybox/PB.h"
#include "shell/MainFixture.h"
#include "support/AnswerBox.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>

using namespace harvix;

namespace {

// Answers the property box that `open` shows; true when one appeared.
bool AnswerBox(const std::function<void()>& open, const std::function<void(TPropertyBox&)>& answer)
{
    // The template is named in full because a plain AnswerBox here would find this function
    // itself. Fixing the box type once keeps the calls in the tests short.
    return harvix::test::AnswerBox<TPropertyBox>(open, answer);
}

// A window whose Found list holds http://a/ and http://b/ as "URL 1" and "URL 2", with its
// desktop folder in the test folder.
TMainForm& OpenWithTwoItems(MainFixture& f)
{
    // The list is filled the way a start with a file argument fills it: Write returns the full
    // path, and Open hands it to the form.
    const QString log = f.Write("a.log", "http://a/\nhttp://b/\n");
    TMainForm& form = f.Open({log});
    form.SetDesktopFolder(f.Path("Desktop").toStdString());
    // An empty folder next to a.log, so tests can expect DesktopEntries to start out empty.
    QDir(f.dir.path()).mkdir("Desktop");
    form.show();
    return form;
}

// Rows count from 0, so row 1 is "URL 2". Going through the view moves its selection along with
// the current item.
void Select(QTreeView* view, int row)
{
    view->setCurrentIndex(view->model()->index(row, 0));
}

// Hidden entries are listed too, so a leftover dot file would make a test fail. The list is also
// empty when the folder does not exist.
QStringList DesktopEntries(const MainFixture& f)
{
    return QDir(f.Path("Desktop"))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A file that cannot be opened gives a marker text, so that a comparison can tell it from an empty
// file.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Each test builds its own MainFixture, and with it a fresh folder and window, so the tests do not
// depend on their order. A failed QVERIFY or QCOMPARE inside an answer lambda returns from that
// lambda alone; the test is marked as failed, but the code after it still runs.
class TestPropertyBox : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the test of the same name once per row, and the column name has to match the
    // variable in its QFETCH.
    void doubleClickEditsNameAndUrl_data()
    {
        QTest::addColumn<bool>("savePage");
        QTest::newRow("Found list") << false;
        QTest::newRow("Save list") << true;
    }

    // Edits the second row of whichever list is current and checks that the change stays in that
    // list.
    void doubleClickEditsNameAndUrl()
    {
        QFETCH(bool, savePage);
        MainFixture f;
        TMainForm& form = OpenWithTwoItems(f);
        // Copies both found items to the Save list, so the two lists start out equal and a change
        // that reached the wrong one would show.
        form.ItemAllClick();
        if (savePage)
            form.PageControl->setCurrentWidget(form.TabSL);
        // Taken after the page switch, because the current view depends on the page that is
        // showing.
        QTreeView* view = form.CurrentView();
        UrlListModel* other = savePage ? form.FoundModel : form.SaveModel;
        Select(view, 1);
        // The middle of the URL cell in the second row is the click target; an invalid rectangle
        // would mean the cell has no place on screen to click.
        const QRect cell = view->visualRect(view->model()->index(1, 1));
        QVERIFY(cell.isValid());

        // The box is expected 50 pixels left of and above the mouse cursor, so the cursor is put
        // on the cell first. With the cursor at (300, 200) the box belongs at (250, 150).
        const QPoint cursor = view->viewport()->mapToGlobal(cell.center());
        QCursor::setPos(cursor);
        QVERIFY(AnswerBox(
            [&] {
                // A plain click comes before the double click, as it would with a real mouse.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            },
            [&](TPropertyBox& box) {
                QCOMPARE(box.windowTitle(), QString("PropertyBox"));
                QCOMPARE(box.Mode(), PropertyMode::NameAndUrl);
                QCOMPARE(box.size(), QSize(442, 114));
                QCOMPARE(box.pos(), cursor - QPoint(50, 50));
                QVERIFY(box.NameEdit->isEnabled());
                QCOMPARE(box.focusWidget(), box.NameEdit);
                QCOMPARE(box.NameEdit->text(), QString("URL 2"));
                QCOMPARE(box.URLEdit->text(), QString("http://b/"));
                box.NameEdit->setText("My site");
                box.URLEdit->setText("http://new.example/x");
                box.OkBtn->click();
            }));
        // Row 0 keeps its caption and address, which shows that the edit went to the selected row.
        QCOMPARE(MainFixture::Captions(*form.CurrentModel()), (QStringList{"URL 1", "My site"}));
        QCOMPARE(MainFixture::SubItems(*form.CurrentModel()),
                 (QStringList{"http://a/", "http://new.example/x"}));
        QCOMPARE(MainFixture::Captions(*other), (QStringList{"URL 1", "URL 2"}));
        QCOMPARE(MainFixture::SubItems(*other), (QStringList{"http://a/", "http://b/"}));
    }

    // In text style the address itself is the caption and the sub-item is empty. The box therefore
    // offers just the URL, and its name field is disabled and blank.
    void enterEditsTheUrlInTextStyle()
    {
        MainFixture f;
        TMainForm& form = OpenWithTwoItems(f);
        // The style is switched before the row is selected and the box opened, since the box takes
        // its mode from it.
        form.opsTextClick();
        Select(form.ListView, 0);
        form.ListView->setFocus();

        QVERIFY(AnswerBox([&] { QTest::keyClick(form.ListView, Qt::Key_Return); },
                          [&](TPropertyBox& box) {
                              QCOMPARE(box.Mode(), PropertyMode::UrlOnly);
                              const QRect main = form.frameGeometry();
                              // Opened by key, the box is placed from the main window's frame and
                              // not from the cursor. A frame at (50, 50) puts it at (130, 199).
                              QCOMPARE(box.pos(), QPoint(main.left() + 80, main.top() + 49 + 100));
                              QVERIFY(!box.Label1->isEnabled());
                              QVERIFY(!box.NameEdit->isEnabled());
                              QVERIFY(box.NameEdit->text().isEmpty());
                              QCOMPARE(box.URLEdit->text(), QString("http://a/"));
                              box.URLEdit->setText("http://changed/");
                              // Enter in the field presses the default button.
                              QTest::keyClick(box.URLEdit, Qt::Key_Return);
                          }));
        // The new address lands in the caption, where text style keeps it, and the sub-items stay
        // empty.
        QCOMPARE(MainFixture::Captions(*form.FoundModel),
                 (QStringList{"http://changed/", "http://b/"}));
        QCOMPARE(MainFixture::SubItems(*form.FoundModel), (QStringList{"", ""}));
    }

    // Tries both ways of opening the box, the Enter key and the double-click handler. AnswerBox
    // returning false means that no box came up.
    void nothingSelectedOpensNothing()
    {
        MainFixture f;
        TMainForm& form = OpenWithTwoItems(f);
        form.ListView->setFocus();
        QVERIFY(!AnswerBox([&] { QTest::keyClick(form.ListView, Qt::Key_Return); },
                           [](TPropertyBox&) {}));
        QVERIFY(!AnswerBox([&] { form.ListViewDblClick(); }, [](TPropertyBox&) {}));

        // A selection in the Found list does not count while the Save list is current.
        Select(form.ListView, 0);
        form.PageControl->setCurrentWidget(form.TabSL);
        QVERIFY(!AnswerBox([&] { form.ListViewDblClick(); }, [](TPropertyBox&) {}));
        QCOMPARE(MainFixture::Captions(*form.FoundModel), (QStringList{"URL 1", "URL 2"}));
    }

    // The mode travels as an int, a type that QtTest columns accept without registering the enum
    // first.
    void cancelChangesNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("name and URL") << int(PropertyMode::NameAndUrl);
        QTest::newRow("URL only") << int(PropertyMode::UrlOnly);
        QTest::newRow("create") << int(PropertyMode::Create);
    }

    // The mode is never set directly. Text style leads to UrlOnly, Create1Click to Create and a
    // double click in shortcut style to NameAndUrl; the check of box.Mode() confirms that each row
    // got the box it names.
    void cancelChangesNothing()
    {
        QFETCH(int, mode);
        MainFixture f;
        TMainForm& form = OpenWithTwoItems(f);
        if (PropertyMode(mode) == PropertyMode::UrlOnly)
            form.opsTextClick();
        Select(form.ListView, 0);
        // A copy, so its size stays that of the list before the box was opened.
        const std::vector<ListItem> before = form.FoundModel->Items();

        QVERIFY(AnswerBox(
            [&] {
                if (PropertyMode(mode) == PropertyMode::Create)
                    form.Create1Click();
                else
                    form.ListViewDblClick();
            },
            [&](TPropertyBox& box) {
                QCOMPARE(int(box.Mode()), mode);
                // Both fields are changed in every mode, as setText works on a disabled field too.
                // Cancel then has something to discard.
                box.NameEdit->setText("Other");
                box.URLEdit->setText("http://other/");
                box.CancelBtn->click();
            }));
        // The expected captions differ because text style shows the addresses where shortcut style
        // shows the numbered names.
        QCOMPARE(MainFixture::Captions(*form.FoundModel),
                 PropertyMode(mode) == PropertyMode::UrlOnly
                     ? (QStringList{"http://a/", "http://b/"})
                     : (QStringList{"URL 1", "URL 2"}));
        QCOMPARE(form.FoundModel->Count(), int(before.size()));
        // Matters for the create row, where OK would have written Other.url.
        QVERIFY(DesktopEntries(f).isEmpty());
        QVERIFY(f.log.errors.isEmpty());
    }

    void createWritesOneShortcutOnTheDesktop()
    {
        MainFixture f;
        TMainForm& form = OpenWithTwoItems(f);
        const QString file = f.Path("Desktop/Site.url");
        // A file of the same name is already there. Comparing all bytes at the end shows that it
        // is replaced, with nothing of the old text left over.
        f.Write("Desktop/Site.url", "old content");
        // Remembered to show that creating a shortcut neither uses up an item number nor adds to
        // the list.
        const int counter = form.ItemCounter();

        QVERIFY(AnswerBox([&] { form.Create1Click(); },
                          [&](TPropertyBox& box) {
                              QCOMPARE(box.windowTitle(), QString("Create a URL ShortCut!"));
                              QCOMPARE(box.Mode(), PropertyMode::Create);
                              QVERIFY(box.NameEdit->text().isEmpty());
                              QVERIFY(box.URLEdit->text().isEmpty());
                              QVERIFY(box.NameEdit->isEnabled());
                              QCOMPARE(box.focusWidget(), box.NameEdit);
                              // Centred with its frame, as it is shown.
                              const QRect main = form.frameGeometry();
                              const QSize frame = box.frameGeometry().size();
                              // Half the spare room goes on each side. A main frame 600 wide at
                              // left 50 and a box frame 450 wide give (600 - 450) / 2 + 50 = 125.
                              QCOMPARE(box.pos(),
                                       QPoint((main.width() - frame.width()) / 2 + main.left(),
                                              (main.height() - frame.height()) / 2 + main.top()));
                              // Typed key by key, so the text arrives as keyboard input and not
                              // through setText.
                              QTest::keyClicks(box.NameEdit, "Site");
                              QTest::keyClicks(box.URLEdit, "http://example.com/x?q=1");
                              box.OkBtn->click();
                          }));
        QVERIFY(f.log.errors.isEmpty());
        // A single entry means that ".url" was added to the typed name and that no temporary file
        // stayed behind.
        QCOMPARE(DesktopEntries(f), QStringList{"Site.url"});
        // Both lines end in CR LF, whatever the platform, and the query part of the address is
        // written unchanged.
        QCOMPARE(ReadAll(file),
                 QByteArray("[InternetShortcut]\r\nURL=http://example.com/x?q=1\r\n"));
        QCOMPARE(form.ItemCounter(), counter);
        QCOMPARE(MainFixture::Captions(*form.FoundModel), (QStringList{"URL 1", "URL 2"}));
    }

    // Covers each field empty on its own and both together, since one empty field is enough to
    // stop the writing.
    void createWithAnEmptyFieldWritesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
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
        TMainForm& form = OpenWithTwoItems(f);
        QVERIFY(AnswerBox([&] { form.Create1Click(); },
                          [&](TPropertyBox& box) {
                              box.NameEdit->setText(name);
                              box.URLEdit->setText(url);
                              box.OkBtn->click();
                          }));
        // OK with an empty field is treated like a cancel: no file is written and no error is
        // reported.
        QVERIFY(DesktopEntries(f).isEmpty());
        QVERIFY(f.log.errors.isEmpty());
    }

    // Each row fails for a different reason. The slash is reported as a bad name, while the other
    // two give the system's own text for a folder that is missing or is a plain file.
    void createFailureIsReported_data()
    {
        QTest::addColumn<QString>("desktop"); // in the test folder
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("name with a slash") << "Desktop"
                                           << "a/b"
                                           << "Invalid file name";
        QTest::newRow("missing desktop folder") << "NoDesktop"
                                                << "Site"
                                                << "No such file or directory";
        QTest::newRow("desktop is a file") << "plain.txt"
                                           << "Site"
                                           << "Not a directory";
    }

    void createFailureIsReported()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        MainFixture f;
        TMainForm& form = OpenWithTwoItems(f);
        // Written in every row, before the snapshot below, so it belongs to the expected entries
        // even where it does not serve as the desktop.
        f.Write("plain.txt", "text");
        // Replaces the folder that OpenWithTwoItems set.
        form.SetDesktopFolder(f.Path(desktop).toStdString());
        // Names in the test folder before the attempt. Comparing them afterwards shows that a
        // missing desktop folder is not created on the way.
        const QStringList before = QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden);

        bool closedBeforeReport = false;
        QVERIFY(AnswerBox([&] { form.Create1Click(); },
                          [&](TPropertyBox& box) {
                              box.NameEdit->setText(name);
                              box.URLEdit->setText("http://x/");
                              box.OkBtn->click();
                              // Stored here and checked outside, where a failed check ends the
                              // test and not just the lambda.
                              closedBeforeReport = !box.isVisible();
                          }));
        QVERIFY(closedBeforeReport);
        // The typed name goes into the message unchanged, so "a/b" is reported as Desktop/a/b.url.
        const QString file = f.Path(desktop) + "/" + name + ".url";
        QCOMPARE(f.log.errors,
                 QStringList{QString("Cannot create file \"%1\". %2").arg(file, reason)});
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
        QVERIFY(DesktopEntries(f).isEmpty());
        QCOMPARE(ReadAll(f.Path("plain.txt")), QByteArray("text"));
    }

    // A name given by hand lasts until the next extraction, which captions the whole Found list
    // again by position: "Mine" in row 0 becomes "URL 1" and the new address becomes "URL 3".
    void renamedFoundItemIsRenumberedByTheNextExtraction()
    {
        MainFixture f;
        TMainForm& form = OpenWithTwoItems(f);
        Select(form.ListView, 0);
        QVERIFY(AnswerBox([&] { form.ListViewDblClick(); },
                          [&](TPropertyBox& box) {
                              box.NameEdit->setText("Mine");
                              box.OkBtn->click();
                          }));
        QCOMPARE(MainFixture::Captions(*form.FoundModel), (QStringList{"Mine", "URL 2"}));

        QVERIFY(form.ExtractFromFile(f.Write("b.log", "http://c/\n")));
        QCOMPARE(MainFixture::Captions(*form.FoundModel), (QStringList{"URL 1", "URL 2", "URL 3"}));
        QCOMPARE(MainFixture::SubItems(*form.FoundModel),
                 (QStringList{"http://a/", "http://b/", "http://c/"}));
    }
};

// Supplies main with a QApplication, which widgets need. The moc output has to follow because the
// Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestPropertyBox)
#include "tst_propertybox.moc"
