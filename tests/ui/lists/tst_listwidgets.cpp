// The parts a list page can show besides its view, and the view's many-row selection: the
// filter field, the hosts panel, extended selection and the data of selected rows.

#include "core/extract/UrlCollector.h"
#include "core/output/OutputFormat.h"
#include "support/FindChild.h"
#include "ui/lists/FilterBar.h"
#include "ui/lists/HostsPanel.h"
#include "ui/lists/UrlListView.h"
#include "ui/lists/UrlLists.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace harvix;
using test::Child;

namespace {

// Each address seen as often as `seen` says, in this order.
void Fill(UrlLists& lists, const QList<QPair<QString, int>>& urls)
{
    UrlCollector collected(true);
    collected.AddSource("access.log");
    std::uint64_t line = 1;
    for (const auto& [url, seen] : urls)
        collected.Add(url.toStdString(), Tally{static_cast<std::uint64_t>(seen), 0, line++});
    lists.ReplaceFound(collected);
}

QStringList Column(const QAbstractItemModel& model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.data(model.index(row, column)).toString();
    return texts;
}

const QList<QPair<QString, int>> kSites{
    {"http://a.org/1", 1},    {"http://b.org/1", 4}, {"http://A.org/2", 2},  {"http://c.org/1", 10},
    {"http://b.org:81/2", 1}, {"http://a.org/3", 1}, {"http://me@d.org/", 1}};

} // namespace

class TestListWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Typing filters at once; an invalid expression turns the field red and applies nothing;
    // Esc clears, hides and hands over.
    void filterBarByKeys()
    {
        QWidget window;
        auto* bar = new FilterBar(&window);
        auto* other = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(bar->isHidden());
        QSignalSpy changed(bar, &FilterBar::Changed);
        QSignalSpy closed(bar, &FilterBar::Closed);
        QSignalSpy toList(bar, &FilterBar::ToList);
        bar->Open();
        auto* field = Child<QLineEdit>(*bar, "FilterEdit");
        QVERIFY(bar->isVisible());
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, "ab");
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last(), (QVariantList{"ab", false}));
        const QColor normal = field->palette().color(QPalette::Base);

        Child<QCheckBox>(*bar, "FilterRegex")->setChecked(true);
        QCOMPARE(changed.last(), (QVariantList{"ab", true}));
        QTest::keyClicks(field, "(");
        QCOMPARE(changed.count(), 3); // nothing for the invalid one
        QVERIFY(!bar->IsValid());
        QVERIFY(field->palette().color(QPalette::Base) != normal);
        QTest::keyClicks(field, ")");
        QCOMPARE(changed.last(), (QVariantList{"ab()", true}));
        QCOMPARE(field->palette().color(QPalette::Base), normal);

        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(toList.count(), 2);

        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(bar->isHidden());
        QCOMPARE(field->text(), QString());
        QCOMPARE(changed.last(), (QVariantList{"", true}));
        QCOMPARE(closed.count(), 1);
        // Opened again: empty, and Esc with nothing typed changes nothing.
        bar->Open();
        const int before = changed.count();
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(changed.count(), before);
        QCOMPARE(closed.count(), 2);
        Q_UNUSED(other);
    }

    // Counts per host, most first; sortable; selecting hosts names them, and a rebuild keeps
    // the hosts still there selected.
    void hostsPanel()
    {
        UrlLists lists;
        Fill(lists, kSites);
        HostsPanel panel(lists);
        QAbstractItemModelTester tester(panel.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        panel.Rebuild();
        const QAbstractItemModel& model = *panel.model();
        QCOMPARE(Column(model, 0), (QStringList{"a.org", "b.org", "c.org", "d.org"}));
        QCOMPARE(Column(model, 1), (QStringList{"3", "2", "1", "1"}));
        QCOMPARE(Column(model, 2), (QStringList{"4", "5", "10", "1"}));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Host"));

        QSignalSpy selected(&panel, &HostsPanel::SelectedHostsChanged);
        panel.selectionModel()->select(model.index(1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        panel.selectionModel()->select(model.index(3, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(selected.count(), 2);
        QCOMPARE(panel.SelectedHosts(), (std::vector<std::string>{"b.org", "d.org"}));

        panel.header()->setSortIndicator(2, Qt::DescendingOrder); // by sightings
        QCOMPARE(Column(model, 0), (QStringList{"c.org", "b.org", "a.org", "d.org"}));
        panel.header()->setSortIndicator(0, Qt::AscendingOrder); // by name
        QCOMPARE(Column(model, 0), (QStringList{"a.org", "b.org", "c.org", "d.org"}));
        QCOMPARE(panel.SelectedHosts(), (std::vector<std::string>{"b.org", "d.org"}));

        // d.org goes: the selection keeps b.org and says it changed.
        Fill(lists, {kSites.begin(), kSites.begin() + 5});
        selected.clear();
        panel.Rebuild();
        QCOMPARE(Column(model, 0), (QStringList{"a.org", "b.org", "c.org"}));
        QCOMPARE(panel.SelectedHosts(), std::vector<std::string>{"b.org"});
        QCOMPARE(selected.count(), 1);
    }

    // The panel's names are views of the Found list's longer addresses and copies of the
    // short ones kept inside the items: rows appended, moving the list's array, leave them
    // whole, and a rebuild after the list was replaced keeps the selection by name.
    void hostsPanelKeepsNoStaleName()
    {
        UrlLists lists;
        Fill(lists, {{"http://www.first-site.example/a", 1},
                     {"http://a.org/1", 1},
                     {"http://www.second-site.example/b", 2},
                     {"http://www.first-site.example/c", 1}});
        HostsPanel panel(lists);
        panel.Rebuild();
        const QAbstractItemModel& model = *panel.model();
        const QStringList names{"www.first-site.example", "www.second-site.example", "a.org"};
        QCOMPARE(Column(model, 0), names);
        panel.selectionModel()->select(model.index(1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        panel.selectionModel()->select(model.index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);

        ListItems more;
        for (int i = 0; i < 3000; ++i)
            more.push_back(UrlLists::FoundItem("http://x.org/" + std::to_string(i), lists.Named(),
                                               lists.ItemCounter() + i));
        lists.AppendFound(std::move(more));
        // Read here rather than through Qt, so that a sanitizer sees every byte read.
        const auto& hosts = static_cast<const HostListModel&>(model);
        QStringList kept;
        for (int row = 0; row < hosts.rowCount(); ++row)
            kept << QString::fromStdString(std::string(hosts.Hosts().Name(hosts.Host(row))));
        QCOMPARE(kept, names);

        Fill(lists, {{"http://www.second-site.example/z", 1}, {"http://a.org/9", 1}});
        panel.Rebuild();
        QCOMPARE(Column(model, 0), (QStringList{"www.second-site.example", "a.org"}));
        QCOMPARE(panel.SelectedHosts(),
                 (std::vector<std::string>{"a.org", "www.second-site.example"}));
    }

    // The hosts panel's hosts filter the Found list, and so Add All takes exactly their
    // addresses.
    void hostsFilterTheList()
    {
        UrlLists lists;
        Fill(lists, kSites);
        HostsPanel panel(lists);
        panel.Rebuild();
        QObject::connect(&panel, &HostsPanel::SelectedHostsChanged, &panel, [&] {
            lists.SetFilter(UrlLists::Which::Found, {"", false, panel.SelectedHosts()});
        });
        panel.selectionModel()->select(panel.model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        lists.AddAllToSave();
        QStringList saved;
        for (const ListItem& item : lists.Save().Items())
            saved << QString::fromStdString(item.subItem);
        QCOMPARE(saved, (QStringList{"http://a.org/1", "http://A.org/2", "http://a.org/3"}));
    }

    // A click selects one row; Ctrl+click adds, Shift+click and Shift+arrows extend, Ctrl+A
    // takes all. The items come in the view's order, also sorted and filtered.
    void extendedSelection()
    {
        UrlLists lists;
        lists.SetShowTally(true);
        Fill(lists, kSites);
        UrlListView view(lists.Shown(UrlLists::Which::Found));
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto click = [&](int row, Qt::KeyboardModifiers modifiers = {}) {
            const QRect cell = view.visualRect(view.model()->index(row, 1));
            QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, cell.center());
        };
        click(2);
        QCOMPARE(view.SelectedItems(), std::vector<int>{2});
        click(4, Qt::ControlModifier);
        click(0, Qt::ControlModifier);
        QCOMPARE(view.SelectedItems(), (std::vector<int>{0, 2, 4}));
        QCOMPARE(view.CurrentItem(), 0);
        QCOMPARE(view.SelectedRow(), 0);
        click(1);
        QCOMPARE(view.SelectedItems(), std::vector<int>{1}); // a plain click: one row again
        click(3, Qt::ShiftModifier);
        QCOMPARE(view.SelectedItems(), (std::vector<int>{1, 2, 3}));
        QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(view.SelectedItems(), (std::vector<int>{1, 2, 3, 4}));
        QCOMPARE(view.CurrentItem(), 4);
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view.SelectedItems().size(), std::size_t(7));

        view.Rows().SortBy(2); // most seen first: c, b, A/2, then the ones seen once
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view.SelectedItems(), (std::vector<int>{3, 1, 2, 0, 4, 5, 6}));
        QVERIFY(lists.SetFilter(UrlLists::Which::Found, {"a.org", false, {}}));
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view.SelectedItems(), (std::vector<int>{2, 0, 5}));
        std::unique_ptr<QMimeData> data(lists.Found().AddressData(view.SelectedItems()));
        QCOMPARE(data->text(), QString("http://A.org/2\nhttp://a.org/1\nhttp://a.org/3"));
    }

    // The lists answer keys as lists do, not as tables: Home and End go to the first and last
    // row, Left and Right scroll sideways and keep the row, Tab leaves the list. Every row is
    // one line high.
    void keysAndRowsOfAList()
    {
        UrlLists lists;
        QList<QPair<QString, int>> many;
        for (int i = 0; i < 200; ++i)
            many.append({QString("http://example.org/%1/%2").arg(i).arg(QString(300, 'x')), 1});
        Fill(lists, many);
        QWidget window;
        auto* view = new UrlListView(lists.Shown(UrlLists::Which::Found), &window);
        auto* next = new QLineEdit(&window);
        view->setGeometry(0, 0, 300, 200);
        view->FitColumns(); // the list was filled before the view came
        next->setGeometry(0, 210, 300, 20);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        view->setFocus();
        view->SelectRow(5);

        QVERIFY(!view->showGrid());
        QVERIFY(view->verticalHeader()->isHidden());
        const int line = view->fontMetrics().height();
        QVERIFY2(view->rowHeight(7) >= line && view->rowHeight(7) < 2 * line,
                 qPrintable(QString::number(view->rowHeight(7))));
        QCOMPARE(view->rowHeight(199), view->rowHeight(0));

        QTest::keyClick(view, Qt::Key_End);
        QCOMPARE(view->CurrentItem(), 199);
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(view->CurrentItem(), 0);
        QCOMPARE(view->SelectedItems(), std::vector<int>{0});

        QScrollBar* sideways = view->horizontalScrollBar();
        QVERIFY(sideways->maximum() > 0); // the long addresses need it
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Right);
        QVERIFY(sideways->value() > 0);
        QCOMPARE(view->CurrentItem(), 0);
        const int scrolled = sideways->value();
        QTest::keyClick(view, Qt::Key_Left);
        QVERIFY(sideways->value() < scrolled);
        QCOMPARE(view->SelectedItems(), std::vector<int>{0});

        QTest::keyClick(view, Qt::Key_Tab);
        QVERIFY(next->hasFocus());
    }

    // Rows dragged out carry the addresses of the selected rows.
    void dragData()
    {
        UrlLists lists;
        lists.SetFormat(*FindOutputFormat("TextFile"));
        Fill(lists, kSites);
        UrlListView view(lists.Shown(UrlLists::Which::Found));
        QVERIFY(view.dragEnabled());
        QCOMPARE(view.dragDropMode(), QAbstractItemView::DragOnly);
        view.selectionModel()->select(view.model()->index(3, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.selectionModel()->select(view.model()->index(1, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // What QAbstractItemView::startDrag hands the model.
        std::unique_ptr<QMimeData> data(
            view.model()->mimeData(view.selectionModel()->selectedIndexes()));
        QCOMPARE(data->data("text/plain"), QByteArray("http://b.org/1\nhttp://c.org/1"));
        QCOMPARE(data->data("text/uri-list"), QByteArray("http://b.org/1\r\nhttp://c.org/1\r\n"));
    }
};

QTEST_MAIN(TestListWidgets)
#include "tst_listwidgets.moc"
