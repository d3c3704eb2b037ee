// The widest cell of a column, which fit to content uses, against Qt's own layout of every
// cell, in fonts with and without kerning and ligatures, upright and slanted, regular and bold;
// and how the remembered widths follow changes of the list.

#include "support/UncutWidth.h"
#include "ui/lists/ColumnFit.h"
#include "ui/lists/UrlListModel.h"
#include "ui/lists/UrlLists.h"

#include <QAbstractItemModelTester>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <array>
#include <random>
#include <thread>

using namespace harvix;

namespace {

int Reference(const UrlListModel& model, int column, const QFont& font)
{
    int widest = 0;
    for (int row = 0; row < model.Count(); ++row) {
        const std::string& text = model.CellText(row, column);
        widest = std::max(
            widest, test::UncutWidth(font, QString::fromUtf8(text.data(), qsizetype(text.size()))));
    }
    return widest;
}

// The size is read before the push, so names count from 1: two URLs become "URL 1" and "URL 2".
ListItems Items(const std::vector<std::string>& urls)
{
    ListItems items;
    for (const std::string& url : urls)
        items.push_back({"URL " + std::to_string(items.size() + 1), url});
    return items;
}

// Texts that defeat shortcuts: narrow letters that add up, kerned pairs, ligatures, bytes
// outside ASCII, and many random addresses of similar length.
std::vector<std::string> HardTexts()
{
    std::vector<std::string> texts = {
        std::string(200, 'i'),
        std::string(50, 'W'),
        "http://AVAVAVAVAVAVAVAVAVAV.example/To/Ty/Yo/LT/P./V./Wa/",
        "http://office.example/ffi/ffl/fi/fl/affluent/efficient/",
        "http://caf\xc3\xa9.example/\xe2\x82\xac",
        "http://tab.example/a\tb",
        // An italic "f" or "j" at the end reaches beyond its advance; a trailing space may
        // count for nothing.
        "http://overhang.example/" + std::string(170, 'f'),
        "http://overhang.example/" + std::string(170, 'j'),
        std::string(200, 'i') + "   ",
    };
    const std::string alphabet = "$%&-./0123456789:=?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnop"
                                 "qrstuvwxyz|~ffffiiilllTTTVVVAAAWWW..";
    std::mt19937 rng(11);
    for (int i = 0; i < 1500; ++i) {
        std::string text = "http://";
        const std::size_t length = 40 + rng() % 60;
        while (text.size() < length)
            text += alphabet[rng() % alphabet.size()];
        texts.push_back(text);
    }
    return texts;
}

} // namespace

class TestColumnFit : public QObject
{
    Q_OBJECT

private slots:
    // Bold and slanted faces have widths in fractions of a pixel even where the upright regular
    // one has none (Courier New): a width rounded to the nearest pixel cuts the text.
    void widestTextIsExact_data()
    {
        QTest::addColumn<QFont>("font");
        struct Face
        {
            const char* name;
            bool bold;
            bool italic;
        };
        for (const char* family : {"Courier New", "Liberation Sans", "Liberation Serif",
                                   "DejaVu Sans", "DejaVu Serif"}) {
            for (int size : {8, 12, 15}) {
                for (const Face face :
                     {Face{"regular", false, false}, Face{"bold", true, false},
                      Face{"italic", false, true}, Face{"bold italic", true, true}}) {
                    QFont font(family, size);
                    font.setBold(face.bold);
                    font.setItalic(face.italic);
                    const QByteArray tag =
                        QByteArray(family) + ' ' + QByteArray::number(size) + ' ' + face.name;
                    QTest::newRow(tag.constData()) << font;
                }
            }
        }
        QTest::newRow("DejaVu Sans Bold 14") << QFont("DejaVu Sans", 14, QFont::Bold);
    }

    void widestTextIsExact()
    {
        QFETCH(QFont, font);
        UrlListModel model;
        model.Reset({"FileName", "URL"}, true, Items(HardTexts()));
        QCOMPARE(WidestTextWidth(model, 1, font), Reference(model, 1, font));
        QCOMPARE(WidestTextWidth(model, 0, font), Reference(model, 0, font));
    }

    // The same texts measured ahead on another thread, batch by batch, as a read hands its rows
    // over: the widths the view is then given are as exact, and it measures nothing itself.
    void measuredAheadIsExact_data() { widestTextIsExact_data(); }

