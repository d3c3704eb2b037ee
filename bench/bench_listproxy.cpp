// What sorting and filtering a list of 1,000,000 items costs through each kind of proxy:
// Harvix's UrlListProxy (a row permutation) or a QSortFilterProxyModel with the same order and
// the same match. One kind a run, so that each starts with the same memory:
//
//   bench_listproxy permutation|qsfpm [ITEMS]
//
// Steps, each timed alone: Add All (the items appended to an empty model under the proxy),
// a sort by address and back, a filter keystroke and a longer one, the filter's resident memory
// per item, Delete All (the model emptied), and a read of the items in batches of 8,192 into a
// list sorted by count. First, what the items' vector earns: a copy of them into fresh memory.

#include "ui/lists/TextMatch.h"
#include "ui/lists/UrlListModel.h"
#include "ui/lists/UrlListProxy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>

using namespace harvix;

namespace {

double StatusMiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
    }
    return 0;
}

double NowMiB()
{
    return StatusMiB("VmRSS:");
}

const QStringList kHeaders{"FileName", "Found URL", "Count", "First Seen"};
constexpr int kUrlColumn = 1;
constexpr int kCountColumn = 2;

// Addresses of the shape genlog.py writes: hosts of their own, a seventh of them on a wiki.
ListItems MakeItems(int count)
{
    std::mt19937 random(1);
    ListItems items(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ListItem& item = items[static_cast<std::size_t>(i)];
        item.caption = "URL " + std::to_string(i + 1);
        item.subItem = "http://" + std::string(i % 7 == 0 ? "wiki." : "www.") + "site" +
                       std::to_string(random() % 940000) + ".example/page/" +
                       std::to_string(random() % 100000) + "?id=" + std::to_string(i);
        item.count = 1 + random() % 40;
        item.line = 1 + static_cast<std::uint64_t>(i);
    }
    return items;
}

ItemMatch Match(const char* text)
{
    auto match = std::make_shared<TextMatch>(*TextMatch::Make(QString::fromLatin1(text), false));
    return [match](const ListItem& item) {
        return match->Matches(item.caption) || match->Matches(item.subItem);
    };
}

// The same order and match as UrlListProxy, through Qt's own proxy.
class QtRows : public QSortFilterProxyModel
{
public:
    explicit QtRows(UrlListModel& model) : m_model(model) { setSourceModel(&model); }
    void SetMatch(ItemMatch match)
    {
        m_match = std::move(match);
        invalidateRowsFilter();
    }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        const ListItem& a = m_model.Item(left.row());
        const ListItem& b = m_model.Item(right.row());
        if (left.column() == kCountColumn)
            return a.count > b.count;
        return a.subItem.View() < b.subItem.View();
    }
    bool filterAcceptsRow(int row, const QModelIndex&) const override
    {
        return !m_match || m_match(m_model.Item(row));
    }

private:
    UrlListModel& m_model;
    ItemMatch m_match;
};

template <typename Step> void Timed(const char* name, const QAbstractItemModel& rows, Step step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    const int shown = rows.rowCount(); // a lazy proxy makes its rows here
    std::printf("%-28s %9.1f ms  %8d rows\n", name, static_cast<double>(clock.nsecsElapsed()) / 1e6,
                shown);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool qt = argc > 1 && std::strcmp(argv[1], "qsfpm") == 0;
    const int count = argc > 2 ? std::atoi(argv[2]) : 1000000;
    std::printf("%s, %d items\n", qt ? "QSortFilterProxyModel" : "UrlListProxy", count);
    const ListItems all = MakeItems(count);

    // What the items' vector (core/platform/LargeVector.h) earns: a copy of every item into
    // fresh memory, as Add All, Delete All's undo step and a restore make, in ordinary pages
    // and in huge pages, in turns; medians of five.
    {
        std::vector<double> plain;
        std::vector<double> large;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer clock;
            clock.start();
            {
                const std::vector<ListItem> copy(all.begin(), all.end());
                plain.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
                clock.restart();
            }
            clock.restart();
            {
                const ListItems copy(all.begin(), all.end());
                large.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            }
        }
        std::sort(plain.begin(), plain.end());
        std::sort(large.begin(), large.end());
        std::printf("%-28s %9.1f ms\n%-28s %9.1f ms\n", "Copy, ordinary pages", plain[2],
                    "Copy, LargeVector", large[2]);
    }

    UrlListModel model;
    model.Reset(kHeaders, true, {});
    std::unique_ptr<UrlListProxy> permutation;
    std::unique_ptr<QtRows> qtRows;
    QAbstractItemModel* rows = nullptr;
    if (qt) {
        qtRows = std::make_unique<QtRows>(model);
        qtRows->setDynamicSortFilter(true);
        rows = qtRows.get();
    } else {
        permutation = std::make_unique<UrlListProxy>(model);
        rows = permutation.get();
    }
    const auto sortBy = [&](int column) {
        if (qt)
            qtRows->sort(column, column == kCountColumn ? Qt::DescendingOrder : Qt::AscendingOrder);
        else
            permutation->SortBy(column);
    };
    const auto unsort = [&] {
        if (qt)
            qtRows->sort(-1);
        else
            permutation->SortBy(-1);
    };
    const auto filter = [&](ItemMatch match, bool narrows) {
        if (qt)
            qtRows->SetMatch(std::move(match));
        else if (narrows)
            permutation->NarrowFilter(std::move(match));
        else
            permutation->SetFilter(std::move(match));
    };

    Timed("Add All", *rows, [&] { model.AppendCopies(all); });
    Timed("Sort by address", *rows, [&] { sortBy(kUrlColumn); });
    Timed("First-seen order again", *rows, [&] { unsort(); });
    const double before = NowMiB();
    Timed("Filter keystroke \"w\"", *rows, [&] { filter(Match("w"), false); });
    Timed("Filter keystroke \"wiki\"", *rows, [&] { filter(Match("wiki"), true); });
    std::printf("  filter memory: %.2f bytes per item (resident growth)\n",
                (NowMiB() - before) * 1048576.0 / count);
    Timed("Filter cleared", *rows, [&] { filter({}, false); });
    Timed("Delete All", *rows, [&] { model.Clear(); });

    sortBy(kCountColumn);
    Timed("Read into a sorted list", *rows, [&] {
        constexpr std::size_t kBatch = 8192;
        for (std::size_t at = 0; at < all.size(); at += kBatch) {
            const std::size_t end = std::min(all.size(), at + kBatch);
            model.Append(ListItems(all.begin() + static_cast<std::ptrdiff_t>(at),
                                   all.begin() + static_cast<std::ptrdiff_t>(end)));
        }
    });
    std::printf("peak resident %.1f MiB\n", StatusMiB("VmHWM:"));
    return 0;
}
