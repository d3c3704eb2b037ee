// Item > Undo (Ctrl+Z): what Delete, Delete All and File > Clear removed comes back, in place
// and in order, one step at a time.

#include "support/MainFixture.h"

#include <QTabWidget>
#include <QtTest>

using namespace harvix;

namespace {

// A shown, active window with four addresses in both lists, on the Save List page.
MainWindow& Filled(MainFixture& f)
{
    MainWindow& form = f.Open({f.Write("a.log", "http://a/\nhttp://b/\nhttp://c/\nhttp://d/\n")});
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        qFatal("the window did not become active");
    Choose(form, "ItemAll");
    Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
    return form;
}

void Undo(MainWindow& form)
{
    QTest::keyClick(Child<UrlListView>(form, "SaveListView"), Qt::Key_Z, Qt::ControlModifier);
}

// Delete of the Save list's `rows`, selected by hand; no rows: Delete All.
void Remove(MainWindow& form, const QList<int>& rows)
{
    if (rows.isEmpty()) {
        Choose(form, "ItemAll");
        return;
    }
    auto* view = Child<UrlListView>(form, "SaveListView");
    view->setFocus();
    view->clearSelection();
    for (const int row : rows)
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(view, Qt::Key_Delete);
}

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void deletesComeBackInPlace()
    {
        MainFixture f;
        MainWindow& form = Filled(f);
        auto* view = Child<UrlListView>(form, "SaveListView");
        view->setFocus();
        QAction* undo = Child<QAction>(form, "ItemUndo");
        QVERIFY(!undo->isEnabled());
        // b and d, then a.
        view->setCurrentIndex(view->model()->index(1, 0));
        QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(view->SelectedItems(), (std::vector<int>{1, 3}));
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()),
                 (QStringList{"http://a/", "http://c/"}));
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()), QStringList{"http://c/"});
        QVERIFY(undo->isEnabled());

        Undo(form);
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()),
                 (QStringList{"http://a/", "http://c/"}));
        Undo(form);
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()),
                 (QStringList{"http://a/", "http://b/", "http://c/", "http://d/"}));
        QCOMPARE(MainFixture::Captions(form.Lists().Save()),
                 (QStringList{"URL 1", "URL 2", "URL 3", "URL 4"}));
        QVERIFY(!undo->isEnabled());
        Undo(form); // nothing left: nothing changes
        QCOMPARE(form.Lists().Save().Count(), 4);
    }

    void deleteAllComesBack()
    {
        MainFixture f;
        MainWindow& form = Filled(f);
        Choose(form, "ItemAll"); // Delete All on this page
        QVERIFY(form.Lists().Save().Empty());
        Undo(form);
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()),
                 (QStringList{"http://a/", "http://b/", "http://c/", "http://d/"}));
        QCOMPARE(Child<StatusBar>(form, "StatusBar")->PanelText(1), QString(" 4 Items"));
    }

    // Items added after a removal stay; what went comes back at its old places among them, or
    // at the end once the list is shorter.
    void removedComeBackAmongLaterItems_data()
    {
        QTest::addColumn<QList<QList<int>>>("removals");
        QTest::addColumn<QList<int>>("added"); // Found rows added after the removals
        QTest::addColumn<int>("undos");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("Delete All, two added") << QList<QList<int>>{{}} << QList<int>{2, 0} << 1
                                               << QStringList{"a", "b", "c", "d", "c", "a"};
        QTest::newRow("two rows, one added") << QList<QList<int>>{{1, 3}} << QList<int>{3} << 1
                                             << QStringList{"a", "b", "c", "d", "d"};
        QTest::newRow("two rows, then Delete All, one added")
            << QList<QList<int>>{{2, 3}, {}} << QList<int>{3} << 2
            << QStringList{"a", "b", "c", "d", "d"};
        QTest::newRow("only the last of two steps")
            << QList<QList<int>>{{0}, {}} << QList<int>{} << 1 << QStringList{"b", "c", "d"};
    }
    void removedComeBackAmongLaterItems()
    {
        QFETCH(QList<QList<int>>, removals);
        QFETCH(QList<int>, added);
        QFETCH(int, undos);
        QFETCH(QStringList, after);
        MainFixture f;
        MainWindow& form = Filled(f);
        for (const QList<int>& rows : removals)
            Remove(form, rows);
        for (const int row : added)
            form.Lists().AddToSave(row);
        for (int i = 0; i < undos; ++i)
            Undo(form);
        QStringList shown;
        for (const QString& url : MainFixture::SubItems(form.Lists().Save()))
            shown << url.mid(7, 1); // "http://a/" -> "a"
        QCOMPARE(shown, after);
    }

    // Clear comes back with its names and the next number; once another file was read into
    // the emptied list, there is nothing to put back over it.
    void clearComesBackUntilTheNextRead()
    {
        MainFixture f;
        MainWindow& form = Filled(f);
        Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabFL"));
        Choose(form, "FileClear");
        QVERIFY(form.Lists().Found().Empty());
        Undo(form);
        QCOMPARE(MainFixture::Captions(form.Lists().Found()),
                 (QStringList{"URL 1", "URL 2", "URL 3", "URL 4"}));
        QCOMPARE(form.Lists().ItemCounter(), 5);
        QVERIFY(f.Read(form, f.Write("b.log", "http://e/\n")));
        QCOMPARE(MainFixture::Captions(form.Lists().Found()).last(), QString("URL 5"));

        Choose(form, "FileClear");
        QVERIFY(f.Read(form, f.Write("c.log", "http://f/\n")));
        QVERIFY(!Child<QAction>(form, "ItemUndo")->isEnabled());
        Undo(form);
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://f/"});
    }

    // The output style reshapes the items: what was removed before it is not put back.
    void styleChangeEndsTheSteps()
    {
        MainFixture f;
        MainWindow& form = Filled(f);
        Choose(form, "ItemAll");
        QVERIFY(Child<QAction>(form, "ItemUndo")->isEnabled());
        Choose(form, "opsText");
        QVERIFY(!Child<QAction>(form, "ItemUndo")->isEnabled());
        Undo(form);
        QVERIFY(form.Lists().Save().Empty());
    }
};

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