    void measuredAheadIsExact()
    {
        QFETCH(QFont, font);
        const TextWidths widths(font);
        const std::vector<std::string> texts = HardTexts();
        UrlLists lists;
        constexpr std::size_t kBatch = 500;
        for (std::size_t first = 0; first < texts.size(); first += kBatch) {
            ListItems items;
            std::vector<std::int64_t> urlWidths;
            std::vector<std::int64_t> nameWidths;
            const int number = lists.ItemCounter();
            std::thread([&] {
                for (std::size_t i = first; i < std::min(texts.size(), first + kBatch); ++i) {
                    const int n = number + static_cast<int>(i - first);
                    items.push_back(UrlLists::FoundItem(texts[i], true, n));
                    urlWidths.push_back(widths.Measure(texts[i]));
                    std::array<char, 24> name;
                    nameWidths.push_back(widths.Measure(UrlLists::ItemName(n, name)));
                }
            }).join();
            // A text known to be printable measures the same without its bytes read.
            for (std::size_t i = first; i < std::min(texts.size(), first + kBatch); ++i) {
                if (std::all_of(texts[i].begin(), texts[i].end(),
                                [](char c) { return c >= 0x20 && c <= 0x7E; }))
                    QCOMPARE(widths.MeasurePrintable(texts[i]), urlWidths[i - first]);
            }
            lists.AppendFound(std::move(items), &widths, urlWidths, nameWidths);
        }
        const UrlListModel& model = lists.Found();
        QCOMPARE(model.Count(), static_cast<int>(texts.size()));
        QCOMPARE(model.Memo(1).rows, model.Count()); // taken as given, not measured again
        QCOMPARE(WidestTextWidth(model, 1, font), Reference(model, 1, font));
        QCOMPARE(WidestTextWidth(model, 0, font), Reference(model, 0, font));
    }

    // As a read measures them: only a text that could be wider than the widest measured so far
    // (in its batch or an earlier one) is measured; the list's widest is still exact.
    void measuredOnlyWhereWiderIsExact_data() { widestTextIsExact_data(); }

    void measuredOnlyWhereWiderIsExact()
    {
        QFETCH(QFont, font);
        const TextWidths widths(font);
        const std::vector<std::string> texts = HardTexts();
        UrlLists lists;
        constexpr std::size_t kBatch = 300;
        std::int64_t widestUrl = -1;
        std::int64_t widestName = -1;
        std::size_t unread = 0;
        for (std::size_t first = 0; first < texts.size(); first += kBatch) {
            ListItems items;
            std::vector<std::int64_t> urlWidths;
            std::vector<std::int64_t> nameWidths;
            const int number = lists.ItemCounter();
            for (std::size_t i = first; i < std::min(texts.size(), first + kBatch); ++i) {
                const int n = number + static_cast<int>(i - first);
                items.push_back(UrlLists::FoundItem(texts[i], true, n));
                const bool printable = std::all_of(texts[i].begin(), texts[i].end(),
                                                   [](char c) { return c >= 0x20 && c <= 0x7E; });
                const std::int64_t url = printable
                                             ? widths.MeasurePrintableBeyond(texts[i], widestUrl)
                                             : widths.Measure(texts[i]);
                unread += printable && url != widths.MeasurePrintable(texts[i]);
                widestUrl = std::max(widestUrl, url);
                urlWidths.push_back(url);
                std::array<char, 24> name;
                nameWidths.push_back(
                    widths.MeasurePrintableBeyond(UrlLists::ItemName(n, name), widestName));
                widestName = std::max(widestName, nameWidths.back());
            }
            lists.AppendFound(std::move(items), &widths, urlWidths, nameWidths);
        }
        const UrlListModel& model = lists.Found();
        QCOMPARE(model.Memo(1).rows, model.Count());
        QCOMPARE(WidestTextWidth(model, 1, font), Reference(model, 1, font));
        QCOMPARE(WidestTextWidth(model, 0, font), Reference(model, 0, font));
        QVERIFY(unread > 0);
    }

