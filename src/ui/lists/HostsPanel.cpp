#include "ui/lists/HostsPanel.h"

#include "ui/lists/UrlLists.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace harvix {

namespace {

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
    return parent.isValid() ? 0 : static_cast<int>(m_hosts.size());
}

int HostListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant HostListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const HostCount& host = Host(index.row());
    if (role == Qt::TextAlignmentRole && index.column() != kHost)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case kHost:
        return QString::fromUtf8(host.name.data(), static_cast<qsizetype>(host.name.size()));
    case kAddresses:
        return GroupedNumber(host.addresses);
    case kSightings:
        return GroupedNumber(host.sightings);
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

void HostListModel::SortRows(std::vector<HostCount>& hosts, int column, Qt::SortOrder order) const
{
    // Counts tie-break by the other count, then by name, so that equal rows keep a fixed order.
    const auto key = [column](const HostCount& h) {
        return column == kSightings ? std::tie(h.sightings, h.addresses)
                                    : std::tie(h.addresses, h.sightings);
    };
    if (column == kHost) {
        std::sort(hosts.begin(), hosts.end(), [order](const HostCount& a, const HostCount& b) {
            return order == Qt::AscendingOrder ? a.name < b.name : b.name < a.name;
        });
        return;
    }
    std::sort(hosts.begin(), hosts.end(), [&](const HostCount& a, const HostCount& b) {
        if (key(a) != key(b))
            return order == Qt::AscendingOrder ? key(a) < key(b) : key(b) < key(a);
        return a.name < b.name;
    });
}

void HostListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= kColumns)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Rows follow their hosts, so the selection stays on them.
    std::vector<HostCount> sorted = m_hosts;
    SortRows(sorted, column, order);
    std::unordered_map<std::string_view, int> newRow;
    for (std::size_t i = 0; i < sorted.size(); ++i)
        newRow.emplace(sorted[i].name, static_cast<int>(i));
    QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    for (const QModelIndex& index : from)
        to << index.sibling(newRow.at(Host(index.row()).name), index.column());
    // `to` was made against the old rows; the new ones are in place before it is applied.
    m_hosts = std::move(sorted);
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void HostListModel::SetHosts(std::vector<HostCount> hosts, int column, Qt::SortOrder order)
{
    beginResetModel();
    m_hosts = std::move(hosts);
    SortRows(m_hosts, column, order);
    endResetModel();
}

HostsPanel::HostsPanel(const UrlLists& lists, QWidget* parent)
    : QTreeView(parent), m_lists(lists), m_model(this)
{
    setObjectName(QStringLiteral("HostsPanel"));
    setModel(&m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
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
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HostsPanel::SelectedHostsChanged);
}

void HostsPanel::Rebuild()
{
    const std::vector<std::string> selected = SelectedHosts();
    HostTally tally;
    for (const ListItem& item : m_lists.Found().Items())
        tally.Add(m_lists.UrlOf(item), item.count);
    {
        const QSignalBlocker quiet(selectionModel());
        m_model.SetHosts(tally.Take(), header()->sortIndicatorSection(),
                         header()->sortIndicatorOrder());
        if (!selected.empty()) {
            const std::unordered_set<std::string_view> wanted(selected.begin(), selected.end());
            QItemSelection keep;
            for (int row = 0; row < m_model.rowCount(); ++row) {
                if (wanted.contains(m_model.Host(row).name))
                    keep.select(m_model.index(row, 0), m_model.index(row, kColumns - 1));
            }
            selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);
        }
    }
    // The count columns fit the widest count: as many digits as the largest.
    std::uint64_t most[2] = {0, 0};
    for (int row = 0; row < m_model.rowCount(); ++row) {
        most[0] = std::max(most[0], m_model.Host(row).addresses);
        most[1] = std::max(most[1], m_model.Host(row).sightings);
    }
    const QFontMetrics metrics(font());
    for (const int column : {kAddresses, kSightings}) {
        const QString widest =
            GroupedNumber(most[column - kAddresses]).replace(QRegularExpression("[0-9]"), "8");
        header()->resizeSection(column, std::max(header()->sectionSizeHint(column),
                                                 metrics.horizontalAdvance(widest) + 12));
    }
    if (SelectedHosts() != selected)
        emit SelectedHostsChanged();
}

std::vector<std::string> HostsPanel::SelectedHosts() const
{
    std::vector<std::string> hosts;
    for (const QModelIndex& row : selectionModel()->selectedRows())
        hosts.push_back(m_model.Host(row.row()).name);
    std::sort(hosts.begin(), hosts.end());
    return hosts;
}

} // namespace harvix
