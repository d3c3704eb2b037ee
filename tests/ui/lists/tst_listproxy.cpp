// The rows a list shows over its items: a sort and a filter kept up to date while items come,
// go and change, checked by Qt's model tester and against the same rows made at once; and a
// read into a sorted, filtered Found list through the window.

#include "support/MainFixture.h"
#include "ui/lists/FilterBar.h"
#include "ui/lists/UrlListModel.h"
#include "ui/lists/UrlListProxy.h"
#include "ui/lists/UrlListView.h"
#include "ui/lists/UrlLists.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QtTest>
#include <algorithm>
#include <climits>
#include <numeric>
#include <random>
#include <vector>

using namespace harvix;

namespace {

const QStringList kHeaders{"FileName", "Found URL", "Count", "First Seen"};

std::vector<int> ItemsOf(const UrlListProxy& rows)
{
    std::vector<int> items;
    for (int row = 0; row < rows.rowCount(); ++row)
        items.push_back(rows.mapToSource(rows.index(row, 0)).row());
    return items;
}

// A match on the address only, so that the same filter can be given to a second proxy.
ItemMatch Holding(const std::string& text)
{
    if (text.empty())
        return {};
    return [text](const ListItem& item) {
        return item.subItem.View().find(text) != std::string::npos;
    };
}

// Items with names, a few of each name, count and place, so that sorts have ties to keep in
// first-seen order.
ListItem RandomItem(std::mt19937& random, const std::string& holding = {})
{
    static const char* const kHosts[] = {"a.org", "b.net", "ab.com", "c.org"};
    ListItem item;
    item.caption = "URL " + std::to_string(random() % 30);
    item.subItem = "http://" + std::string(kHosts[random() % 4]) + "/" +
                   std::to_string(random() % 50) + holding;
    if (random() % 4 != 0) {
        item.count = 1 + random() % 5;
        item.source = random() % 3;
        item.line = random() % 4;
    }
    return item;
}

} // namespace

