// Every output style with every option: each value stands under its own header, a click on a
// header sorts by that column, and every column fits its widest text after every change of
// items, font, style or option.

#include "core/output/OutputFormat.h"
#include "support/AnswerBox.h"
#include "support/MainFixture.h"
#include "support/UncutWidth.h"
#include "ui/propertybox/PropertyBox.h"

#include <QAction>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QtTest>
#include <algorithm>

using namespace harvix;

namespace {

// What the log holds, item by item in first-seen order: its address, how often it is seen and
// the line it is first seen on. Eleven items, so that "URL 10" and "URL 2" meet; counts with
// ties; addresses whose text order differs from both.
struct Fact
{
    QString url;
    int count = 0;
    int line = 0;
};

struct Log
{
    QByteArray bytes;
    QList<Fact> facts;
};

Log MakeLog()
{
    Log log;
    QList<QByteArray> lines;
    for (int i = 1; i <= 11; ++i) {
        const QString url = QString("http://site%1.example/%2").arg((i * 7) % 12).arg(i);
        log.facts << Fact{url, 1 + (i * 5) % 4, static_cast<int>(lines.size()) + 1};
        lines << "GET " + url.toLatin1() + " 200";
    }
    // The repeats come after every first sighting.
    for (const Fact& fact : log.facts) {
        for (int n = 1; n < fact.count; ++n)
            lines << fact.url.toLatin1() + " again";
    }
    log.bytes = lines.join('\n') + '\n';
    return log;
}

// What a cell under `header` shows for item `item` (from 0).
QString ExpectedCell(const QString& header, const Log& log, int item)
{
    const Fact& fact = log.facts.at(item);
    if (header == "FileName")
        return QString("URL %1").arg(item + 1);
    if (header == "Found URL")
        return fact.url;
    if (header == "Count")
        return QString::number(fact.count);
    if (header == "First Seen")
        return QString("a.log, line %1").arg(fact.line);
    qFatal("unexpected header %s", qPrintable(header));
}

// The items in the order a click on `header` shows them.
QList<int> SortedBy(const QString& header, const Log& log)
{
    QList<int> order;
    for (int i = 0; i < log.facts.size(); ++i)
        order << i;
    const auto& f = log.facts;
    if (header == "Found URL")
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return f[a].url.toLatin1() < f[b].url.toLatin1(); });
    else if (header == "Count")
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return f[a].count > f[b].count; });
    // Names "URL 1" to "URL 11" by their number, and places by line: the first-seen order.
    return order;
}

void ClickHeader(QHeaderView& header, int section)
{
    const QPoint at(header.sectionViewportPosition(section) + header.sectionSize(section) / 2,
                    header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, at);
}

QStringList HeaderTexts(const QAbstractItemView& view)
{
    QStringList texts;
    for (int c = 0; c < view.model()->columnCount(); ++c)
        texts << view.model()->headerData(c, Qt::Horizontal).toString();
    return texts;
}

void AddStyleRows()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("counts");
    for (const OutputFormat* format : OutputFormats()) {
        for (const bool counts : {false, true}) {
            const std::string tag =
                std::string(format->Name()) + (counts ? " with counts" : " plain");
            QTest::newRow(tag.c_str())
                << QString::fromStdString(std::string(format->MenuObjectName())) << counts;
        }
    }
}

// Every cell's text fits its column, and every header its section, in the view's font now, by
// the style's own rule: a text laid out wider than its cell's room by any fraction is cut.
// Returns the first column that does not, as a message, or "".
QString FirstCut(const UrlListView& view)
{
    const int margin =
        2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    const QAbstractItemModel& model = *view.model();
    for (int c = 0; c < model.columnCount(); ++c) {
        const int width = view.columnWidth(c);
        if (width < view.header()->sectionSizeHint(c))
            return QString("%1: header \"%2\" needs %3, has %4")
                .arg(view.objectName(), model.headerData(c, Qt::Horizontal).toString())
                .arg(view.header()->sectionSizeHint(c))
                .arg(width);
        for (int r = 0; r < model.rowCount(); ++r) {
            const QString text = model.data(model.index(r, c)).toString();
            const qreal needs = test::LaidOutWidth(view.font(), text) + margin;
            if (width < needs)
                return QString("%1: \"%2\" needs %3, column %4 has %5")
                    .arg(view.objectName(), text)
                    .arg(needs)
                    .arg(c)
                    .arg(width);
        }
    }
    return {};
}

} // namespace

class TestLayouts : public QObject
{
    Q_OBJECT

private slots:
    void eachValueUnderItsHeader_data() { AddStyleRows(); }

