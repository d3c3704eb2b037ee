/*
 * Reorders and hides the items of a UrlListModel by index alone, copying none. A row becomes an
 * item through the filter's rows, else through m_order, else it is the item's own index; the way
 * back uses m_positions, the inverse of m_order. Changes of the model come as pairs of signals:
 * the slot before one announces it to the views where it can and leaves in m_pending what the slot
 * after it has to end. Whatever rewrites m_order must also clear m_positions and bring an active
 * filter into line, or rows and items no longer agree.
 */
#include "ui/lists/UrlListProxy.h"

#include "ui/lists/UrlListModel.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <numeric>
#include <utility>

namespace harvix {

UrlListProxy::UrlListProxy(UrlListModel& source, QObject* parent)
    : QAbstractProxyModel(parent), m_source(source), m_headers(source.Headers())
{
    QAbstractProxyModel::setSourceModel(&source);
    connect(&source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            &UrlListProxy::SourceAboutToInsert);
    connect(&source, &QAbstractItemModel::rowsInserted, this, &UrlListProxy::SourceInserted);
    connect(&source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &UrlListProxy::SourceAboutToRemove);
    connect(&source, &QAbstractItemModel::rowsRemoved, this, &UrlListProxy::SourceRemoved);
    connect(&source, &UrlListModel::ItemsRemoved, this, &UrlListProxy::SourceItemsRemoved);
    // Only begins the reset: SourceReset ends it once the model has its new items.
    connect(&source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&source, &QAbstractItemModel::modelReset, this, &UrlListProxy::SourceReset);
    connect(&source, &QAbstractItemModel::dataChanged, this, &UrlListProxy::SourceDataChanged);
    connect(&source, &QAbstractItemModel::headerDataChanged, this,
            &QAbstractItemModel::headerDataChanged);
    // The model changes its layout only by resets; anything else is taken as one too.
    connect(&source, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this] { beginResetModel(); });
    connect(&source, &QAbstractItemModel::layoutChanged, this, &UrlListProxy::SourceReset);
}

QModelIndex UrlListProxy::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    // Carries only a place, no item: which item it means is looked up at each use, so an index
    // kept over a reordering has to be moved by ChangeLayout.
    return createIndex(row, column);
}

QModelIndex UrlListProxy::parent(const QModelIndex&) const
{
    return {};
}

QModelIndex UrlListProxy::sibling(int row, int column, const QModelIndex& index) const
{
    return index.isValid() ? this->index(row, column) : QModelIndex();
}

int UrlListProxy::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Sorted, the rows are those of the order, which takes in new items after the model has
    // them: until then a view asking sees the rows it knows.
    if (m_filter.Active())
        return m_filter.Count();
    return Sorted() ? static_cast<int>(m_order.size()) : m_source.Count();
}

int UrlListProxy::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_source.columnCount();
}

bool UrlListProxy::hasChildren(const QModelIndex& parent) const
{
    // Asked of the rows shown, not of the model: a filter that matches nothing leaves the root
    // without children while the model still has items.
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

Qt::ItemFlags UrlListProxy::flags(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.row() < rowCount() &&
                   index.column() < columnCount()
               ? UrlListModel::ItemFlags()
               : Qt::NoItemFlags;
}

int UrlListProxy::ItemAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    if (m_filter.Active())
        return m_filter.Item(row);
    return Sorted() ? m_order[static_cast<std::size_t>(row)] : row;
}

int UrlListProxy::PositionOf(int item) const
{
    if (!Sorted())
        return item;
    // Built on the first question after a change: m_order {2, 0, 1} gives positions {1, 2, 0}, so
    // item 2 is at place 0. Only the sizes are compared, so a new order of as many items goes
    // unnoticed unless m_positions was cleared.
    if (m_positions.size() != m_order.size()) {
        m_positions.assign(m_order.size(), 0);
        for (std::size_t at = 0; at < m_order.size(); ++at)
            m_positions[static_cast<std::size_t>(m_order[at])] = static_cast<int>(at);
    }
    return m_positions[static_cast<std::size_t>(item)];
}

