// How often and where first: what the window shows of each item's count and first place, the
// "Count" and "First Seen" columns, sorting the view by them, and what merges, Clear, Add,
// Save and edits do to the numbers.

#include "core/settings/IniSettings.h"
#include "support/AnswerBox.h"
#include "support/MainFixture.h"
#include "ui/propertybox/PropertyBox.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace harvix;

namespace {

// The URLs of a list as the view shows them, row by row.
QStringList ViewUrls(const UrlListView& view)
{
    QStringList urls;
    const auto* model = view.model();
    const int column = view.Model().UrlColumn();
    for (int row = 0; row < model->rowCount(); ++row)
        urls << model->data(model->index(row, column)).toString();
    return urls;
}

QString Tip(const UrlListView& view, int row)
{
    return view.model()->data(view.model()->index(row, 0), Qt::ToolTipRole).toString();
}

} // namespace

class TestCounts : public QObject
{
    Q_OBJECT

private slots:
    // Counts over files merged one after the other, places in the file first seen; Clear
    // forgets them and the next file counts afresh.
    void mergesAddAndClearForgets()
    {
        MainFixture f;
        QByteArray big;
        for (int i = 1; i < 1204; ++i)
            big += "http://a/ line\n";
        big += "x https://no/ http://late/\r\n";
        const QString first = f.Write("access.log", big);
        const QString second = f.Write("access.log.1", "http://late/\rhttp://a/\n\nhttp://new/\n");
        MainWindow& form = f.Open({first});
        QVERIFY(f.Read(form, second));
        const UrlListView& view = *Child<UrlListView>(form, "ListView");
        QCOMPARE(ViewUrls(view), (QStringList{"http://a/", "http://late/", "http://new/"}));
        QCOMPARE(Tip(view, 0), QString("Seen 1,204 times; first in access.log, line 1"));
        QCOMPARE(Tip(view, 1), QString("Seen 2 times; first in access.log, line 1,204"));
        QCOMPARE(Tip(view, 2), QString("Seen 1 time; first in access.log.1, line 4"));

        Choose(form, "FileClear");
        QVERIFY(f.Read(form, second));
        QCOMPARE(Tip(view, 0), QString("Seen 1 time; first in access.log.1, line 1"));
        QCOMPARE(Tip(view, 1), QString("Seen 1 time; first in access.log.1, line 2"));
    }

