#pragma once

// The rows a list view shows over a UrlListModel: its items sorted by a column and filtered,
// as a row permutation (one int per row, and nothing without a sort or a filter). The items
// stay in the model in first-seen order; a view row becomes an item through mapToSource and an
// item a view row through mapFromSource.

#include "ui/lists/RowFilter.h"

#include <QAbstractProxyModel>
#include <QStringList>
#include <vector>

namespace harvix {

class UrlListModel;

class UrlListProxy : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit UrlListProxy(UrlListModel& source, QObject* parent = nullptr);

    UrlListModel& Source() const { return m_source; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    // Without mapping the row: a selection of a whole column asks it of every row.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Dragged rows carry their addresses in the view's order, each row once.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // Rows sorted by a column (ascending by text, names that differ only in a number by that
    // number; counts most first, places by file and line; equal keys in first-seen order), or
    // in first-seen order again when sorted by that column already or for -1. The sort holds
    // while items come, go and change, until the columns change.
    void SortBy(int column);
    int SortColumn() const { return m_sortColumn; }

    // Shows only the items `match` accepts, in the same order; an empty `match` shows all
    // again. While a filter is in force, changed items stay shown and new items show when they
    // match.
    void SetFilter(ItemMatch match);
    // The same for a `match` that takes only items the filter in force takes too (a longer
    // text): only the rows shown are tested.
    void NarrowFilter(ItemMatch match);
    bool Filtered() const { return m_filter.Active(); }
    // The item of every row, in the view's order: what mapToSource gives row by row.
    std::vector<int> ShownItems() const;
    // The same for the rows from `first` to `last` (those that exist), appended to `items`: a
    // selection of a million rows in one call, not a million.
    void AppendItemsOf(int first, int last, std::vector<int>& items) const;

private:
    bool Sorted() const { return m_sortColumn >= 0; }
    int ItemAt(int row) const;
    // The view row of `item`, or -1 when it is not shown.
    int RowOf(int item) const;
    // Where `item` stands in the sorted order (all items).
    int PositionOf(int item) const;
    // Calls `use` with the order of `column` as a strict weak ordering of item indexes.
    template <typename Use> void WithOrder(int column, Use use) const;
    void Sort();
    // Runs `change` as one layout change: persistent indexes follow their items.
    template <typename Change> void ChangeLayout(Change change);
    void Dropped();

    void SourceAboutToInsert(const QModelIndex& parent, int first, int last);
    void SourceInserted(const QModelIndex& parent, int first, int last);
    void SourceAboutToRemove(const QModelIndex& parent, int first, int last);
    void SourceRemoved(const QModelIndex& parent, int first, int last);
    void SourceItemsRemoved(const std::vector<bool>& gone);
    void SourceReset();
    void SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    UrlListModel& m_source;
    QStringList m_headers;    // the source's, as of the last reset: a change of them ends the sort
    std::vector<int> m_order; // view row -> item while sorted
    int m_sortColumn = -1;
    mutable std::vector<int> m_positions; // item -> place in m_order, made when first asked
    RowFilter m_filter;                   // over m_order
    enum class Pending
    {
        None,
        Rows,  // rows inserted or removed as the source's are
        Reset, // the source's change is shown as a reset
        Kept   // nothing shown changes
    };
    Pending m_pending = Pending::None;
    bool m_rowsKept = false; // a reset of the source whose removal was already applied
};

} // namespace harvix