    // The width is asked for before and after each change, so that a remembered value exists which
    // the change could leave stale.
    void rememberedWidthsFollowChanges()
    {
        const QFont font("Liberation Sans", 11);
        UrlListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.Reset({"FileName", "URL"}, true,
                    Items({"http://a.example/", "http://bb.example/path"}));
        QCOMPARE(WidestTextWidth(model, 1, font), Reference(model, 1, font));

        model.Append(ListItem{"URL 3", "http://the.widest.example/of/them/all"});
        QCOMPARE(WidestTextWidth(model, 1, font), Reference(model, 1, font));
        model.Append(ListItem{"URL 4", "http://c/"}); // narrower: the widest stays
        QCOMPARE(WidestTextWidth(model, 1, font), Reference(model, 1, font));

        model.SetItem(2, {"URL 3", "http://short/"});
        QCOMPARE(WidestTextWidth(model, 1, font), Reference(model, 1, font));
        model.Remove(1);
        QCOMPARE(WidestTextWidth(model, 1, font), Reference(model, 1, font));

        const QFont bold("Liberation Sans", 11, QFont::Bold);
        QCOMPARE(WidestTextWidth(model, 1, bold), Reference(model, 1, bold));
        // Asking for both fonts in turn shows that a width remembered for one is not given out for
        // the other.
        QVERIFY(WidestTextWidth(model, 1, bold) != WidestTextWidth(model, 1, font));

        // A layout change keeps what it knows only for texts that merely change column.
        model.Relayout({"URL"}, false, {1, -1}, [](ListItem& item, std::size_t) {
            item.caption = std::move(item.subItem);
            // A moved-from string has no specified content, so it is cleared explicitly.
            item.subItem.clear();
        });
        QCOMPARE(WidestTextWidth(model, 0, font), Reference(model, 0, font));
        // The list names, for each new column, the old one its texts come from: column 1 takes
        // over old column 0, and -1 marks column 0 as new text that must be measured.
        model.Relayout({"FileName", "URL"}, true, {-1, 0}, [](ListItem& item, std::size_t row) {
            // The address has to move out before the caption is overwritten, or it would be lost.
            item.subItem = std::move(item.caption);
            item.caption = "A much longer name than any address " + std::to_string(row);
        });
        QCOMPARE(WidestTextWidth(model, 0, font), Reference(model, 0, font));
        QCOMPARE(WidestTextWidth(model, 1, font), Reference(model, 1, font));

        model.Clear();
        QCOMPARE(WidestTextWidth(model, 1, font), 0);
    }

    // Copies of every Found item take its known widest along; copies of some are measured.
    void copiesToTheSaveList_data()
    {
        QTest::addColumn<QString>("copies");
        QTest::addColumn<bool>("given"); // the Found list's widths taken as they are
        QTest::newRow("Add All") << "all" << true;
        QTest::newRow("every row, sorted otherwise, one twice") << "every" << true;
        QTest::newRow("all but the widest") << "some" << false;
        QTest::newRow("in another font") << "bold" << false;
    }
    void copiesToTheSaveList()
    {
        QFETCH(QString, copies);
        QFETCH(bool, given);
        const QFont font("Liberation Sans", 11);
        UrlLists lists;
        lists.AppendFound(Items({"http://a.example/", "http://the.widest.example/of/them/all",
                                 "http://bb.example/path"}));
        lists.AppendFound(Items({"http://c.example/"})); // "URL 1" again: names need not differ
        QCOMPARE(WidestTextWidth(lists.Found(), 0, font), Reference(lists.Found(), 0, font));
        QCOMPARE(WidestTextWidth(lists.Found(), 1, font), Reference(lists.Found(), 1, font));
        const UrlListModel& save = lists.Save();
        lists.AddToSave(std::vector<int>{3}); // measured in the font the copies are looked at in
        const QFont measured = copies == "bold" ? QFont("Liberation Sans", 11, QFont::Bold) : font;
        QCOMPARE(WidestTextWidth(save, 1, measured), Reference(save, 1, measured));
        QCOMPARE(WidestTextWidth(save, 0, measured), Reference(save, 0, measured));
        if (copies == "all" || copies == "bold")
            lists.AddAllToSave();
        else if (copies == "every")
            lists.AddToSave(std::vector<int>{2, 0, 3, 1, 2, -1});
        else
            lists.AddToSave(std::vector<int>{0, 2, 3});
        QCOMPARE(save.Memo(1).rows == save.Count(), given);
        QCOMPARE(WidestTextWidth(save, 1, measured), Reference(save, 1, measured));
        QCOMPARE(WidestTextWidth(save, 0, measured), Reference(save, 0, measured));
    }

    void relayoutConvertsInOneReset()
    {
        UrlListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.Reset({"FileName", "URL"}, true, Items({"http://a/", "http://b/"}));
        // The spy is attached after the filling Reset, so it counts only what Relayout emits.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.Relayout({"URL"}, false, {1, -1}, [](ListItem& item, std::size_t) {
            item.caption = std::move(item.subItem);
            item.subItem.clear();
        });
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.Headers(), QStringList{"URL"});
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.data(model.index(1, 0)).toString(), QString("http://b/"));
        QVERIFY(model.Item(1).subItem.empty());
    }
};

// The macro creates the application object before the tests run, which Qt needs for fonts and
// their metrics.
QTEST_MAIN(TestColumnFit)
#include "tst_columnfit.moc"