int UrlListProxy::RowOf(int item) const
{
    if (item < 0 || item >= m_source.Count())
        return -1;
    if (!m_filter.Active())
        return PositionOf(item);
    if (!Sorted())
        return m_filter.Row(item);
    // The rows shown keep the sorted order: a search by place.
    const int place = PositionOf(item);
    const RowFilter::Rows& rows = m_filter.Items();
    // Compares places in the order, since item indexes do not ascend here. With m_order {4, 1, 3,
    // 0, 2} and rows {4, 3, 2}, item 3 has place 2 and is found at row 1. Item 1 has place 1: the
    // search stops at row 1 too, finds item 3 there and gives -1, hidden.
    const auto at = std::lower_bound(rows.begin(), rows.end(), place,
                                     [this](int shown, int p) { return PositionOf(shown) < p; });
    return at != rows.end() && *at == item ? static_cast<int>(at - rows.begin()) : -1;
}

QModelIndex UrlListProxy::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this)
        return {};
    const int item = ItemAt(proxyIndex.row());
    return item < 0 ? QModelIndex() : m_source.index(item, proxyIndex.column());
}

QModelIndex UrlListProxy::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != &m_source)
        return {};
    const int row = RowOf(sourceIndex.row());
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QVariant UrlListProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The columns are the model's, also while no row is shown.
    return orientation == Qt::Horizontal ? m_source.headerData(section, orientation, role)
                                         : QVariant();
}

QMimeData* UrlListProxy::mimeData(const QModelIndexList& indexes) const
{
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(indexes.size()));
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && index.model() == this)
            rows.push_back(index.row());
    }
    // A row selected in two columns comes twice. Sorted and made unique, each address goes out
    // once, in the order shown and not the order of selecting.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<int> items;
    items.reserve(rows.size());
    for (const int row : rows) {
        const QModelIndex item = mapToSource(index(row, 0));
        if (item.isValid())
            items.push_back(item.row());
    }
    return items.empty() ? nullptr : m_source.AddressData(items);
}

std::vector<int> UrlListProxy::ShownItems() const
{
    if (m_filter.Active())
        return {m_filter.Items().begin(), m_filter.Items().end()};
    if (Sorted())
        return m_order;
    std::vector<int> all(static_cast<std::size_t>(m_source.Count()));
    std::iota(all.begin(), all.end(), 0);
    return all;
}

void UrlListProxy::AppendItemsOf(int first, int last, std::vector<int>& items) const
{
    // Rows out of range are cut off: -2 to 9 with three rows shown adds rows 0 to 2. With no rows,
    // `last` becomes -1 and nothing is added.
    first = std::max(first, 0);
    last = std::min(last, rowCount() - 1);
    for (int row = first; row <= last; ++row)
        items.push_back(ItemAt(row));
}

// Hands `use` a comparison of item indexes made for the column, so the column is examined once a
// sort and not at each comparison. Equal keys are left equal: the callers keep them in first-seen
// order, by a stable algorithm or by comparing the indexes themselves.
template <typename Use> void UrlListProxy::WithOrder(int column, Use use) const
{
    const UrlListModel& model = m_source;
    const auto item = [&model](int i) -> const ListItem& { return model.Item(i); };
    if (model.IsCountColumn(column)) {
        // OrderByCount has to give this same order, because new items are later merged into its
        // result by this comparison.
        use([item](int a, int b) { return item(a).count > item(b).count; });
    } else if (model.IsFirstSeenColumn(column)) {
        // Items without a place go last; the others by file in the order read, then by line.
        const auto key = [item](int i) {
            const ListItem& it = item(i);
            // A source has 24 bits, so UINT32_MAX lies above them all and puts items without a
            // tally or a line last. Otherwise the line decides only within one source: (2, 900)
            // comes before (3, 1).
            return std::pair(it.HasTally() && it.line > 0 ? it.source : UINT32_MAX, it.line);
        };
        use([key](int a, int b) { return key(a) < key(b); });
    } else if (model.Named() && column == 0) {
        use([&model](int a, int b) {
            return NaturalLess(model.CellText(a, 0).View(), model.CellText(b, 0).View());
        });
    } else {
        // URLs compare as plain bytes, without the digit rule of names: "page10" comes before
        // "page9".
        use([&model, column](int a, int b) {
            return model.CellText(a, column).View() < model.CellText(b, column).View();
        });
    }
}

