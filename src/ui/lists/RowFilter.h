#pragma once

// The rows a filtered list shows: the indexes of the items that match, in the view's order.
// The items are never copied; a filter costs one int per item at most, and nothing without one.

#include "core/platform/LargeVector.h"

#include <functional>
#include <vector>

namespace harvix {

struct ListItem;
// The items of a list (see UrlListModel.h): a million of them are 48 MB.
using ListItems = LargeVector<ListItem>;

// Whether an item is shown. Must not throw, and may be called from two threads at once.
using ItemMatch = std::function<bool(const ListItem&)>;

class RowFilter
{
public:
    bool Active() const { return static_cast<bool>(m_match); }
    const ItemMatch& Match() const { return m_match; }
    void SetMatch(ItemMatch match);

    int Count() const { return static_cast<int>(m_rows.size()); }
    // The item shown as row `row`.
    int Item(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    // The row that shows `item`, or -1.
    int Row(int item) const;
    using Rows = std::vector<int>;
    const Rows& Items() const { return m_rows; }

    // The matching items in the view's order: `order` lists the items by view row, or is
    // empty for first-seen order.
    void Rebuild(const ListItems& items, const std::vector<int>& order);
    // Of the rows shown, those that `match` takes as well, in the same order; `match` becomes
    // the filter. For a filter that can only take fewer items than the one in force.
    void Narrow(const ListItems& items, ItemMatch match);
    // The same rows in a new order of the items, without matching again.
    void Reorder(std::size_t itemCount, const std::vector<int>& order);
    // Of the items from `first` on (appended after the others), those that match.
    std::vector<int> Matching(const ListItems& items, std::size_t first) const;
    void Append(const std::vector<int>& items);
    // The items from `first` to `last` are gone and the items after them moved up.
    void Removed(int first, int last);
    // The items `gone[i]` marks are gone and the others closed up.
    void Removed(const std::vector<bool>& gone);
    void Clear();

private:
    // Keeps in m_rows, in order, the items `itemOf(k)` for k below `count` that the filter
    // takes: written over m_rows itself (`inPlace`: itemOf reads m_rows) or appended to it. A
    // long list is tested on the global thread pool as well, which takes its pieces in turn, so
    // a keystroke takes about half the time on two processors.
    template <typename ItemOf>
    void Keep(const ListItems& items, std::size_t count, ItemOf itemOf, bool inPlace);

    ItemMatch m_match;
    Rows m_rows;
    bool m_ascending = true; // m_rows in first-seen order, so a search can halve
};

} // namespace harvix
