// Picking among many addresses in the window: several rows at once for Add, Delete, Ctrl+C and
// the property box, by real keys and clicks and through the actions' names.

#include "support/AnswerBox.h"
#include "support/MainFixture.h"
#include "ui/lists/FilterBar.h"
#include "ui/lists/HostsPanel.h"
#include "ui/propertybox/PropertyBox.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>
#include <cstdlib>

using namespace harvix;

namespace {

// Drives a main window by key presses, mouse clicks and triggered actions, then checks the Found
// and Save lists, the clipboard, the addresses opened and the texts shown. Each test gets its own
// window from Shown, which writes a log and opens the window on it. The Item menu's commands act
// on the page in front, so a test calls ShowPage before it works on the Save list: the same action
// adds on one page and deletes on the other. Widgets and actions are found by object name, so
// renaming one breaks the tests that look for it.
const QByteArray kLog = "http://a/1\nhttp://b/2\nhttp://c/3\nhttp://d/4\nhttp://e/5\n";

// Opens the window on a log made from the given bytes and returns it active. The reference belongs
// to the fixture's window, so the fixture must outlive its use.
MainWindow& Shown(MainFixture& f, const QByteArray& log = kLog)
{
    MainWindow& form = f.Open({f.Write("a.log", log)});
    form.show();
    form.activateWindow();
    // Focus and shortcuts work only in an active window. A function that returns a reference
    // cannot use QVERIFY, which returns without a value, so qFatal ends the run here.
    if (!QTest::qWaitForWindowActive(&form))
        qFatal("the window did not become active");
    return form;
}

// Takes the object name of the page's widget, so the order of the tabs does not matter.
void ShowPage(MainWindow& form, const char* page)
{
    Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, page));
}

// Opens the Item menu's entries as the menu bar would, then runs one.
void RunItem(MainWindow& form, const char* action)
{
    // Triggering an action does not open its menu, so the signal is emitted by hand for whatever
    // the window updates at that moment.
    emit Child<QMenu>(form, "MenuItem")->aboutToShow();
    QAction* entry = Child<QAction>(form, action);
    // QVERIFY leaves only this helper. The failure is recorded, but the calling test goes on
    // without the action having run.
    QVERIFY(entry->isEnabled());
    entry->trigger();
}

// Clicks the middle of the row's first column. The row must be scrolled into view, or the point
// lies outside the visible part.
void Click(UrlListView* view, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the view
    // around it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
}

// What a list shows, row by row, in its URL column.
QStringList Rows(const UrlListView* view)
{
    const QAbstractItemModel& model = *view->model();
    int url = 0;
    while (url < model.columnCount() &&
           !model.headerData(url, Qt::Horizontal).toString().endsWith("URL"))
        ++url;
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.data(model.index(row, url)).toString();
    return rows;
}

// Gives the text only if exactly one such label exists and is visible. A missing or hidden label
// gives an empty string, so tests can ask for "no text" without the label ever having been made.
QString ShownPanel(MainWindow& form)
{
    const QList<QLabel*> panels = form.findChildren<QLabel*>("ShownPanel");
    return panels.size() == 1 && panels.first()->isVisible() ? panels.first()->text() : QString();
}

