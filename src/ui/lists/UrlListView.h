#pragma once

// A list view in report mode over the rows a UrlListProxy shows of a UrlListModel: one row per
// item shown, whole-row selection (a click
// selects one row; Ctrl, Shift and Ctrl+A select more), hover highlight, header clicks off.
// Selected rows can be dragged out as their addresses. It owns the widths of its columns by the
// two rules (fit to content, fit to header), applied again after every change of the items, the
// columns, the font, the style or the sort arrow, and knows its selected rows.

#include "ui/lists/RowListView.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace harvix {

class UrlListModel;
class UrlListProxy;

class UrlListView : public RowListView
{
    Q_OBJECT

public:
    UrlListView(UrlListProxy& rows, QWidget* parent = nullptr);

    // The items, in first-seen order.
    UrlListModel& Model() const { return m_model; }
    // What the view shows of them.
    UrlListProxy& Rows() const { return m_rows; }
    // Whether `item` has a row in the view (a filter may hide it).
    bool Shows(int item) const;

    // The item of the selected row, or -1 (items keep their first-seen order however the
    // view is sorted).
    int SelectedRow() const;
    void SelectRow(int item);
    // The items of every selected row, in the view's order.
    std::vector<int> SelectedItems() const;
    // The item of the current row when it is selected, else SelectedRow().
    int CurrentItem() const;
    // Runs `remove` on the selected items; then the row after them is current and selected.
    void RemoveSelected(const std::function<void(const std::vector<int>&)>& remove);

    // Header clicks sort the view by a column and a second click restores first-seen order.
    void SetSortable(bool sortable);
    // The column the view is sorted by, named for what it shows ("Name", "URL", "Count",
    // "FirstSeen"), or "" in first-seen order; and a sort by such a name, where the view can
    // sort and has that column (else nothing changes).
    std::string SortName() const;
    void SortByName(std::string_view name);

    // The widths for the layout in force: the first column fits its header; the URL column fits
    // its content, or takes the design width when the list is empty; the count and place
    // columns fit their header or their widest text. No column is narrower than its header.
    void FitColumns();
    // The URL column alone fits its content.
    void FitUrlColumn();

    static constexpr int kDesignUrlWidth = 200;

    // Selecting a row scrolls it into view vertically only: the columns stay where the user
    // left them, so a click on a long URL does not push the names out of sight.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // The widest a cell's tooltip may be: the screen's width, less the tooltip's own frame.
    int TooltipWidth() const;

protected:
    // When the current row goes, the next one (or else the one before) becomes current and
    // selected, as with one row at a time.
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void FitTallyColumns();
    void ModelReset();
    void ShowSortIndicator();
    // Sets a column's width, never narrower than its header.
    void SetWidth(int column, int width);

    // The item a view row shows, or -1.
    int ItemOf(int row) const;

    UrlListProxy& m_rows;
    UrlListModel& m_model;
};

} // namespace harvix
