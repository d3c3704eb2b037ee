#pragma once

// The store behind each list: items of a caption and at most one sub-item, kept as bytes
// exactly as found or typed, in first-seen order (a row is an item). Texts are converted for
// display only, row by row as the view asks, so a million items cost their bytes and nothing per
// row in Qt. What a view shows of them, sorted and filtered, is a UrlListProxy over it.

#include "core/lists/SharedText.h"
#include "ui/lists/RowFilter.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QMimeData>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace harvix {

// An item of either list. With names (two columns) the caption is the item's name and the
// sub-item its URL; without (one column) the caption is the URL and the sub-item is empty.
// Further facts about an address can join as members without changing these two: an item an
// extraction found knows how often its address was seen and where first (a source, which names
// a file in the lists' table, and a line from 1); count 0 means it knows none of that.
struct ListItem
{
    SharedText caption;
    SharedText subItem;
    // Packed: a million items in two lists are what the window's memory goes to.
    std::uint64_t line : 40 = 0;
    std::uint64_t source : 24 = 0;
    std::uint32_t count = 0; // stops at its largest value

    const SharedText& Url(bool named) const { return named ? subItem : caption; }
    bool HasTally() const { return count > 0; }
};

static_assert(sizeof(ListItem) == 48);

// "1,204": numbers as the window shows them.
QString GroupedNumber(std::uint64_t n);

// Whether `a` sorts before `b`: byte by byte, except that runs of digits compare by their
// value, so "URL 9" comes before "URL 10".
bool NaturalLess(std::string_view a, std::string_view b);

class UrlListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit UrlListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // What flags() gives for every item: the same for all.
    static Qt::ItemFlags ItemFlags()
    {
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren |
               Qt::ItemIsDragEnabled;
    }
    // Rows dragged out of the window carry their addresses (see AddressData).
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // Replaces columns and items in one reset: a layout change redraws once. `named`: the items
    // carry names, shown in column 0 before the URL.
    void Reset(QStringList headers, bool named, ListItems items);
    // Changes the columns and every item in place, in one reset: a layout change of a long
    // list costs no copy of it. `convert(item, row)` must not throw. `textsFrom[c]` names the
    // old column whose texts new column c shows unchanged (-1: new texts), so that what is
    // known about their widths carries over.
    template <typename Convert>
    void Relayout(QStringList headers, bool named, std::array<int, 2> textsFrom, Convert convert);
    void SetItems(ListItems items);
    void Append(ListItems items);
    void Append(ListItem item);
    // Appends the batches in order, as one insertion of rows.
    void Append(std::vector<ListItems> batches);
    // Appends copies of the items of `from` at `indexes` (invalid ones skipped), in one change
    // and without a list in between: Add on a million selected rows.
    void AppendCopies(const ListItems& from, const std::vector<int>& indexes);
    // Appends copies of all of `from` (Add All), without a list in between.
    void AppendCopies(const ListItems& from);
    void Remove(int row);
    // Removes the items listed (in any order, repeats allowed) in one change: a reset, inside
    // which ItemsRemoved says which went.
    void Remove(const std::vector<int>& items);
    // Removes the items from `first` on.
    void RemoveFrom(int first);
    // Changes every item in place; `change(item, row)` must not throw. With `textsChanged` false
    // it must leave the texts of columns 0 and 1 as they were (what is known of their widths
    // stays).
    template <typename Change> void ChangeAll(Change change, bool textsChanged);
    // Changes the items listed (item indexes) in place; `change(item, index)` must not throw
    // and may change only the text of `column`.
    template <typename Change>
    void ChangeSome(const std::vector<int>& items, int column, Change change);
    void Clear();
    // Empties the list and hands over its items, storage and all: nothing is copied.
    ListItems TakeItems();
    // Puts `items` back among the items, in one reset: each at the place `places` gives it
    // (ascending, as they stood before they went; past the end: at the end), the items now
    // listed closing up around them in their order. Empty `places`: 0, 1, 2 and on.
    void PutBack(ListItems items, const std::vector<int>& places);
    // Room for `count` items, if there is memory for it: the items grow as they come anyway.
    void Reserve(std::size_t count) noexcept;
    void SetItem(int row, ListItem item);

    int Count() const { return static_cast<int>(m_items.size()); }
    bool Empty() const { return m_items.empty(); }
    const ListItem& Item(int row) const { return m_items[static_cast<std::size_t>(row)]; }
    const ListItems& Items() const { return m_items; }
    const QStringList& Headers() const { return m_headers; }
    // Whether the items carry names: the name column before the URL column. Said by the owner,
    // not taken from the number of headers, which further columns change.
    bool Named() const { return m_named; }
    // The column that shows the URLs.
    int UrlColumn() const { return Named() ? 1 : 0; }

    // The bytes shown in a cell of item `row`: the caption for column 0, the sub-item for
    // column 1.
    const SharedText& CellText(int row, int column) const;
    // What a cell of item `row` shows: its text, or for a text longer than kShownBytes its
    // beginning and
    // "…" (a list that lays out megabytes per row stops answering). Saving and the property
    // box take the whole bytes.
    QString ShownText(int row, int column) const;
    // The same for any text.
    static QString Shown(std::string_view text);
    static constexpr std::size_t kShownBytes = 2048;

    // The names of the files that tallied items come from, by source; set by the owner of the
    // lists, shared by both.
    void SetSources(const std::vector<std::string>* sources) { m_sources = sources; }
    // The file an item was first seen in (its name without the folder), "" when unknown.
    QString SourceName(const ListItem& item) const;
    // "Seen 37 times; first in access.log, line 1,204", or "" for an item without a tally.
    QString TallyText(const ListItem& item) const;
    // The columns after the URL, when the headers have them: "Count" and "First Seen".
    bool IsCountColumn(int column) const
    {
        return column == UrlColumn() + 1 && column < columnCount();
    }
    bool IsFirstSeenColumn(int column) const
    {
        return column == UrlColumn() + 2 && column < columnCount();
    }
    QString CountText(const ListItem& item) const;
    QString FirstSeenText(const ListItem& item) const;

    // The addresses of `items`, one a line, as text/plain and text/uri-list: for the
    // clipboard and for dragging rows out.
    QMimeData* AddressData(const std::vector<int>& items) const;

    // The widest cell of a column as last measured in `font` over the first `rows` items
    // (lists/ColumnFit.h keeps it). Appending items keeps it, so only the new rows need
    // measuring; any other change of the items forgets it.
    struct WidthMemo
    {
        bool valid = false;
        QFont font;
        int rows = 0;
        int width = 0;
    };
    WidthMemo& Memo(int column) const { return m_memo[column == 0 ? 0 : 1]; }
    // Says that the next `count` rows appended to a column are at most `width` pixels wide in
    // `font` (measured before they came), so that they need no measuring once they are here.
    void NoteAppendedWidth(int column, const QFont& font, int count, int width);