// Takes the desktop's place for web addresses.
class Browser : public QObject
{
    Q_OBJECT

public:
    // Qt calls the slot by the name given here, so open must remain a slot that takes a QUrl. Only
    // the http scheme is redirected.
    Browser() { QDesktopServices::setUrlHandler("http", this, "open"); }
    // Qt keeps a plain pointer to the handler, so it must be taken back before the object goes.
    ~Browser() override { QDesktopServices::unsetUrlHandler("http"); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

// Eleven lines with six different addresses, first seen in the order a, b, c, d, e, f. Sightings
// are a 3, b 2, c 1, d 1, e 3 and f 1, which makes 7 for news.example, 3 for shop.example and 1
// for blog.example. The expected rows, counts and "of 6" texts below follow from this.
const QByteArray kSites = "http://news.example/a\nhttp://shop.example/b\nhttp://news.example/c\n"
                          "http://blog.example/d\nhttp://news.example/e\nhttp://shop.example/f\n"
                          "http://news.example/a\nhttp://shop.example/b\nhttp://news.example/a\n"
                          "http://news.example/e\nhttp://news.example/e\n";

} // namespace

class TestPicking : public QObject
{
    Q_OBJECT

private slots:
    // Shift+arrows select, Add takes every selected row in list order; Ctrl+click picks rows
    // apart; a plain click picks one again.
    void addSeveral()
    {
        MainFixture f;
        MainWindow& form = Shown(f);
        auto* found = Child<UrlListView>(form, "ListView");
        found->setFocus();
        // Home goes to row 0, Down to row 1, and the two Shift+Down extend the selection to row 3,
        // so b, c and d are selected.
        QTest::keyClick(found, Qt::Key_Home);
        QTest::keyClick(found, Qt::Key_Down);
        QTest::keyClick(found, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(found, Qt::Key_Down, Qt::ShiftModifier);
        RunItem(form, "ItemSingle");
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()),
                 (QStringList{"http://b/2", "http://c/3", "http://d/4"}));
        // The caption carries the item's number in the Found list, so the first one added is "URL
        // 2" and not "URL 1".
        QCOMPARE(MainFixture::Captions(form.Lists().Save()),
                 (QStringList{"URL 2", "URL 3", "URL 4"}));

