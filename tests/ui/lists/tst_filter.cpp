// Filtering a list: the rows shown over the items (never a copy of them), text and regular
// expressions, hosts, and the commands that act on what is shown.

#include "core/extract/UrlCollector.h"
#include "core/output/OutputFormat.h"
#include "support/MainFixture.h"
#include "ui/lists/TextMatch.h"
#include "ui/lists/UrlListModel.h"
#include "ui/lists/UrlListProxy.h"
#include "ui/lists/UrlLists.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>
#include <random>
#include <vector>

using namespace harvix;

namespace {

// The Found list of `urls`, in TextFile style when `named` is false; each address is seen as
// often as its position (1, 2, ...).
void Fill(UrlLists& lists, const QStringList& urls, bool named = true)
{
    if (!named)
        lists.SetFormat(*FindOutputFormat("TextFile"));
    UrlCollector collected(true);
    collected.AddSource("access.log");
    for (int i = 0; i < urls.size(); ++i) {
        const auto seen = static_cast<std::uint64_t>(i + 1);
        collected.Add(urls[i].toStdString(), Tally{seen, 0, seen});
    }
    lists.ReplaceFound(collected);
}

// What a list's rows show in its URL column, row by row.
QStringList Shown(const UrlListProxy& rows)
{
    QStringList texts;
    for (int row = 0; row < rows.rowCount(); ++row)
        texts << rows.data(rows.index(row, rows.Source().UrlColumn())).toString();
    return texts;
}

// The item of each row, through the proxy's mapping.
std::vector<int> ItemsOf(const UrlListProxy& rows)
{
    std::vector<int> items;
    for (int row = 0; row < rows.rowCount(); ++row)
        items.push_back(rows.mapToSource(rows.index(row, 0)).row());
    return items;
}

int ItemOf(const UrlListProxy& rows, int row)
{
    return rows.mapToSource(rows.index(row, 0)).row();
}

int RowOf(const UrlListProxy& rows, int item)
{
    const QModelIndex index = rows.mapFromSource(rows.Source().index(item, 0));
    return index.isValid() ? index.row() : -1;
}

constexpr auto kFound = UrlLists::Which::Found;
constexpr auto kSave = UrlLists::Which::Save;

const QStringList kUrls{"http://Example.org/Alpha", "http://news.example.org/beta",
                        "http://other.net/alphabet", "http://other.net/gamma",
                        "http://example.org/delta?q=ALPHA"};

} // namespace