namespace {

// Items most counted first, equal counts in first-seen order: a stable radix sort on the count,
// 16 bits a pass (one pass while no count reaches 65,536), that reads the items in order rather
// than comparing them all over memory.
void OrderByCount(const ListItems& items, std::vector<int>& order)
{
    std::uint32_t most = 0;
    for (const ListItem& item : items)
        most = std::max(most, item.count);
    // Counting down from the largest count makes an ascending sort give the most counted first,
    // with ties left in order, which reversing the result would not do. Counts 3, 1, 3 give keys
    // 0, 2, 0.
    const auto key = [&](int i) { return most - items[static_cast<std::size_t>(i)].count; };
    constexpr int kBits = 16;
    // A largest count of 70,000 takes 17 bits and so two passes, the low 16 bits first. The second
    // pass is stable, so where the high digits are equal the first pass's order stands.
    const int passes = std::bit_width(most) > kBits ? 2 : 1;
    std::vector<std::size_t> start;
    std::vector<int> spare;
    order.resize(items.size());
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * kBits;
        // One pass: the keys themselves, 0 to `most`.
        const std::uint32_t mask =
            passes == 1 ? ~std::uint32_t(0) : (std::uint32_t(1) << kBits) - 1;
        const auto digit = [&](int i) { return (key(i) >> shift) & mask; };
        start.assign(std::size_t(passes == 1 ? most : mask) + 1, 0);
        // The first pass takes the items in first-seen order, the second the first's result.
        const std::vector<int>* from = pass == 0 ? nullptr : &spare;
        const auto itemAt = [&](std::size_t k) {
            return from == nullptr ? static_cast<int>(k) : (*from)[k];
        };
        for (std::size_t k = 0; k < items.size(); ++k)
            ++start[digit(itemAt(k))];
        std::size_t at = 0;
        // Turns the number of items per digit into the place where they begin: {2, 0, 1} becomes
        // {0, 2, 2}. `at` is read before it grows, so each entry gets the total of those before
        // it.
        for (std::size_t& s : start)
            at += std::exchange(s, at);
        std::vector<int>& into = pass + 1 == passes ? order : spare;
        if (&into == &spare)
            spare.resize(items.size());
        for (std::size_t k = 0; k < items.size(); ++k) {
            const int i = itemAt(k);
            // Moving the start on after each item keeps equal digits in the order read: counts 3,
            // 1, 3 end as items 0, 2, 1.
            into[start[digit(i)]++] = i;
        }
    }
}

} // namespace

// Sorts all items from scratch, hidden ones too, so that the filter can change later without a new
// sort. Needs m_sortColumn set to an existing column.
void UrlListProxy::Sort()
{
    if (m_source.IsCountColumn(m_sortColumn)) {
        OrderByCount(m_source.Items(), m_order);
    } else {
        m_order.resize(static_cast<std::size_t>(m_source.Count()));
        std::iota(m_order.begin(), m_order.end(), 0);
        // Stable, so that equal keys stay in first-seen order.
        WithOrder(m_sortColumn,
                  [this](auto less) { std::stable_sort(m_order.begin(), m_order.end(), less); });
    }
    m_positions.clear();
}

void UrlListProxy::Dropped()
{
    // First-seen order needs no list. Clearing alone would keep the storage of an int per item in
    // each vector, so shrink_to_fit asks for it back.
    m_order.clear();
    m_order.shrink_to_fit();
    m_positions.clear();
    m_positions.shrink_to_fit();
    m_sortColumn = -1;
}

void UrlListProxy::SortBy(int column)
{
    beginResetModel();
    // Asking again for the column already sorted by ends the sort, as a column out of range does.
    if (column == m_sortColumn || column < 0 || column >= columnCount()) {
        Dropped();
    } else {
        m_sortColumn = column;
        Sort();
    }
    m_filter.Reorder(static_cast<std::size_t>(m_source.Count()), m_order);
    endResetModel();
}

void UrlListProxy::SetFilter(ItemMatch match)
{
    if (!match && !m_filter.Active())
        return;
    beginResetModel();
    m_filter.SetMatch(std::move(match));
    m_filter.Rebuild(m_source.Items(), m_order);
    endResetModel();
}

void UrlListProxy::NarrowFilter(ItemMatch match)
{
    // With no filter active there are no filtered rows to start from, and an empty match leaves
    // nothing to narrow by: both go to SetFilter.
    if (!m_filter.Active() || !match) {
        SetFilter(std::move(match));
        return;
    }
    beginResetModel();
    m_filter.Narrow(m_source.Items(), std::move(match));
    endResetModel();
}