    void eachValueUnderItsHeader()
    {
        QFETCH(QString, style);
        QFETCH(bool, counts);
        MainFixture f;
        const Log log = MakeLog();
        MainWindow& form = f.Open({f.Write("a.log", log.bytes)});
        form.show();
        Child<QAction>(form, style)->trigger();
        Child<QAction>(form, "OptCountOrigin")->setChecked(counts);
        auto& view = *Child<UrlListView>(form, "ListView");

        QStringList headers;
        if (form.Lists().Format().ItemsHaveNames())
            headers << "FileName";
        headers << "Found URL";
        if (counts)
            headers << "Count"
                    << "First Seen";
        QCOMPARE(HeaderTexts(view), headers);
        const QAbstractItemModel& model = *view.model();
        QCOMPARE(model.rowCount(), log.facts.size());
        for (int c = 0; c < headers.size(); ++c) {
            for (int r = 0; r < model.rowCount(); ++r)
                QCOMPARE(model.data(model.index(r, c)).toString(),
                         ExpectedCell(headers[c], log, r));
        }
        if (!counts)
            return;

        // A click on each header in turn shows the rows in that column's order.
        for (int c = 0; c < headers.size(); ++c) {
            ClickHeader(*view.header(), c);
            QCOMPARE(view.header()->sortIndicatorSection(), c);
            const QList<int> order = SortedBy(headers[c], log);
            for (int r = 0; r < model.rowCount(); ++r) {
                for (int k = 0; k < headers.size(); ++k)
                    QCOMPARE(model.data(model.index(r, k)).toString(),
                             ExpectedCell(headers[k], log, order[r]));
            }
        }
    }

    // After every change of items, font, style or option, every column of both lists fits
    // its widest text and its header (with the sort arrow when there is one).
    void columnsFitAfterEveryChange_data() { AddStyleRows(); }

    void columnsFitAfterEveryChange()
    {
        QFETCH(QString, style);
        QFETCH(bool, counts);
        MainFixture f;
        MainWindow& form = f.Open();
        form.show();
        auto& found = *Child<UrlListView>(form, "ListView");
        auto& save = *Child<UrlListView>(form, "SaveListView");
        const auto fits = [&](const char* step) {
            for (const UrlListView* view : {&found, &save}) {
                const QString cut = FirstCut(*view);
                if (!cut.isEmpty())
                    return QString("after %1: %2").arg(step, cut);
            }
            return QString();
        };
#define FITS(step)                                                                                 \
    do {                                                                                           \
        const QString cut = fits(step);                                                            \
        QVERIFY2(cut.isEmpty(), qPrintable(cut));                                                  \
    } while (false)

        Child<QAction>(form, style)->trigger();
        Child<QAction>(form, "OptCountOrigin")->setChecked(counts);
        FITS("style and option");

        // Far down a long log: names and places with many digits.
        QByteArray log;
        for (int i = 1; i <= 3000; ++i)
            log += "GET http://host.example/page/" + QByteArray::number(i * 7919 % 100000) + "\n";
        for (int i = 0; i < 296992; ++i)
            log += "-\n";
        log += "http://late.example/at/the/very/end/of/the/log/with/a/long/path\n";
        f.log.openAnswers << f.Write("a.log", log);
        Choose(form, "FileOpen");
        QCOMPARE(found.Model().Count(), 3001);
        FITS("open");

        f.log.fontAnswer = QFont("DejaVu Sans Mono", 14);
        Child<QAction>(form, "OptFont")->trigger();
        QCOMPARE(found.font().family(), QString("DejaVu Sans Mono"));
        FITS("font DejaVu Sans Mono 14");
        f.log.fontAnswer = QFont("Liberation Mono", 12);
        Child<QAction>(form, "OptFont")->trigger();
        FITS("font Liberation Mono 12");

        // The first single Add.
        found.setCurrentIndex(found.model()->index(3000, 0));
        emit Child<QMenu>(form, "MenuItem")->aboutToShow();
        Child<QAction>(form, "ItemSingle")->trigger();
        QCOMPARE(save.Model().Count(), 1);
        FITS("the first Add");

        // A long new name or address.
        found.setCurrentIndex(found.model()->index(0, 0));
        emit Child<QMenu>(form, "MenuItem")->aboutToShow();
        QVERIFY(harvix::test::AnswerBox<PropertyBox>(
            [&] { Child<QAction>(form, "ItemProperty")->trigger(); },
            [&](PropertyBox& box) {
                if (box.Mode() != PropertyMode::UrlOnly)
                    Child<QLineEdit>(box, "NameEdit")->setText("Only renamed, and named at length");
                else
                    Child<QLineEdit>(box, "URLEdit")
                        ->setText("http://renamed.example/and/much/longer/than/the/rest/of/them");
                Child<QPushButton>(box, "OkBtn")->click();
            }));
        FITS("a rename");

        if (counts) {
            for (int c = 0; c < found.model()->columnCount(); ++c) {
                ClickHeader(*found.header(), c);
                QVERIFY(found.header()->isSortIndicatorShown());
                FITS("a click on a header");
            }
        }
        Child<QAction>(form, "OptCountOrigin")->setChecked(!counts);
        FITS("the option switched");
        for (const OutputFormat* format : OutputFormats()) {
            Child<QAction>(form, QString::fromStdString(std::string(format->MenuObjectName())))
                ->trigger();
            FITS(std::string(format->Name()).c_str());
        }
#undef FITS
    }

