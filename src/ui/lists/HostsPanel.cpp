#include "ui/lists/HostsPanel.h"

#include "ui/common/SpokenSummary.h"
#include "ui/lists/ColumnFit.h"
#include "ui/lists/UrlLists.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <utility>

namespace harvix {

namespace {

// The order matters: Rebuild selects from column 0 to kColumns - 1 and uses column - kAddresses as
// an index into two maxima, so the count columns must stay adjacent.
enum Column
{
    kHost,
    kAddresses,
    kSightings,
    kColumns
};

} // namespace

int HostListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int HostListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant HostListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const HostTally::Id host = Host(index.row());
    if (role == Qt::TextAlignmentRole && index.column() != kHost)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case kHost: {
        const std::string_view name = m_hosts.Name(host);
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    case kAddresses:
        return GroupedNumber(m_hosts.Addresses(host));
    case kSightings:
        return GroupedNumber(m_hosts.Sightings(host));
    default:
        return {};
    }
}

QVariant HostListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case kHost:
        return tr("Host");
    case kAddresses:
        return tr("Addresses");
    case kSightings:
        return tr("Seen");
    default:
        return {};
    }
}

// Leaves m_rows as it is; the caller stores the result between its own model signals. A column
// that is neither kHost nor kSightings sorts by addresses.
HostTally::Ids HostListModel::Sorted(int column, Qt::SortOrder order) const
{
    const HostTally::Order by = column == kHost        ? HostTally::Order::Name
                                : column == kSightings ? HostTally::Order::Sightings
                                                       : HostTally::Order::Addresses;
    return m_hosts.Sorted(by, order == Qt::DescendingOrder);
}

// Inverts m_rows in one pass, so that finding the rows of many hosts needs no search for each.
// With m_rows {2, 0, 1} the result is {1, 2, 0}: host 0 is in row 1, host 1 in row 2, host 2 in
// row 0.
std::vector<int> HostListModel::Rows() const
{
    std::vector<int> rows(m_hosts.Size(), -1);
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        rows[m_rows[row]] = static_cast<int>(row);
    return rows;
}

void HostListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= kColumns)
        return;
    // Must come before persistentIndexList() is read: selection models answer this signal by
    // storing their ranges as persistent indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Rows follow their hosts, so the selection stays on them; only the selected rows and the
    // current one have persistent indexes.
    const QModelIndexList from = persistentIndexList();
    // Read while m_rows still holds the old order. Ids do not change in a sort, so entry i of
    // `hosts` gives the new row for entry i of `from`.
    std::vector<HostTally::Id> hosts;
    for (const QModelIndex& at : from)
        hosts.push_back(Host(at.row()));
    m_rows = Sorted(column, order);
    if (!from.isEmpty()) {
        const std::vector<int> rows = Rows();
        QModelIndexList to;
        for (qsizetype i = 0; i < from.size(); ++i)
            to << index(rows[hosts[static_cast<std::size_t>(i)]], from[i].column());
        changePersistentIndexList(from, to);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

HostTally& HostListModel::BeginRebuild()
{
    beginResetModel();
    m_rows.clear();
    m_hosts.Clear(true);
    return m_hosts;
}

void HostListModel::EndRebuild(int column, Qt::SortOrder order)
{
    m_rows = Sorted(column, order);
    endResetModel();
}

void HostListModel::Release()
{
    beginResetModel();
    m_rows = {};
    m_hosts.Clear();
    endResetModel();
}

HostsPanel::HostsPanel(const UrlLists& lists, QWidget* parent)
    : RowListView(parent), m_lists(lists), m_model(this)
{
    setObjectName(QStringLiteral("HostsPanel"));
    setModel(&m_model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(kHost, QHeaderView::Stretch);
    // Not ResizeToContents: that measures every row, and a log can have a million hosts.
    header()->setSectionResizeMode(kAddresses, QHeaderView::Interactive);
    header()->setSectionResizeMode(kSightings, QHeaderView::Interactive);
    // Most addresses first until the user picks another order.
    header()->setSortIndicator(kAddresses, Qt::DescendingOrder);
    setSortingEnabled(true);
    setAccessibleName(tr("Hosts"));
    new SpokenSummary(this, tr("Hosts"), [this](const QModelIndex& row) {
        return m_model.index(row.row(), kHost).data().toString();
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        m_selected = NamesSelected();
        emit SelectedHostsChanged();
    });
}

void HostsPanel::Rebuild()
{
    const std::vector<std::string> selected = m_selected;
    const QSignalBlocker quiet(selectionModel());
    HostTally& tally = m_model.BeginRebuild();
    const ListItems& items = m_lists.Found().Items();
    const bool named = m_lists.Named(); // asked once: the format answers through a virtual call
    tally.Reserve(items.size());
    std::array<HostTally::Sighted, 256> batch;
    for (std::size_t first = 0; first < items.size(); first += batch.size()) {
        const std::size_t count = std::min(batch.size(), items.size() - first);
        for (std::size_t i = 0; i < count; ++i) {
            // Texts kept apart from their items stay where they are while the list is
            // unchanged: their hosts need no copies. Short ones inside an item move with the
            // list's array.
            const SharedText& url = items[first + i].Url(named);
            const auto* object = reinterpret_cast<const char*>(&url);
            const std::less<const char*> before;
            const bool apart =
                before(url.data(), object) || !before(url.data(), object + sizeof(url));
            batch[i] = {url.View(), items[first + i].count, apart};
        }
        tally.Add(std::span(batch.data(), count));
    }
    tally.ShrinkToFit();
    m_model.EndRebuild(header()->sortIndicatorSection(), header()->sortIndicatorOrder());
    if (!selected.empty()) {
        const std::vector<int> rows = m_model.Rows();
        QItemSelection keep;
        for (const std::string& name : selected) {
            const HostTally::Id host = tally.Find(name);
            if (host != HostTally::kNone) {
                const int row = rows[host];
                keep.select(m_model.index(row, 0), m_model.index(row, kColumns - 1));
            }
        }
        selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);
    }
    m_selected = NamesSelected();
    // The count columns fit the widest count: as many digits as the largest. Host names are
    // not measured: that column takes the room left.
    const std::uint64_t most[2] = {tally.MostAddresses(), tally.MostSightings()};
    for (const int column : {kAddresses, kSightings}) {
        const QString widest =
            GroupedNumber(most[column - kAddresses]).replace(QRegularExpression("[0-9]"), "8");
        header()->resizeSection(
            column, std::max(header()->sectionSizeHint(column), TextPixels(font(), widest) + 12));
    }
    if (m_selected != selected)
        emit SelectedHostsChanged();
}

void HostsPanel::Release()
{
    const QSignalBlocker quiet(selectionModel());
    m_model.Release();
    if (!std::exchange(m_selected, {}).empty())
        emit SelectedHostsChanged();
}

std::vector<std::string> HostsPanel::NamesSelected() const
{
    // By ranges: a million selected hosts are one range, not a million indexes.
    std::vector<std::string> hosts;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            hosts.emplace_back(m_model.Hosts().Name(m_model.Host(row)));
    }
    std::sort(hosts.begin(), hosts.end());
    hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
    return hosts;
}

} // namespace harvix