class TestListProxy : public QObject
{
    Q_OBJECT

private slots:
    // Every change of the items as the window makes them, under every sort with and without a
    // filter: the rows are those a proxy made afresh over the same items shows, both models
    // pass Qt's tester throughout, and a row held across a change follows its item.
    void changesKeepTheRowsRight_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("filter");
        for (const int column : {-1, 0, 1, 2, 3}) {
            for (const QString& filter : {QString(), QString("b")}) {
                const QByteArray name = QByteArray("sorted by ") + QByteArray::number(column) +
                                        (filter.isEmpty() ? "" : ", filtered");
                QTest::newRow(name.constData()) << column << filter;
            }
        }
    }

    void changesKeepTheRowsRight()
    {
        QFETCH(int, column);
        QFETCH(QString, filter);
        const std::string text = filter.toStdString();
        std::mt19937 random(static_cast<unsigned>(column + 7));
        UrlListModel model;
        UrlListProxy rows(model);
        QAbstractItemModelTester modelTester(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester rowsTester(&rows,
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto batch = [&](std::size_t size) {
            ListItems items;
            for (std::size_t i = 0; i < size; ++i)
                items.push_back(RandomItem(random));
            return items;
        };
        model.Reset(kHeaders, true, batch(40));
        rows.SortBy(column);
        rows.SetFilter(Holding(text));
        for (int step = 0; step < 400; ++step) {
            QPersistentModelIndex held;
            int heldItem = -1;
            if (rows.rowCount() > 0) {
                held = rows.index(static_cast<int>(random() % rows.rowCount()), 1);
                heldItem = rows.mapToSource(held).row();
            }
            bool itemsStay = false; // the items keep their indexes
            switch (random() % 9) {
            case 0:
            case 1:
                model.Append(batch(random() % 20));
                itemsStay = true;
                break;
            case 2:
                model.Append(RandomItem(random));
                itemsStay = true;
                break;
            case 3:
                if (!model.Empty())
                    model.Remove(static_cast<int>(random() % model.Count()));
                break;
            case 4: {
                std::vector<int> gone;
                for (int n = static_cast<int>(random() % 6); n > 0 && !model.Empty(); --n)
                    gone.push_back(static_cast<int>(random() % model.Count()));
                model.Remove(gone);
                break;
            }
            case 5:
                if (!model.Empty() && random() % 3 == 0)
                    model.RemoveFrom(static_cast<int>(random() % model.Count()));
                break;
            case 6:
                // The item of a row shown is edited (the property box edits the one selected);
                // it keeps the filter's text, so that the rows made afresh show it too.
                if (heldItem >= 0)
                    model.SetItem(heldItem, RandomItem(random, text));
                itemsStay = true;
                break;
            case 7:
                model.ChangeAll([&](ListItem& item, std::size_t) { item.count = 1 + random() % 3; },
                                false);
                itemsStay = true;
                break;
            case 8:
                if (random() % 4 == 0)
                    model.SetItems(batch(random() % 30));
                else if (random() % 8 == 0)
                    model.Clear();
                break;
            }
            UrlListModel fresh;
            fresh.Reset(kHeaders, true, model.Items());
            UrlListProxy freshRows(fresh);
            freshRows.SortBy(column);
            freshRows.SetFilter(Holding(text));
            QCOMPARE(rows.SortColumn(), column);
            QCOMPARE(ItemsOf(rows), ItemsOf(freshRows));
            if (itemsStay && heldItem >= 0) {
                QVERIFY(held.isValid());
                QCOMPARE(rows.mapToSource(held).row(), heldItem);
            }
        }
    }

    // Most counted first, equal counts (and items without any) in first-seen order, for small
    // and large counts alike.
    void countSortIsStable_data()
    {
        QTest::addColumn<QList<quint32>>("counts");
        QTest::newRow("small, with ties") << QList<quint32>{3, 1, 0, 3, 2, 1, 0, 5, 3};
        QTest::newRow("none counted") << QList<quint32>{0, 0, 0};
        QTest::newRow("past 16 bits")
            << QList<quint32>{65535, 65536, 1, 131072, 65536, 0, 70000, 65535, 2};
        QTest::newRow("the largest count")
            << QList<quint32>{UINT32_MAX, 7, UINT32_MAX, 0, 1u << 31, 7, UINT32_MAX - 1};
    }
    void countSortIsStable()
    {
        QFETCH(QList<quint32>, counts);
        std::mt19937 random(5);
        ListItems items;
        for (const quint32 count : counts) {
            ListItem item = RandomItem(random);
            item.count = count;
            items.push_back(item);
        }
        std::vector<int> expected(items.size());
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return items[a].count > items[b].count; });
        UrlListModel model;
        UrlListProxy rows(model);
        model.Reset(kHeaders, true, std::move(items));
        rows.SortBy(2);
        QCOMPARE(ItemsOf(rows), expected);
        // What a row allows is its item's, told without mapping the row.
        QCOMPARE(rows.flags(rows.index(1, 1)), model.flags(model.index(expected[1], 1)));
        QCOMPARE(rows.flags({}), model.flags({}));
    }

    // A sort ends when the columns change, and Qt's tester follows that too.
    void otherColumnsEndTheSort()
    {
        UrlLists lists;
        UrlListProxy& rows = lists.Shown(UrlLists::Which::Found);
        QAbstractItemModelTester tester(&rows,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        lists.SetShowTally(true);
        std::mt19937 random(3);
        ListItems items;
        for (int i = 0; i < 20; ++i)
            items.push_back(RandomItem(random));
        lists.AppendFound(std::move(items));
        rows.SortBy(2);
        QCOMPARE(rows.SortColumn(), 2);
        lists.ClearFound(); // the same columns: the sort stays
        QCOMPARE(rows.SortColumn(), 2);
        lists.SetShowTally(false);
        QCOMPARE(rows.SortColumn(), -1);
        QCOMPARE(rows.headerData(0, Qt::Horizontal).toString(), QString("FileName"));
    }

    // A read of many batches into the window's Found list, sorted by count by a header click
    // and filtered by typing: Qt's tester on both models throughout, and the rows sorted and
    // filtered at the end.
    void readIntoASortedFilteredList_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("sorted") << QString();
        QTest::newRow("sorted and filtered") << QString("7.ex");
    }

    void readIntoASortedFilteredList()
    {
        QFETCH(QString, filter);
        MainFixture f;
        MainWindow& form = f.Open();
        form.show();
        Child<QAction>(form, "OptCountOrigin")->trigger();
        auto* view = Child<UrlListView>(form, "ListView");
        QAbstractItemModelTester modelTester(
            &view->Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester rowsTester(view->model(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        QHeaderView* header = view->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionPosition(2) + 5, 5)); // Count
        QVERIFY(header->isSortIndicatorShown());
        if (!filter.isEmpty()) {
            Child<QAction>(form, "ItemFilter")->trigger();
            QTest::keyClicks(Child<QLineEdit>(*Child<FilterBar>(form, "FoundFilter"), "FilterEdit"),
                             filter);
        }
        QByteArray log;
        constexpr int kAddresses = 40000;
        for (int i = 0; i < kAddresses; ++i) {
            for (int seen = 0; seen <= i % 3; ++seen)
                log += "GET http://h" + QByteArray::number(i) + ".example/ x\n";
        }
        QVERIFY(f.Read(form, f.Write("big.log", log)));
        QCOMPARE(view->Model().Count(), kAddresses);
        const QAbstractItemModel& rows = *view->model();
        QVERIFY(rows.rowCount() > (filter.isEmpty() ? kAddresses - 1 : 1000));
        int lastCount = INT_MAX;
        int lastItem = -1;
        for (int row = 0; row < rows.rowCount(); ++row) {
            const QString url = rows.data(rows.index(row, 1)).toString();
            QVERIFY2(url.contains(filter), qPrintable(url));
            const int count = rows.data(rows.index(row, 2)).toInt();
            const int item = view->Rows().mapToSource(rows.index(row, 0)).row();
            // Most seen first; equal counts in first-seen order.
            QVERIFY(count < lastCount || (count == lastCount && item > lastItem));
            lastCount = count;
            lastItem = item;
        }
    }
};

QTEST_MAIN(TestListProxy)
#include "tst_listproxy.moc"