signals:
    // Between the begin and end of the reset of Remove(items): the items `gone[i]` marks went,
    // the others closed up in their order.
    void ItemsRemoved(const std::vector<bool>& gone);

private:
    void Forget();
    // Appends `count` items by `fill` as one insertion of rows.
    template <typename Fill> void Appended(std::size_t count, Fill fill);

    QStringList m_headers;
    bool m_named = false;
    ListItems m_items;
    mutable std::array<WidthMemo, 2> m_memo;
    const std::vector<std::string>* m_sources = nullptr;
};

template <typename Convert>
void UrlListModel::Relayout(QStringList headers, bool named, std::array<int, 2> textsFrom,
                            Convert convert)
{
    beginResetModel();
    m_headers = std::move(headers);
    m_named = named;
    for (std::size_t row = 0; row < m_items.size(); ++row)
        convert(m_items[row], row);
    const std::array<WidthMemo, 2> old = m_memo;
    for (std::size_t c = 0; c < m_memo.size(); ++c)
        m_memo[c] = textsFrom[c] >= 0 ? old[static_cast<std::size_t>(textsFrom[c])] : WidthMemo();
    endResetModel();
}

template <typename Change> void UrlListModel::ChangeAll(Change change, bool textsChanged)
{
    for (std::size_t row = 0; row < m_items.size(); ++row)
        change(m_items[row], row);
    if (textsChanged)
        Forget();
    if (m_items.empty())
        return;
    // With the texts as they were, only the columns after the URL can show a change: a list
    // sorted by a text need not be sorted again.
    const int first = !textsChanged && UrlColumn() + 1 < columnCount() ? UrlColumn() + 1 : 0;
    emit dataChanged(index(0, first), index(rowCount() - 1, columnCount() - 1));
}

template <typename Change>
void UrlListModel::ChangeSome(const std::vector<int>& items, int column, Change change)
{
    if (items.empty())
        return;
    for (const int i : items)
        change(m_items[static_cast<std::size_t>(i)], i);
    Memo(column) = {};
    // One signal for the column: the views repaint what they show of it.
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

} // namespace harvix