    // The columns come and go with the option (kept in HX.ini); a header click sorts the view
    // only, a second click restores first-seen order, and Add, Add All and the names keep to
    // the items' own order.
    void columnsAndSorting()
    {
        MainFixture f;
        const QString log =
            f.Write("a.log", "http://one/\nhttp://two/\nhttp://two/\nhttp://three/\n"
                             "http://three/\nhttp://three/\n");
        MainWindow& form = f.Open({log});
        form.show();
        UrlListView& view = *Child<UrlListView>(form, "ListView");
        QCOMPARE(view.Model().Headers(), (QStringList{"FileName", "Found URL"}));
        QVERIFY(!view.header()->sectionsClickable());

        Child<QAction>(form, "OptCountOrigin")->trigger();
        QCOMPARE(view.Model().Headers(),
                 (QStringList{"FileName", "Found URL", "Count", "First Seen"}));
        QCOMPARE(view.model()->data(view.model()->index(2, 2)).toString(), QString("3"));
        QCOMPARE(view.model()->data(view.model()->index(2, 3)).toString(),
                 QString("a.log, line 4"));
        const QFontMetrics metrics(view.font());
        QVERIFY(view.columnWidth(3) > metrics.horizontalAdvance("a.log, line 4"));
        QVERIFY(view.columnWidth(2) >= view.header()->sectionSizeHint(2));

        view.header()->sectionClicked(2);
        QCOMPARE(ViewUrls(view), (QStringList{"http://three/", "http://two/", "http://one/"}));
        QVERIFY(view.header()->isSortIndicatorShown());
        view.SelectRow(2); // the item "URL 3", shown first
        QCOMPARE(view.model()->data(view.model()->index(0, 0)).toString(), QString("URL 3"));
        Choose(form, "ItemSingle");
        Choose(form, "ItemAll");
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()),
                 (QStringList{"http://three/", "http://one/", "http://two/", "http://three/"}));
        QCOMPARE(form.Lists().Save().Item(0).count, std::uint64_t{3});

        view.header()->sectionClicked(2);
        QCOMPARE(ViewUrls(view), (QStringList{"http://one/", "http://two/", "http://three/"}));
        QVERIFY(!view.header()->isSortIndicatorShown());

        Child<QAction>(form, "OptCountOrigin")->trigger();
        QCOMPARE(view.Model().Headers(), (QStringList{"FileName", "Found URL"}));
        Child<QAction>(form, "OptCountOrigin")->trigger();
        QVERIFY(form.close());
        QCOMPARE(IniSettings(f.IniPath()).ReadInteger("Extract", "CountAndOrigin", 0), 1);
        MainWindow& again = f.Open();
        QCOMPARE(Child<UrlListView>(again, "ListView")->Model().Headers().size(), 4);
    }

    // The sort chosen by header clicks is kept in HX.ini and comes back at the next start,
    // for the rows read then too; first-seen order chosen again is kept as well. A window that
    // ends in first-seen order, as it started, writes no key for it.
    void sortKeptAcrossAStart_data()
    {
        QTest::addColumn<QList<int>>("clicks"); // header sections, in turn
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QStringList>("shown"); // after the next start and a read
        const QStringList firstSeen{"http://b/", "http://c/", "http://a/"};
        QTest::newRow("never sorted") << QList<int>{} << QString() << firstSeen;
        QTest::newRow("by count") << QList<int>{2} << "Count"
                                  << QStringList{"http://a/", "http://c/", "http://b/"};
        QTest::newRow("by address")
            << QList<int>{1} << "URL" << QStringList{"http://a/", "http://b/", "http://c/"};
        QTest::newRow("by place") << QList<int>{3} << "FirstSeen"
                                  << QStringList{"http://b/", "http://c/", "http://a/"};
        QTest::newRow("by name, then count")
            << QList<int>{0, 2} << "Count" << QStringList{"http://a/", "http://c/", "http://b/"};
        QTest::newRow("by count and back") << QList<int>{2, 2} << QString() << firstSeen;
    }

    void sortKeptAcrossAStart()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, kept);
        QFETCH(QStringList, shown);
        MainFixture f;
        const QString log =
            f.Write("a.log", "http://b/\nhttp://c/\nhttp://a/\nhttp://a/\nhttp://a/\nhttp://c/\n");
        {
            MainWindow& form = f.Open();
            form.show();
            Child<QAction>(form, "OptCountOrigin")->trigger();
            QVERIFY(f.Read(form, log));
            UrlListView& view = *Child<UrlListView>(form, "ListView");
            QHeaderView& header = *view.horizontalHeader();
            for (const int section : clicks)
                QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                                  QPoint(header.sectionViewportPosition(section) + 5, 5));
            QVERIFY(form.close());
        }
        const IniSettings ini(f.IniPath());
        QCOMPARE(QString::fromStdString(ini.ReadText("Extract", "FoundSort", "none")),
                 kept.isEmpty() ? QString("none") : kept);

        MainWindow& again = f.Open();
        again.show();
        UrlListView& view = *Child<UrlListView>(again, "ListView");
        QCOMPARE(view.horizontalHeader()->isSortIndicatorShown(), !kept.isEmpty());
        QVERIFY(f.Read(again, log));
        QCOMPARE(ViewUrls(view), shown);
        // Without the count columns the list cannot be sorted, and the next start is not either.
        Child<QAction>(again, "OptCountOrigin")->trigger();
        QCOMPARE(ViewUrls(view), (QStringList{"http://b/", "http://c/", "http://a/"}));
        QVERIFY(again.close());
        if (!kept.isEmpty())
            QCOMPARE(IniSettings(f.IniPath()).ReadText("Extract", "FoundSort", "none"),
                     std::string());
    }

    // The property box shows the numbers read-only while the columns are on; a new address
    // drops them, a new name keeps them.
    void propertyBoxAndEdits()
    {
        MainFixture f;
        const QString log = f.Write("a.log", "http://a/\nhttp://b/\nhttp://b/\n");
        MainWindow& form = f.Open({log});
        form.show();
        Child<QAction>(form, "OptCountOrigin")->trigger();
        UrlListView& view = *Child<UrlListView>(form, "ListView");
        view.SelectRow(1);
        QVERIFY(harvix::test::AnswerBox<PropertyBox>(
            [&] { Choose(form, "ItemProperty"); },
            [&](PropertyBox& box) {
                auto* count = Child<QLineEdit>(box, "CountEdit");
                auto* place = Child<QLineEdit>(box, "FirstSeenEdit");
                QCOMPARE(count->text(), QString("2"));
                // Read-only, and looking so: on the box's background, not a field's.
                for (QLineEdit* shown : {count, place}) {
                    QVERIFY(shown->isReadOnly());
                    QCOMPARE(shown->palette().color(QPalette::Base),
                             box.palette().color(QPalette::Window));
                }
                QVERIFY(Child<QLineEdit>(box, "URLEdit")->palette().color(QPalette::Base) !=
                        box.palette().color(QPalette::Window));
                QCOMPARE(place->text(), QString("a.log, line 2"));
                Child<QLineEdit>(box, "NameEdit")->setText("B");
                Child<QPushButton>(box, "OkBtn")->click();
            }));
        QCOMPARE(form.Lists().Found().Item(1).count, std::uint64_t{2});
        form.Lists().EditItem(UrlLists::Which::Found, 1, "B", "http://c/");
        QVERIFY(!form.Lists().Found().Item(1).HasTally());
        QCOMPARE(Tip(view, 1), QString("B")); // the cell itself, as for any item
        QCOMPARE(view.model()->data(view.model()->index(1, 2)).toString(), QString());
        // Counts are right-aligned, the other columns not.
        QCOMPARE(view.model()->data(view.model()->index(0, 2), Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
        for (const int column : {0, 1, 3})
            QVERIFY(!view.model()
                         ->data(view.model()->index(0, column), Qt::TextAlignmentRole)
                         .isValid());
        // Seen again, it counts from there.
        QVERIFY(f.Read(form, f.Write("b.log", "x\nhttp://c/\n")));
        QCOMPARE(Tip(view, 1), QString("Seen 1 time; first in b.log, line 2"));
    }
};

QTEST_MAIN(TestCounts)
#include "tst_counts.moc"