// Reorders rows while the views keep their selection and current item. Persistent indexes know
// only rows, so the item behind each is noted before `change` and looked up again after it; an
// item without a row gets an invalid index. `change` must leave item indexes meaning what they
// did.
template <typename Change> void UrlListProxy::ChangeLayout(Change change)
{
    emit layoutAboutToBeChanged();
    const QModelIndexList from = persistentIndexList();
    std::vector<int> items;
    items.reserve(static_cast<std::size_t>(from.size()));
    for (const QModelIndex& index : from)
        items.push_back(ItemAt(index.row()));
    change();
    // RowOf below may read the positions, so those of the old order have to go first.
    m_positions.clear();
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype i = 0; i < from.size(); ++i) {
        const int row = RowOf(items[static_cast<std::size_t>(i)]);
        to << (row < 0 ? QModelIndex() : index(row, from[i].column()));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged();
}

void UrlListProxy::SourceAboutToInsert(const QModelIndex& parent, int first, int last)
{
    m_pending = Pending::None;
    // Sorted or filtered, the rows to come are not known yet: the new items are not in the model
    // to be compared or matched. SourceInserted then finds no pending rows and does the whole
    // work.
    if (parent.isValid() || Sorted() || m_filter.Active())
        return;
    beginInsertRows({}, first, last);
    m_pending = Pending::Rows;
}

void UrlListProxy::SourceInserted(const QModelIndex& parent, int first, int last)
{
    if (m_pending == Pending::Rows) {
        m_pending = Pending::None;
        endInsertRows();
        return;
    }
    if (parent.isValid())
        return;
    const ListItems& items = m_source.Items();
    if (!Sorted()) {
        // Filtered: the new items that match come last, as they come last in first-seen order.
        const std::vector<int> matching = m_filter.Matching(items, static_cast<std::size_t>(first));
        if (matching.empty())
            return;
        const int row = m_filter.Count();
        beginInsertRows({}, row, row + static_cast<int>(matching.size()) - 1);
        m_filter.Append(matching);
        endInsertRows();
        return;
    }
    // Sorted: the new items are sorted alone and merged in, equal keys after the old ones.
    ChangeLayout([&] {
        // The old entries keep their numbers, which relies on new items coming after them, as the
        // model's appends put them. Three items and two more give a tail of {3, 4}, and only that
        // tail is sorted before the merge.
        const auto old = static_cast<std::ptrdiff_t>(m_order.size());
        m_order.resize(m_order.size() + static_cast<std::size_t>(last - first + 1));
        std::iota(m_order.begin() + old, m_order.end(), first);
        WithOrder(m_sortColumn, [&](auto less) {
            std::stable_sort(m_order.begin() + old, m_order.end(), less);
            std::inplace_merge(m_order.begin(), m_order.begin() + old, m_order.end(), less);
        });
        if (m_filter.Active()) {
            m_filter.Append(m_filter.Matching(items, static_cast<std::size_t>(first)));
            m_filter.Reorder(items.size(), m_order);
        }
    });
}

void UrlListProxy::SourceAboutToRemove(const QModelIndex& parent, int first, int last)
{
    m_pending = Pending::None;
    if (parent.isValid())
        return;
    if (!Sorted() && !m_filter.Active()) {
        beginRemoveRows({}, first, last);
        m_pending = Pending::Rows;
        return;
    }
    if (!Sorted()) {
        // Filtered in first-seen order: the rows of the items going are one run.
        const RowFilter::Rows& rows = m_filter.Items();
        // Rows ascend by item index here, so two searches find the run: with rows {0, 3, 5, 8} and
        // items 3 to 6 going, they stop at rows 1 and 3. The last row is given inclusively, hence
        // the -1: rows 1 to 2.
        const auto from = std::lower_bound(rows.begin(), rows.end(), first);
        const auto to = std::upper_bound(from, rows.end(), last);
        if (from == to) {
            // No item going is shown, so the views are told nothing, but SourceRemoved still has
            // to renumber the rest.
            m_pending = Pending::Kept;
            return;
        }
        beginRemoveRows({}, static_cast<int>(from - rows.begin()),
                        static_cast<int>(to - rows.begin()) - 1);
        m_pending = Pending::Rows;
        return;
    }
    if (first == last) {
        const int row = RowOf(first);
        if (row < 0) {
            m_pending = Pending::Kept;
            return;
        }
        beginRemoveRows({}, row, row);
        m_pending = Pending::Rows;
        return;
    }
    // Sorted, several items: their rows lie anywhere.
    beginResetModel();
    m_pending = Pending::Reset;
}

