// The standard keys of the window's lists: Delete, Ctrl+C and the popup menu's keys.

#include "support/MainFixture.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QtTest>

using namespace harvix;

// Each test fills a window with Filled, brings a page up with ShowPage, gives a widget the focus
// and sends it real key events. Both helpers stay outside the slots section because QTest runs
// private slots as tests.
class TestListKeys : public QObject
{
    Q_OBJECT

    // A shown, active window with three addresses in the Found list and all three in the Save
    // list, in the ShortCutFile style (captions "URL n", the address beside them).
    static MainWindow& Filled(MainFixture& f)
    {
        const QString log = f.Write("a.log", "http://a/\nhttp://b/\nhttp://c/\n");
        MainWindow& form = f.Open({log});
        form.show();
        form.activateWindow();
        // Focus and shortcuts depend on an active window, so going on without one would give
        // misleading failures. qFatal is used because QVERIFY returns without a value, which a
        // function returning a reference cannot do.
        if (!QTest::qWaitForWindowActive(&form))
            qFatal("the window did not become active");
        Choose(form, "ItemAll");
        return form;
    }

    // The page has to be the current one before a test sets the focus, as a widget on a hidden
    // page cannot take it.
    static void ShowPage(MainWindow& form, const char* page)
    {
        auto* pages = Child<QTabWidget>(form, "PageControl");
        pages->setCurrentWidget(Child<QWidget>(form, page));
    }

private slots:
    void deleteRemovesFromTheSaveListOnly_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("saved");
        // Delete acts on row 1, the second address. In the Save list that leaves a and c; in the
        // Found list the key must change neither list.
        const QStringList all{"http://a/", "http://b/", "http://c/"};
        QTest::newRow("Save list")
            << "TabSL"
            << "SaveListView" << all << QStringList{"http://a/", "http://c/"};
        QTest::newRow("Found list") << "TabFL"
                                    << "ListView" << all << all;
    }

    void deleteRemovesFromTheSaveListOnly()
    {
        QFETCH(QString, page);
        QFETCH(QString, list);
        QFETCH(QStringList, found);
        QFETCH(QStringList, saved);
        MainFixture f;
        MainWindow& form = Filled(f);
        ShowPage(form, page.toLatin1());
        auto* view = Child<UrlListView>(form, list);
        view->SelectRow(1);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), found);
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()), saved);
        QVERIFY(f.log.errors.isEmpty());
    }

    void ctrlCCopiesTheAddressNotTheCaption_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("list");
        QTest::newRow("Found list") << "TabFL"
                                    << "ListView";
        QTest::newRow("Save list") << "TabSL"
                                   << "SaveListView";
    }

    void ctrlCCopiesTheAddressNotTheCaption()
    {
        QFETCH(QString, page);
        QFETCH(QString, list);
        MainFixture f;
        MainWindow& form = Filled(f);
        ShowPage(form, page.toLatin1());
        auto* view = Child<UrlListView>(form, list);
        view->SelectRow(1);
        view->setFocus();
        // A known text goes in first, so a key press that copies nothing cannot pass on what an
        // earlier row left behind.
        QGuiApplication::clipboard()->setText("before");
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("http://b/"));
        // Without a selection the clipboard keeps what it had.
        view->selectionModel()->clearSelection();
        // Clearing the selection leaves the current index in place, so it is reset as well;
        // otherwise row 1 could still count as the item to copy.
        view->setCurrentIndex({});
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("http://b/"));
        // A field keeps its own copy.
        auto* edit = Child<QLineEdit>(form, page == "TabFL" ? "Edit1" : "Edit2");
        edit->setText("typed");
        edit->setFocus();
        // QLineEdit copies only what is selected, so the whole text is selected before the key is
        // sent.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("typed"));
    }

    // Shift+F10 opens the popup menu at the current item, as the Menu key does.
    void shiftF10OpensThePopupMenu_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("list");
        QTest::newRow("Found list") << "TabFL"
                                    << "ListView";
        QTest::newRow("Save list") << "TabSL"
                                   << "SaveListView";
    }

    void shiftF10OpensThePopupMenu()
    {
        QFETCH(QString, page);
        QFETCH(QString, list);
        MainFixture f;
        MainWindow& form = Filled(f);
        ShowPage(form, page.toLatin1());
        auto* view = Child<UrlListView>(form, list);
        view->setCurrentIndex(view->model()->index(1, 0));
        view->setFocus();
        auto* popup = Child<QMenu>(form, "PopupMenu");
        QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(popup->isVisible());
        // visualRect is in viewport coordinates, so the viewport does the mapping to the screen.
        // The menu's top left corner belongs at the centre of the current item.
        const QRect item = view->visualRect(view->currentIndex());
        QCOMPARE(popup->pos(), view->viewport()->mapToGlobal(item.center()));
        // Hidden before the next key, or the check after plain F10 would see the menu that is
        // still open.
        popup->hide();
        // Plain F10 is not it.
        QTest::keyClick(view, Qt::Key_F10);
        QVERIFY(!popup->isVisible());
    }

    // Tab follows what the eye sees on each page: the field, its buttons, then the list.
    void tabGoesFieldButtonsList_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("Found List") << "TabFL" << QStringList{"Edit1", "Button1", "ListView"};
        QTest::newRow("Save List")
            << "TabSL" << QStringList{"Edit2", "Button2", "SaveBtn", "SaveListView"};
    }

    void tabGoesFieldButtonsList()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, order);
        MainFixture f;
        MainWindow& form = Filled(f);
        ShowPage(form, page.toLatin1());
        // Tab skips disabled widgets, and SaveBtn starts out disabled while Edit2 is empty; with a
        // folder in the field the button can take its place in the order.
        Child<QLineEdit>(form, page == "TabFL" ? "Edit1" : "Edit2")->setText(f.dir.path());
        QWidget* first = Child<QWidget>(form, order.first());
        first->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), first);
        // Starts at 1 because order[0] already has the focus. Each Tab goes to whichever widget
        // has the focus by then, so one wrong stop fails at once.
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), order.at(i));
        }
    }
};

QTEST_MAIN(TestListKeys)
#include "tst_listkeys.moc"