        // The rows are clicked in reverse order, 4 and then 0, to show that the result follows the
        // list and not the clicks.
        Click(found, 4);
        Click(found, 0, Qt::ControlModifier);
        RunItem(form, "ItemSingle");
        // mid(3) skips the three addresses added before.
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()).mid(3),
                 (QStringList{"http://a/1", "http://e/5"}));
        // Without Ctrl the click drops the earlier selection, so one address is added: 3 + 2 + 1 =
        // 6. It is c, already in the Save list, which shows that duplicates are accepted.
        Click(found, 2);
        RunItem(form, "ItemSingle");
        QCOMPARE(form.Lists().Save().Count(), 6);
    }

    // Ctrl+C puts every selected address on the clipboard, as text and as a URI list.
    void copySeveral_data()
    {
        QTest::addColumn<QString>("style");
        QTest::newRow("shortcut files") << "opsShortCut";
        QTest::newRow("text file") << "opsText";
    }

    // Runs once per output style, since the styles show different columns and the copied addresses
    // must not depend on them.
    void copySeveral()
    {
        QFETCH(QString, style);
        MainFixture f;
        MainWindow& form = Shown(f, "http://a/1\nhttp://b/2\nhttp://c/3\n");
        Child<QAction>(form, style)->trigger();
        Child<QAction>(form, "OptCountOrigin")->trigger(); // columns after the URL change nothing
        auto* found = Child<UrlListView>(form, "ListView");
        found->setFocus();
        // The last row is clicked first, yet the copy must come out in list order.
        Click(found, 2);
        Click(found, 0, Qt::ControlModifier);
        QTest::keyClick(found, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        // As text, the addresses are separated by line feeds with none at the end; as a URI list,
        // each one ends in CR LF, the last included.
        QCOMPARE(data->data("text/plain"), QByteArray("http://a/1\nhttp://c/3"));
        QCOMPARE(data->data("text/uri-list"), QByteArray("http://a/1\r\nhttp://c/3\r\n"));
        QTest::keyClick(found, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(found, Qt::Key_C, Qt::ControlModifier);
        // The clipboard is asked again, because the earlier pointer belongs to content that the
        // second copy replaced.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data("text/uri-list"),
                 QByteArray("http://a/1\r\nhttp://b/2\r\nhttp://c/3\r\n"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString("http://a/1\nhttp://b/2\nhttp://c/3"));
    }

    // Delete (the key or the command) removes every selected row of the Save list; the row
    // after them is selected next.
    void deleteSeveral()
    {
        MainFixture f;
        MainWindow& form = Shown(f);
        // On the Found page this command adds, so it fills the Save list with all five addresses.
        RunItem(form, "ItemAll");
        ShowPage(form, "TabSL");
        auto* save = Child<UrlListView>(form, "SaveListView");
        save->setFocus();
        // Rows 1 and 3, b and d, are selected with a row between them that has to stay.
        Click(save, 1);
        Click(save, 3, Qt::ControlModifier);
        QTest::keyClick(save, Qt::Key_Delete);
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()),
                 (QStringList{"http://a/1", "http://c/3", "http://e/5"}));
        // Row 1 now holds c, the row that followed the first one deleted.
        QCOMPARE(save->SelectedItems(), std::vector<int>{1});
        // Shift+End extends the selection from row 1 to the last row, so c and e go next.
        QTest::keyClick(save, Qt::Key_End, Qt::ShiftModifier);
        RunItem(form, "ItemSingle");
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()), QStringList{"http://a/1"});
        // No row follows the deleted ones this time, so the selection falls back to the last row
        // left.
        QCOMPARE(save->SelectedItems(), std::vector<int>{0});
        QTest::keyClick(save, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(save, Qt::Key_Delete);
        QCOMPARE(form.Lists().Save().Count(), 0);
    }

    // With several rows selected, Property edits the current one.
    void propertyTakesTheCurrentRow()
    {
        MainFixture f;
        MainWindow& form = Shown(f);
        auto* found = Child<UrlListView>(form, "ListView");
        Click(found, 1);
        // The Ctrl+click makes row 3 current while row 1 stays selected, so the box must show d
        // and not the first selected address, b.
        Click(found, 3, Qt::ControlModifier);
        QString shown;
        QVERIFY(harvix::test::AnswerBox<PropertyBox>([&] { RunItem(form, "ItemProperty"); },
                                                     [&](PropertyBox& box) { shown = box.Url(); }));
        QCOMPARE(shown, QString("http://d/4"));
    }

    // With nothing of it used, the window has none of the additions' widgets.
    void nothingShowsUntilAskedFor()
    {
        MainFixture f;
        MainWindow& form = Shown(f);
        // Asks for the objects themselves and not for their visibility: the widgets must not exist
        // yet, so a hidden one would fail as well.
        QVERIFY(form.findChildren<FilterBar*>().isEmpty());
        QVERIFY(form.findChildren<HostsPanel*>().isEmpty());
        QVERIFY(form.findChildren<QSplitter*>("HostsSplitter").isEmpty());
        QCOMPARE(ShownPanel(form), QString());
        QVERIFY(!Child<QAction>(form, "OptHosts")->isChecked());
        QCOMPARE(Child<QAction>(form, "ItemFilter")->text(), QString("&Filter…"));
        QCOMPARE(Child<QAction>(form, "ItemBrowser")->text(), QString("Open in &Browser"));
        QCOMPARE(Child<QAction>(form, "OptHosts")->text(), QString("Hosts &Panel"));
    }

    // The filter's panel joins the status bar without covering the Save list's count, and
    // without making the window wider: at the design's width every panel shows its whole text;
    // in a narrower window the filter's panel is cut at its end.
    void shownPanelLeavesTheCountWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("design width") << 0;
        QTest::newRow("narrow") << 420;
    }

    void shownPanelLeavesTheCountWhole()
    {
        QFETCH(int, width);
        MainFixture f;
        MainWindow& form = Shown(f, kSites);
        if (width > 0)
            form.resize(width, form.height());
        QApplication::processEvents();
        const int before = form.width();
        QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
        auto* field = Child<QLineEdit>(*Child<FilterBar>(form, "FoundFilter"), "FilterEdit");
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, "news");
        QCOMPARE(ShownPanel(form), QString("3 of 6 shown; Add All adds these"));
        QApplication::processEvents();
        QCOMPARE(form.width(), before);
        auto* bar = Child<QStatusBar>(form, "StatusBar");
        const QList<QLabel*> labels = bar->findChildren<QLabel*>();
        QLabel* shown = Child<QLabel>(*bar, "ShownPanel");
        for (QLabel* label : labels) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            // Each part in a frame of its own: texts side by side do not run together.
            QCOMPARE(label->frameShape(), QFrame::StyledPanel);
            const int needs = label->fontMetrics().horizontalAdvance(label->text());
            if (label == shown && width > 0)
                continue; // cut at its end
            QVERIFY2(label->width() >= needs, qPrintable(QString("\"%1\": %2 of %3 px")
                                                             .arg(label->text())
                                                             .arg(label->width())
                                                             .arg(needs)));
            if (label != shown)
                QVERIFY2(label->geometry().right() < shown->geometry().left() ||
                             label->geometry().left() > shown->geometry().right(),
                         qPrintable(label->text()));
        }
    }

    // Keys only: Ctrl+F, a few letters, Down into the list, Shift+Down, Add from the menu
    // by its letters; Esc clears the filter and gives the list the focus.
    void filterSelectAndAddByKeys()
    {
        MainFixture f;
        MainWindow& form = Shown(f, kSites);
        auto* found = Child<UrlListView>(form, "ListView");
        found->setFocus();
        QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
        auto* bar = Child<FilterBar>(form, "FoundFilter");
        auto* field = Child<QLineEdit>(*bar, "FilterEdit");
        QVERIFY(bar->isVisible());
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), "NEWS");
        QCOMPARE(Rows(found), (QStringList{"http://news.example/a", "http://news.example/c",
                                           "http://news.example/e"}));
        QCOMPARE(ShownPanel(form), QString("3 of 6 shown; Add All adds these"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTRY_VERIFY(found->hasFocus());
        QCOMPARE(found->SelectedItems(), std::vector<int>{0});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(found->SelectedItems(), (std::vector<int>{0, 2}));
        // Item > Add by its letters.
        QTest::keyClick(&form, Qt::Key_I, Qt::AltModifier);
        QTRY_VERIFY(Child<QMenu>(form, "MenuItem")->isVisible());
        QTest::keyClick(Child<QMenu>(form, "MenuItem"), Qt::Key_A);
        QTRY_COMPARE(MainFixture::SubItems(form.Lists().Save()),
                     (QStringList{"http://news.example/a", "http://news.example/c"}));
        // Numbers are the items' own, filtered or not.
        QCOMPARE(MainFixture::Captions(form.Lists().Save()), (QStringList{"URL 1", "URL 3"}));

        QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->selectedText(), QString("NEWS"));
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(bar->isHidden());
        QTRY_VERIFY(found->hasFocus());
        QCOMPARE(found->model()->rowCount(), 6);
        QCOMPARE(ShownPanel(form), QString());
        QVERIFY(f.log.messages.isEmpty() && f.log.errors.isEmpty());
    }

    // A regular expression filters; an invalid one keeps the last good result, without a box.
    void regularExpression()
    {
        MainFixture f;
        MainWindow& form = Shown(f, kSites);
        Child<QAction>(form, "ItemFilter")->trigger();
        auto* bar = Child<FilterBar>(form, "FoundFilter");
        Child<QCheckBox>(*bar, "FilterRegex")->setChecked(true);
        auto* field = Child<QLineEdit>(*bar, "FilterEdit");
        QTest::keyClicks(field, "/[ce]$");
        auto* found = Child<UrlListView>(form, "ListView");
        QCOMPARE(Rows(found), (QStringList{"http://news.example/c", "http://news.example/e"}));
        QTest::keyClicks(field, "(");
        QVERIFY(!bar->IsValid());
        QCOMPARE(Rows(found), (QStringList{"http://news.example/c", "http://news.example/e"}));
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, "|^http://blog");
        QCOMPARE(Rows(found), (QStringList{"http://news.example/c", "http://blog.example/d",
                                           "http://news.example/e"}));
        // Off, the same text is looked for as it is.
        Child<QCheckBox>(*bar, "FilterRegex")->setChecked(false);
        QCOMPARE(found->model()->rowCount(), 0);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, "c$");
        QCOMPARE(found->model()->rowCount(), 0);
        Child<QCheckBox>(*bar, "FilterRegex")->setChecked(true);
        QCOMPARE(Rows(found), QStringList{"http://news.example/c"});
        QVERIFY(f.log.messages.isEmpty() && f.log.errors.isEmpty());
    }

    // Add All and Delete All take the items shown while a filter is in force, all without;
    // each page keeps its own filter.
    void allCommandsUnderAFilter()
    {
        MainFixture f;
        MainWindow& form = Shown(f, kSites);
        Child<QAction>(form, "ItemFilter")->trigger();
        QTest::keyClicks(Child<QLineEdit>(*Child<FilterBar>(form, "FoundFilter"), "FilterEdit"),
                         "shop");
        RunItem(form, "ItemAll");
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()),
                 (QStringList{"http://shop.example/b", "http://shop.example/f"}));
        QCOMPARE(Child<StatusBar>(form, "StatusBar")->PanelText(1), QString(" 2 Items"));

        Child<QLineEdit>(*Child<FilterBar>(form, "FoundFilter"), "FilterEdit")->clear();
        RunItem(form, "ItemAll"); // no filter: all six
        QCOMPARE(form.Lists().Save().Count(), 8);

        ShowPage(form, "TabSL");
        QCOMPARE(ShownPanel(form), QString());
        Child<QAction>(form, "ItemFilter")->trigger();
        auto* saveBar = Child<FilterBar>(form, "SaveFilter");
        QTest::keyClicks(Child<QLineEdit>(*saveBar, "FilterEdit"), "e/b");
        QCOMPARE(ShownPanel(form), QString("2 of 8 shown; Delete All deletes these"));
        RunItem(form, "ItemAll");
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()),
                 (QStringList{"http://shop.example/f", "http://news.example/a",
                              "http://news.example/c", "http://blog.example/d",
                              "http://news.example/e", "http://shop.example/f"}));
        QCOMPARE(ShownPanel(form), QString("0 of 6 shown; Delete All deletes these"));
        // The Found page's filter is its own.
        ShowPage(form, "TabFL");
        QVERIFY(Child<FilterBar>(form, "FoundFilter")->isVisible());
        QCOMPARE(Child<UrlListView>(form, "ListView")->model()->rowCount(), 6);
        saveBar->Close();
        ShowPage(form, "TabSL");
        RunItem(form, "ItemAll"); // no filter: all
        QCOMPARE(form.Lists().Save().Count(), 0);
    }

    // Filters with the count columns, sorting by count and both output styles: the columns
    // keep their values, the order is the sort's, and Add All keeps first-seen order.
    void filterWithTheOtherOptions_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QStringList>("shown");
        const QString a = "http://news.example/a", c = "http://news.example/c",
                      e = "http://news.example/e";
        // By count, a and e come first with 3 each, then c with 1. The tie between a and e keeps
        // list order.
        QTest::newRow("shortcut files, by count") << "opsShortCut" << true << QStringList{a, e, c};
        QTest::newRow("shortcut files") << "opsShortCut" << false << QStringList{a, c, e};
        QTest::newRow("text file") << "opsText" << false << QStringList{a, c, e};
    }

    // Applies style, count column, sort and filter in that order, then checks the rows shown and
    // the addresses added separately, since sorting may change only the first.
    void filterWithTheOtherOptions()
    {
        QFETCH(QString, style);
        QFETCH(bool, sorted);
        QFETCH(QStringList, shown);
        MainFixture f;
        MainWindow& form = Shown(f, kSites);
        Child<QAction>(form, style)->trigger();
        Child<QAction>(form, "OptCountOrigin")->trigger();
        auto* found = Child<UrlListView>(form, "ListView");
        QStringList headers;
        for (int c = 0; c < found->model()->columnCount(); ++c)
            headers << found->model()->headerData(c, Qt::Horizontal).toString();
        // The column's place is looked up by its header. The check for more than 0 also catches
        // the -1 of a missing column.
        const int count = headers.indexOf("Count");
        QVERIFY(count > 0);
        // Emits the header's signal directly, which saves working out where to click.
        if (sorted)
            found->header()->sectionClicked(count); // most seen first
        Child<QAction>(form, "ItemFilter")->trigger();
        QTest::keyClicks(Child<QLineEdit>(*Child<FilterBar>(form, "FoundFilter"), "FilterEdit"),
                         "news");
        QCOMPARE(Rows(found), shown);
        if (sorted) {
            QStringList counts;
            for (int row = 0; row < found->model()->rowCount(); ++row)
                counts << found->model()->data(found->model()->index(row, count)).toString();
            // The counts must move with their rows: 3 for a, 3 for e and 1 for c.
            QCOMPARE(counts, (QStringList{"3", "3", "1"}));
        }
        RunItem(form, "ItemAll");
        QStringList urls;
        // Save items are turned into addresses through UrlOf, so the check does not rely on any
        // column.
        for (const ListItem& item : form.Lists().Save().Items())
            urls << QString::fromStdString(std::string(form.Lists().UrlOf(item)));
        // The same for every row of the table: even where the list shows a, e, c, Add All adds a,
        // c, e.
        QCOMPARE(urls, (QStringList{"http://news.example/a", "http://news.example/c",
                                    "http://news.example/e"}));
        QCOMPARE(found->model()->columnCount(), headers.size());
    }

    // Ctrl+Return and the popup menu open the selected addresses, exactly; more than ten ask.
    void openInBrowser()
    {
        // Declared before the fixture, so it is destroyed after the window and stays in place for
        // as long as the window could open an address.
        Browser browser;
        MainFixture f;
        QByteArray log;
        // The "&" and "%25" show whether an address is passed on unchanged: encoding it again
        // would give "%2525", decoding it a bare "%".
        for (int i = 0; i < 12; ++i)
            log += "http://site.example/page?n=" + QByteArray::number(i) + "&x=%25\n";
        MainWindow& form = Shown(f, log);
        auto* found = Child<UrlListView>(form, "ListView");
        found->setFocus();
        // Row 3 is clicked before row 1, but the addresses must open in list order, 1 and then 3.
        Click(found, 3);
        Click(found, 1, Qt::ControlModifier);
        QTest::keyClick(found, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(browser.opened.size(), 2);
        QCOMPARE(browser.opened[0].toEncoded(), QByteArray("http://site.example/page?n=1&x=%25"));
        QCOMPARE(browser.opened[1].toEncoded(), QByteArray("http://site.example/page?n=3&x=%25"));
        QVERIFY(f.log.questions.isEmpty());
        QVERIFY(form.findChildren<QAction*>("PopBrowser").size() == 1);
        QVERIFY(Child<QMenu>(form, "PopupMenu")
                    ->actions()
                    .contains(Child<QAction>(form, "PopBrowser")));

        QTest::keyClick(found, Qt::Key_A, Qt::ControlModifier);
        // The fixture answers No to the next question, so the count of opened addresses must stay
        // at 2.
        f.log.yesAnswers = {false};
        Child<QAction>(form, "PopBrowser")->trigger();
        QCOMPARE(f.log.questions, QStringList{"Open 12 addresses in the browser?"});
        QCOMPARE(browser.opened.size(), 2);
        // Ten at once need no question.
        Click(found, 0);
        QTest::keyClick(found, Qt::Key_Down, Qt::ShiftModifier);
        // One Shift+Down above and eight here extend the selection from row 0 to row 9, which is
        // ten rows, the most that open without a question.
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(found, Qt::Key_Down, Qt::ShiftModifier);
        Child<QAction>(form, "ItemBrowser")->trigger();
        // The 2 from before and these 10. The count of questions stays at 1, the one about twelve
        // addresses.
        QCOMPARE(browser.opened.size(), 12);
        QCOMPARE(f.log.questions.size(), 1);
    }

    // The hosts panel counts addresses and sightings per host, most first; selecting hosts
    // filters the Found list, with the text filter too, and Add All adds their addresses.
    void hostsPanel()
    {
        MainFixture f;
        MainWindow& form = Shown(f, kSites);
        Child<QAction>(form, "OptHosts")->trigger();
        auto* panel = Child<HostsPanel>(form, "HostsPanel");
        QVERIFY(panel->isVisible());
        // At the design's size it starts with two fifths of the list's place, not a sliver.
        const int place = Child<UrlListView>(form, "ListView")->width() + panel->width();
        QVERIFY2(std::abs(panel->width() * 5 - place * 2) <= 25,
                 qPrintable(QString("%1 of %2 px").arg(panel->width()).arg(place)));
        const QAbstractItemModel& hosts = *panel->model();
        QStringList rows;
        for (int row = 0; row < hosts.rowCount(); ++row)
            rows << hosts.data(hosts.index(row, 0)).toString() + " " +
                        hosts.data(hosts.index(row, 1)).toString() + " " +
                        hosts.data(hosts.index(row, 2)).toString();
        QCOMPARE(rows, (QStringList{"news.example 3 7", "shop.example 2 3", "blog.example 1 1"}));

        panel->selectionModel()->select(hosts.index(1, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        panel->selectionModel()->select(hosts.index(2, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        auto* found = Child<UrlListView>(form, "ListView");
        QCOMPARE(Rows(found), (QStringList{"http://shop.example/b", "http://blog.example/d",
                                           "http://shop.example/f"}));
        QCOMPARE(ShownPanel(form), QString("3 of 6 shown; Add All adds these"));
        Child<QAction>(form, "ItemFilter")->trigger();
        QTest::keyClicks(Child<QLineEdit>(*Child<FilterBar>(form, "FoundFilter"), "FilterEdit"),
                         "e/b");
        QCOMPARE(Rows(found), QStringList{"http://shop.example/b"});
        Child<FilterBar>(form, "FoundFilter")->Close();
        RunItem(form, "ItemAll");
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()),
                 (QStringList{"http://shop.example/b", "http://blog.example/d",
                              "http://shop.example/f"}));

        // Off: the panel goes and filters no more.
        Child<QAction>(form, "OptHosts")->trigger();
        QVERIFY(panel->isHidden());
        QCOMPARE(found->model()->rowCount(), 6);
        QCOMPARE(ShownPanel(form), QString());

        // Hidden, it keeps nothing of a list that can change unseen; on again, it counts the
        // list as it is then (a read adds to it).
        QCOMPARE(hosts.rowCount(), 0);
        QVERIFY(f.Read(form, f.Write("b.log", "http://wiki.example/x\nhttp://wiki.example/y\n")));
        Child<QAction>(form, "OptHosts")->trigger();
        rows.clear();
        for (int row = 0; row < hosts.rowCount(); ++row)
            rows << hosts.data(hosts.index(row, 0)).toString() + " " +
                        hosts.data(hosts.index(row, 1)).toString();
        QCOMPARE(rows, (QStringList{"news.example 3", "shop.example 2", "wiki.example 2",
                                    "blog.example 1"}));
    }
};

// Supplies main() with a QApplication. The moc include below covers both Q_OBJECT classes of this
// file, Browser and TestPicking.
QTEST_MAIN(TestPicking)
#include "tst_picking.moc"