void UrlListProxy::SourceRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    const auto moved = [&](std::vector<int>& items) {
        std::size_t kept = 0;
        for (const int i : items) {
            // Indexes above the gap close up: with items 2 and 3 gone, {4, 1, 3, 0} becomes {2, 1,
            // 0}. `kept` cannot overtake the reading, so the list is rewritten in place.
            if (i < first)
                items[kept++] = i;
            else if (i > last)
                items[kept++] = i - count;
        }
        items.resize(kept);
    };
    if (Sorted()) {
        moved(m_order);
        m_positions.clear();
    }
    if (m_filter.Active())
        m_filter.Removed(first, last);
    // The order and the filter are brought up to date before this, since ending the change lets
    // the views ask for rows at once.
    const Pending pending = m_pending;
    m_pending = Pending::None;
    if (pending == Pending::Rows)
        endRemoveRows();
    else if (pending == Pending::Reset)
        endResetModel();
}

void UrlListProxy::SourceItemsRemoved(const std::vector<bool>& gone)
{
    // Told inside the model's reset: the order and the rows shown stay, less what went, and
    // the reset's end needs neither a sort nor a match.
    if (Sorted()) {
        // A table from old index to new, so one walk over the order is enough: with item 1 of
        // three gone it is {0, -1, 1}, and the order {2, 1, 0} becomes {1, 0}.
        std::vector<int> newIndex(gone.size());
        int next = 0;
        for (std::size_t i = 0; i < gone.size(); ++i)
            newIndex[i] = gone[i] ? -1 : next++;
        std::size_t kept = 0;
        for (const int i : m_order) {
            const int to = newIndex[static_cast<std::size_t>(i)];
            if (to >= 0)
                m_order[kept++] = to;
        }
        m_order.resize(kept);
        m_positions.clear();
    }
    if (m_filter.Active())
        m_filter.Removed(gone);
    m_rowsKept = true;
}

void UrlListProxy::SourceReset()
{
    // Taken and cleared at once, so that it speaks for this reset only and the next one sorts and
    // matches again.
    const bool kept = m_rowsKept;
    m_rowsKept = false;
    m_pending = Pending::None;
    if (m_source.Headers() != m_headers) {
        // Other columns: the sort goes with the old ones.
        m_headers = m_source.Headers();
        Dropped();
    }
    if (!kept) {
        if (Sorted())
            Sort();
        m_filter.Rebuild(m_source.Items(), m_order);
    }
    endResetModel();
}

void UrlListProxy::SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    const int lastColumn = columnCount() - 1;
    const bool orderChanges =
        m_sortColumn >= topLeft.column() && m_sortColumn <= bottomRight.column();
    if (orderChanges) {
        // The changed items move to their places in the order; a changed item stays shown.
        const int first = topLeft.row();
        const int last = bottomRight.row();
        ChangeLayout([&] {
            if (first == last) {
                // The other items are still in order among themselves, so moving this one is
                // enough. It has to come out before the search, which needs a sorted list and
                // would trip over its new key.
                const auto at = std::find(m_order.begin(), m_order.end(), first);
                if (at != m_order.end())
                    m_order.erase(at);
                // Equal keys in first-seen order: the place a full stable sort gives it.
                WithOrder(m_sortColumn, [&](auto less) {
                    const auto place =
                        std::lower_bound(m_order.begin(), m_order.end(), first, [&](int a, int b) {
                            // Key first, then index: with equal keys and an order {0, 2}, item 1
                            // goes between them, where the key alone would put it before item 0.
                            return less(a, b) || (!less(b, a) && a < b);
                        });
                    m_order.insert(place, first);
                });
            } else {
                Sort();
            }
            m_filter.Reorder(static_cast<std::size_t>(m_source.Count()), m_order);
        });
        // Looked up after the move, since the row it had may now show another item.
        const int row = first == last ? RowOf(first) : -1;
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, lastColumn));
        return;
    }
    if (rowCount() == 0)
        return;
    if (topLeft.row() == bottomRight.row()) {
        const int row = RowOf(topLeft.row());
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, lastColumn));
        return;
    }
    // Items side by side in the model may lie scattered or partly hidden here, so the range is
    // widened to all rows shown.
    emit dataChanged(index(0, 0), index(rowCount() - 1, lastColumn));
}

} // namespace harvix