class TestFilter : public QObject
{
    Q_OBJECT

private slots:
    void textMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("matches");
        QTest::newRow("piece") << "mple" << false << QByteArray("http://example.org/") << true;
        QTest::newRow("case of text")
            << "EXAMPLE" << false << QByteArray("http://example/") << true;
        QTest::newRow("case of bytes")
            << "example" << false << QByteArray("http://EXAMPLE/") << true;
        QTest::newRow("missing") << "exempl" << false << QByteArray("http://example/") << false;
        QTest::newRow("at the end") << "/x" << false << QByteArray("http://a/x") << true;
        QTest::newRow("longer than bytes")
            << "http://a/xy" << false << QByteArray("http://a/x") << false;
        QTest::newRow("empty") << "" << false << QByteArray("anything") << true;
        QTest::newRow("first byte in both cases before the match")
            << "wik" << false << QByteArray("http://Wx.wa/WIx/wiK") << true;
        QTest::newRow("first byte in both cases, no match")
            << "wik" << false << QByteArray("http://Wx.wa/WIx/wi") << false;
        QTest::newRow("overlapping starts") << "aab" << false << QByteArray("xaAaab") << true;
        QTest::newRow("one byte, upper case only")
            << "q" << false << QByteArray("http://Q") << true;
        QTest::newRow("not a letter") << "/" << false << QByteArray("http:") << false;
        QTest::newRow("regex characters as text") << "a.c" << false << QByteArray("abc") << false;
        QTest::newRow("non-ASCII") << QString::fromUtf8("ÜBER") << false
                                   << QByteArray("http://x/\xc3\xbc"
                                                 "ber")
                                   << true;
        QTest::newRow("non-ASCII bytes, ASCII text") << "ber" << false
                                                     << QByteArray("http://x/\xc3\xbc"
                                                                   "BER")
                                                     << true;
        QTest::newRow("regex") << "a.c$" << true << QByteArray("xxABC") << true;
        QTest::newRow("regex, no match") << "^a.c$" << true << QByteArray("xxabc") << false;
        QTest::newRow("regex, non-ASCII")
            << QString::fromUtf8("^ü") << true << QByteArray("\xc3\x9c") << true;
    }

    void textMatch()
    {
        QFETCH(QString, text);
        QFETCH(bool, regex);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, matches);
        const std::optional<TextMatch> match = TextMatch::Make(text, regex);
        QVERIFY(match);
        QCOMPARE(match->Matches(std::string_view(bytes.constData(), bytes.size())), matches);
    }

    // Words of one to four bytes (sometimes up to 40) in random texts of every length up to 70
    // (sometimes 200), in random case,
    // against the obvious rule: both sides in lower case, then a search. Matches fall at every
    // place of a step of sixteen, at both ends and across steps.
    void plainMatchesTheObviousRule()
    {
        std::mt19937 random(5);
        const std::string alphabet = "abwWAB/:.-\x01\x7f\xc3`@[{";
        const auto lower = [](std::string text) {
            for (char& c : text)
                c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            return text;
        };
        for (int round = 0; round < 20000; ++round) {
            std::string bytes(random() % (round % 10 == 0 ? 200 : 71), ' ');
            for (char& c : bytes)
                c = alphabet[random() % alphabet.size()];
            std::string needle(1 + random() % (round % 7 == 0 ? 40 : 4), ' ');
            for (char& c : needle)
                c = alphabet[random() % 8];
            if (round % 3 == 0 && needle.size() <= bytes.size()) { // a copy in another case
                std::size_t at = random() % (bytes.size() - needle.size() + 1);
                for (const char c : needle)
                    bytes[at++] = random() % 2 ? c : static_cast<char>(std::toupper(c));
            }
            const bool expected = lower(bytes).find(lower(needle)) != std::string::npos;
            const std::optional<TextMatch> match = TextMatch::Make(
                QString::fromLatin1(needle.data(), qsizetype(needle.size())), false);
            QVERIFY(match);
            if (match->Matches(bytes) != expected)
                QFAIL(qPrintable(
                    QString("\"%1\" in \"%2\"")
                        .arg(QString::fromLatin1(needle.data()),
                             QString::fromLatin1(bytes.data(), qsizetype(bytes.size())))));
        }
    }

    // Regular expressions on bytes give QRegularExpression's answer on the text: random
    // expressions from pieces that differ in case, anchors, classes, groups, repeats, escapes
    // and a non-ASCII letter, over random ASCII texts and texts with UTF-8 and stray bytes.
    void regexMatchesQtsAnswer()
    {
        std::mt19937 random(9);
        const std::vector<QString> pieces{
            "a",      "B",   ".",       "^",           "$",     "[a-c]", "\\d", "(a|B)",
            "x*",     "w+?", "(?:ab)?", "[^/]",        "\\.",   "/",     "\\b", "k",
            "\\w{2}", "ü",   "(?i)s",   "[[:upper:]]", "\\x41", "(?-i)a"};
        const std::string alphabet = "abcABCxXwW/.:09 kKsS_";
        for (int round = 0; round < 4000; ++round) {
            QString pattern;
            for (std::size_t n = 1 + random() % 4; n > 0; --n)
                pattern += pieces[random() % pieces.size()];
            std::string bytes(random() % 40, ' ');
            for (char& c : bytes)
                c = alphabet[random() % alphabet.size()];
            if (round % 5 == 0)
                bytes += round % 10 == 0 ? "Ã¼" : "ÿ"; // UTF-8, and a stray byte
            const std::optional<TextMatch> match = TextMatch::Make(pattern, true);
            const QRegularExpression qt(pattern, QRegularExpression::CaseInsensitiveOption);
            QCOMPARE(match.has_value(), qt.isValid());
            if (!match)
                continue;
            const bool expected =
                qt.match(QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))).hasMatch();
            if (match->Matches(bytes) != expected)
                QFAIL(qPrintable(
                    QString("/%1/ on \"%2\"")
                        .arg(pattern, QString::fromUtf8(bytes.data(), qsizetype(bytes.size())))));
        }
    }

    // Long needles skip by at most what a byte can hold, and still find what is there.
    void longText()
    {
        const std::string needle(300, 'b');
        const std::string bytes = std::string(1000, 'a') + needle + "c";
        QVERIFY(TextMatch::Make(QString::fromStdString(needle), false)->Matches(bytes));
        QVERIFY(!TextMatch::Make(QString::fromStdString(needle + "d"), false)->Matches(bytes));
    }

    void invalidRegexIsRefused()
    {
        QVERIFY(!TextMatch::Make("a(b", true));
        UrlLists lists;
        Fill(lists, kUrls);
        QVERIFY(lists.SetFilter(UrlLists::Which::Found, {"alpha", false, {}}));
        QCOMPARE(lists.Shown(kFound).rowCount(), 3);
        QVERIFY(!lists.SetFilter(UrlLists::Which::Found, {"alpha(", true, {}}));
        QCOMPARE(lists.Shown(kFound).rowCount(), 3); // the last good result stays
    }

    void filterByText_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("piece, names")
            << true << "alpha" << false << QStringList{kUrls[0], kUrls[2], kUrls[4]};
        QTest::newRow("piece, no names")
            << false << "alpha" << false << QStringList{kUrls[0], kUrls[2], kUrls[4]};
        QTest::newRow("none") << true << "zeta" << false << QStringList{};
        QTest::newRow("by name") << true << "url 4" << false << QStringList{kUrls[3]};
        QTest::newRow("regex") << true << "/alpha$" << true << QStringList{kUrls[0]};
        QTest::newRow("regex, no names")
            << false << "^http://other" << true << QStringList{kUrls[2], kUrls[3]};
        QTest::newRow("regex, none") << true << "^https" << true << QStringList{};
    }

    void filterByText()
    {
        QFETCH(bool, named);
        QFETCH(QString, text);
        QFETCH(bool, regex);
        QFETCH(QStringList, shown);
        UrlLists lists;
        QAbstractItemModelTester tester(&lists.Shown(kFound),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        Fill(lists, kUrls, named);
        QVERIFY(lists.SetFilter(UrlLists::Which::Found, {text, regex, {}}));
        QVERIFY(lists.Shown(kFound).Filtered());
        QCOMPARE(Shown(lists.Shown(kFound)), shown);
        QCOMPARE(lists.Found().Count(), 5); // the items stay
        QCOMPARE(lists.Found().rowCount(), 5);
        QCOMPARE(lists.ItemCounter(), 6);
        QVERIFY(lists.SetFilter(UrlLists::Which::Found, {}));
        QVERIFY(!lists.Shown(kFound).Filtered());
        QCOMPARE(Shown(lists.Shown(kFound)), kUrls);
    }

    // A long list is tested on two threads: the rows are the same as one by one, in order,
    // for text, a regular expression and a narrowing keystroke, also sorted.
    void longListOnTwoThreads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QString>("longer");
        QTest::newRow("text") << "7.EX" << false << false << "7.EXample/";
        QTest::newRow("regular expression")
            << "^http://h[0-9]*3\\.ex" << true << false << "^http://h[0-9]*3\\.example/";
        QTest::newRow("text, sorted") << "7.EX" << false << true << "7.EXample/";
        QTest::newRow("regular expression, sorted")
            << "h[0-9]*3\\.ex" << true << true << "h[0-9]*3\\.example/";
        // Every item kept, then narrowed on two threads over the rows shown.
        QTest::newRow("all, then narrowed") << "H" << false << false << "h1";
        QTest::newRow("all, then narrowed, sorted") << "H" << false << true << "h1";
    }
    void longListOnTwoThreads()
    {
        QFETCH(QString, text);
        QFETCH(bool, regex);
        QFETCH(bool, sorted);
        QFETCH(QString, longer);
        constexpr int kItems = 120000;
        QStringList urls;
        for (int i = 0; i < kItems; ++i)
            urls << QString("http://h%1.example/p").arg(i);
        UrlLists lists;
        Fill(lists, urls, false);
        if (sorted)
            lists.Shown(kFound).SortBy(0); // by text: h0, h1, h10, ...
        const std::vector<int> order = ItemsOf(lists.Shown(kFound));
        const auto expected = [&](const QString& with) {
            const std::optional<TextMatch> match = TextMatch::Make(with, regex);
            std::vector<int> kept;
            for (const int item : order) {
                const QByteArray bytes = urls[item].toLatin1();
                if (match->Matches(std::string_view(bytes.constData(), bytes.size())))
                    kept.push_back(item);
            }
            return kept;
        };
        const auto shown = [&] { return ItemsOf(lists.Shown(kFound)); };
        QVERIFY(lists.SetFilter(UrlLists::Which::Found, {text, regex, {}}));
        const std::vector<int> first = expected(text);
        QVERIFY(first.size() > 1000);
        QCOMPARE(shown(), first);
        // A longer text narrows what is shown (regular expressions are tested afresh).
        QVERIFY(expected(longer).size() <= first.size());
        QVERIFY(lists.SetFilter(UrlLists::Which::Found, {longer, regex, {}}));
        QCOMPARE(shown(), expected(longer));
    }

    // A filter typed key by key, changed and taken back shows at each step what the same filter
    // set at once shows (longer texts test only the rows shown).
    void stepByStepEqualsAtOnce()
    {
        const QList<ListFilter> steps{{"e", false, {}},
                                      {"ex", false, {}},
                                      {"EXA", false, {}},
                                      {"exam", false, {}},
                                      {"xam", false, {}},
                                      {"exam", true, {}},
                                      {"exam", false, {}},
                                      {"am", false, {"other.net"}},
                                      {"amm", false, {"other.net"}},
                                      {"gamma", false, {}},
                                      {"alpha", false, {}},
                                      {"alpha/", false, {}}};
        UrlLists stepped;
        Fill(stepped, kUrls);
        QAbstractItemModelTester tester(&stepped.Shown(kFound),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const ListFilter& step : steps) {
            QVERIFY(stepped.SetFilter(UrlLists::Which::Found, step));
            UrlLists atOnce;
            Fill(atOnce, kUrls);
            QVERIFY(atOnce.SetFilter(UrlLists::Which::Found, step));
            QCOMPARE(Shown(stepped.Shown(kFound)), Shown(atOnce.Shown(kFound)));
        }
        // An item changed under the filter, then a longer text: tested again like the others.
        QVERIFY(stepped.SetFilter(UrlLists::Which::Found, {"alpha", false, {}}));
        stepped.EditItem(UrlLists::Which::Found, 0, "URL 1", "http://renamed/");
        QCOMPARE(stepped.Shown(kFound).rowCount(), 3);
        QVERIFY(stepped.SetFilter(UrlLists::Which::Found, {"alphab", false, {}}));
        QCOMPARE(Shown(stepped.Shown(kFound)), QStringList{kUrls[2]});
    }

    // Hosts alone, and with a text: both must hold.
    void filterByHost()
    {
        UrlLists lists;
        Fill(lists, kUrls);
        QVERIFY(lists.SetFilter(UrlLists::Which::Found, {"", false, {"example.org"}}));
        QCOMPARE(Shown(lists.Shown(kFound)), (QStringList{kUrls[0], kUrls[4]}));
        QVERIFY(lists.SetFilter(UrlLists::Which::Found,
                                {"alpha", false, {"example.org", "other.net"}}));
        QCOMPARE(Shown(lists.Shown(kFound)), (QStringList{kUrls[0], kUrls[2], kUrls[4]}));
        QVERIFY(lists.SetFilter(UrlLists::Which::Found, {"gamma", false, {"example.org"}}));
        QCOMPARE(Shown(lists.Shown(kFound)), QStringList{});
        // The format changes under the filter: the URL is found in its new place.
        QVERIFY(lists.SetFilter(UrlLists::Which::Found, {"", false, {"other.net"}}));
        lists.SetFormat(*FindOutputFormat("TextFile"));
        QCOMPARE(Shown(lists.Shown(kFound)), (QStringList{kUrls[2], kUrls[3]}));
    }

    // Sorting and filtering combine both ways, and first-seen order comes back.
    void filterAndSort()
    {
        UrlLists lists;
        lists.SetShowTally(true);
        Fill(lists, kUrls);
        UrlListProxy& found = lists.Shown(kFound);
        const int url = lists.Found().UrlColumn();
        QAbstractItemModelTester tester(&found,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        found.SortBy(url + 1); // count, most first
        QVERIFY(lists.SetFilter(UrlLists::Which::Found, {"alpha", false, {}}));
        QCOMPARE(Shown(found), (QStringList{kUrls[4], kUrls[2], kUrls[0]}));
        QCOMPARE(ItemOf(found, 0), 4);
        QCOMPARE(RowOf(found, 2), 1);
        QCOMPARE(RowOf(found, 1), -1);
        found.SortBy(url + 1); // again: first-seen order
        QCOMPARE(Shown(found), (QStringList{kUrls[0], kUrls[2], kUrls[4]}));
        found.SortBy(url);
        QCOMPARE(Shown(found), (QStringList{kUrls[0], kUrls[4], kUrls[2]}));
        QVERIFY(lists.SetFilter(UrlLists::Which::Found, {"a", false, {}}));
        QCOMPARE(found.rowCount(), 5);
        QCOMPARE(ItemOf(found, 1), 4); // still sorted by address
    }

    // Add All adds the items shown, in first-seen order, and Delete All removes the Save list's
    // items shown; without a filter both take every item.
    void addAllAndDeleteAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("filtered") << "alpha" << QStringList{kUrls[0], kUrls[2], kUrls[4]}
                                  << QStringList{kUrls[0], kUrls[4]};
        QTest::newRow("no filter") << "" << kUrls << QStringList{};
    }

    void addAllAndDeleteAll()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, added);
        QFETCH(QStringList, left);
        UrlLists lists;
        QAbstractItemModelTester tester(&lists.Shown(kSave),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&lists, &UrlLists::Changed);
        Fill(lists, kUrls, false);
        lists.SetShowTally(true);
        lists.Shown(kFound).SortBy(1); // most seen first: the view's order is not the one added
        QVERIFY(lists.SetFilter(UrlLists::Which::Found, {text, false, {}}));
        changed.clear();
        lists.AddAllToSave();
        QCOMPARE(MainFixture::Captions(lists.Save()), added);
        QCOMPARE(changed.count(), 1);
        QVERIFY(lists.SetFilter(UrlLists::Which::Save, {text.isEmpty() ? "" : "other", false, {}}));
        lists.ClearSave();
        QCOMPARE(MainFixture::Captions(lists.Save()), left);
        QCOMPARE(lists.Shown(kSave).rowCount(), 0); // what was shown is gone
        QCOMPARE(lists.Found().Count(), 5);
    }

    // Items come and go under a filter: new ones show when they match, removed ones leave
    // their row, and the rows stay on the right items.
    void changesUnderAFilter()
    {
        UrlLists lists;
        const UrlListModel& items = lists.Save();
        UrlListProxy& save = lists.Shown(kSave);
        QAbstractItemModelTester tester(&save,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        Fill(lists, kUrls, false);
        QVERIFY(lists.SetFilter(UrlLists::Which::Save, {"other", false, {}}));
        lists.AddToSave(std::vector<int>{4, 3, 2, 0});
        QCOMPARE(Shown(save), (QStringList{kUrls[3], kUrls[2]}));
        lists.AddToSave(1); // not shown
        lists.AddToSave(2);
        QCOMPARE(Shown(save), (QStringList{kUrls[3], kUrls[2], kUrls[2]}));
        lists.RemoveFromSave(0); // not shown: the rows stay on their items
        QCOMPARE(Shown(save), (QStringList{kUrls[3], kUrls[2], kUrls[2]}));
        lists.RemoveFromSave(0);
        QCOMPARE(Shown(save), (QStringList{kUrls[2], kUrls[2]}));
        QCOMPARE(MainFixture::Captions(items),
                 (QStringList{kUrls[2], kUrls[0], kUrls[1], kUrls[2]}));
        lists.EditItem(UrlLists::Which::Save, 0, "", "http://renamed/");
        QCOMPARE(Shown(save), (QStringList{"http://renamed/", kUrls[2]})); // stays shown
        lists.RemoveFromSave(std::vector<int>{3, 1, 3});
        QCOMPARE(Shown(save), (QStringList{"http://renamed/"}));
        QCOMPARE(MainFixture::Captions(items), (QStringList{"http://renamed/", kUrls[1]}));
    }

    // Several items at once, in the order given; repeats and strangers are harmless.
    void manyAtOnce()
    {
        UrlLists lists;
        Fill(lists, kUrls);
        lists.AddToSave(std::vector<int>{3, 1, 9, -1});
        QCOMPARE(MainFixture::SubItems(lists.Save()), (QStringList{kUrls[3], kUrls[1]}));
        QCOMPARE(MainFixture::Captions(lists.Save()), (QStringList{"URL 4", "URL 2"}));
        lists.AddAllToSave();
        lists.RemoveFromSave(std::vector<int>{0, 6, 6, 2, 40});
        QCOMPARE(MainFixture::Captions(lists.Save()),
                 (QStringList{"URL 2", "URL 2", "URL 3", "URL 4"}));
    }

    // The addresses of items as text, one a line, and as a URI list; with names, the URL
    // column's texts.
    void addressData()
    {
        UrlLists lists;
        Fill(lists, {"http://a/1", "http://b/\xc3\xa4 x", "http://c/3"});
        std::unique_ptr<QMimeData> data(lists.Found().AddressData({2, 0, 1}));
        QCOMPARE(data->data("text/plain"),
                 QByteArray("http://c/3\nhttp://a/1\nhttp://b/\xc3\xa4 x"));
        QCOMPARE(data->data("text/uri-list"),
                 QByteArray("http://c/3\r\nhttp://a/1\r\nhttp://b/%C3%A4%20x\r\n"));
        // Dragged rows: each row once, in the view's order, whatever the columns.
        UrlListProxy& found = lists.Shown(kFound);
        QVERIFY(found.flags(found.index(0, 0)).testFlag(Qt::ItemIsDragEnabled));
        QVERIFY(found.mimeTypes().contains("text/uri-list"));
        std::unique_ptr<QMimeData> dragged(found.mimeData(
            {found.index(2, 1), found.index(0, 0), found.index(0, 1), found.index(2, 0)}));
        QCOMPARE(dragged->text(), QString("http://a/1\nhttp://c/3"));
        // Sorted, the view's order is not the items' order.
        UrlLists other;
        Fill(other, {"http://c/3", "http://a/1"});
        UrlListProxy& sorted = other.Shown(kFound);
        sorted.SortBy(other.Found().UrlColumn());
        std::unique_ptr<QMimeData> inOrder(
            sorted.mimeData({sorted.index(1, 0), sorted.index(0, 1)}));
        QCOMPARE(inOrder->text(), QString("http://a/1\nhttp://c/3"));
    }

    // A filter takes an int per item at most, reserved once.
    void filterMemory()
    {
        UrlListModel model;
        UrlListProxy rows(model);
        ListItems items(10000, ListItem{"http://a/", ""});
        model.Reset({"Found URL"}, false, std::move(items));
        rows.SetFilter([](const ListItem&) { return true; });
        QCOMPARE(rows.rowCount(), 10000);
        rows.SetFilter([](const ListItem&) { return false; });
        QCOMPARE(rows.rowCount(), 0);
        rows.SetFilter({});
        QCOMPARE(rows.rowCount(), 10000);
    }
};

QTEST_MAIN(TestFilter)
#include "tst_filter.moc"