    // Bold, italic, bold italic and proportional list fonts: the names ("URL 10") and the
    // addresses of both lists show whole, with the counts and places beside them.
    void everyFontStyleFits_data()
    {
        QTest::addColumn<QFont>("font");
        const auto face = [](const char* family, int size, bool bold, bool italic) {
            QFont font(family, size);
            font.setBold(bold);
            font.setItalic(italic);
            return font;
        };
        QTest::newRow("DejaVu Sans Bold 14") << face("DejaVu Sans", 14, true, false);
        QTest::newRow("Courier New Italic 11") << face("Courier New", 11, false, true);
        QTest::newRow("Courier New Bold Italic 13") << face("Courier New", 13, true, true);
        QTest::newRow("DejaVu Serif Bold Italic 12") << face("DejaVu Serif", 12, true, true);
        QTest::newRow("Liberation Sans 12") << face("Liberation Sans", 12, false, false);
        QTest::newRow("Liberation Serif Italic 17") << face("Liberation Serif", 17, false, true);
    }

    void everyFontStyleFits()
    {
        QFETCH(QFont, font);
        MainFixture f;
        MainWindow& form = f.Open();
        form.show();
        f.log.fontAnswer = font;
        Child<QAction>(form, "OptFont")->trigger();
        Child<QAction>(form, "OptCountOrigin")->setChecked(true);
        QVERIFY(f.Read(form, f.Write("a.log", MakeLog().bytes)));
        auto& found = *Child<UrlListView>(form, "ListView");
        auto& save = *Child<UrlListView>(form, "SaveListView");
        QCOMPARE(found.font(), font);
        QCOMPARE(found.model()->rowCount(), 11);
        QString cut = FirstCut(found);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        Choose(form, "ItemAll");
        QCOMPARE(save.model()->rowCount(), 11);
        cut = FirstCut(save);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        for (const OutputFormat* format : OutputFormats()) {
            Child<QAction>(form, QString::fromStdString(std::string(format->MenuObjectName())))
                ->trigger();
            for (const UrlListView* view : {&found, &save}) {
                cut = FirstCut(*view);
                QVERIFY2(cut.isEmpty(),
                         qPrintable(QString::fromUtf8(format->Name().data(),
                                                      qsizetype(format->Name().size())) +
                                    ": " + cut));
            }
        }
    }

    // The tooltip of a very long address stays on the screen, cut as its cell is.
    void longAddressTooltipIsCut()
    {
        MainFixture f;
        const QByteArray url = "http://long.example/" + QByteArray(5000, 'a');
        MainWindow& form = f.Open({f.Write("a.log", "http://short/\n")});
        // Typed in: an address without counts shows itself as its tooltip.
        form.Lists().EditItem(UrlLists::Which::Found, 0, "URL 1", url.toStdString());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto& view = *Child<UrlListView>(form, "ListView");
        const QModelIndex cell = view.model()->index(0, view.Model().UrlColumn());
        const QPoint at = view.visualRect(cell).center();
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        const QString tip = QToolTip::text();
        QVERIFY(tip.startsWith("http://long.example/aaaa"));
        QVERIFY(tip.endsWith(QChar(0x2026)));
        const int screen = view.screen()->availableGeometry().width();
        QVERIFY2(
            QFontMetrics(QToolTip::font()).horizontalAdvance(tip) <= screen,
            qPrintable(QString::number(QFontMetrics(QToolTip::font()).horizontalAdvance(tip))));
        QToolTip::hideText();
    }

    // Names that differ only in a number sort by it; otherwise by their bytes.
    void namesSortByTheirNumbers_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("less");
        QTest::newRow("1 < 2") << QByteArray("URL 1") << QByteArray("URL 2") << true;
        QTest::newRow("2 < 10") << QByteArray("URL 2") << QByteArray("URL 10") << true;
        QTest::newRow("10 > 9") << QByteArray("URL 10") << QByteArray("URL 9") << false;
        QTest::newRow("100 > 11") << QByteArray("URL 100") << QByteArray("URL 11") << false;
        QTest::newRow("leading zero") << QByteArray("URL 007") << QByteArray("URL 8") << true;
        QTest::newRow("equal") << QByteArray("URL 5") << QByteArray("URL 5") << false;
        QTest::newRow("prefix") << QByteArray("URL") << QByteArray("URL 1") << true;
        QTest::newRow("text first") << QByteArray("Alpha 9") << QByteArray("Beta 1") << true;
        QTest::newRow("number then text")
            << QByteArray("v2 beta") << QByteArray("v10 alpha") << true;
        QTest::newRow("longer than 64 bits") << QByteArray("n 99999999999999999999999")
                                             << QByteArray("n 100000000000000000000000") << true;
    }

    void namesSortByTheirNumbers()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, less);
        QCOMPARE(NaturalLess(a.toStdString(), b.toStdString()), less);
    }
};

QTEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
