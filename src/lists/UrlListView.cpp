/*
 * Sets up a tree view as a flat, read-only, single-selection list and fits its columns to the
 * model's content. The model is held by reference and must outlive the view.
 */
#include "lists/UrlListView.h"

#include "lists/ColumnFit.h"
#include "lists/UrlListModel.h"

#include <QHeaderView>

namespace harvix {

UrlListView::UrlListView(UrlListModel& model, QWidget* parent) : QTreeView(parent), m_model(model)
{
    setModel(&model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setMouseTracking(true); // hot tracking
    setAttribute(Qt::WA_Hover);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    // A stretched last section would fill the remaining width and override the fitted one.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
}

int UrlListView::SelectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void UrlListView::SelectRow(int row)
{
    // A row outside the model gives an invalid index, which leaves no current row.
    setCurrentIndex(m_model.index(row, 0));
}

void UrlListView::FitColumns()
{
    // Painting waits until both widths are set. Should the URL column be column 0, the second
    // width replaces the header fit.
    setUpdatesEnabled(false);
    SetFitToHeader(*this, m_model, 0);
    const int url = m_model.UrlColumn();
    if (m_model.Empty())
        SetColumnWidth(*this, url, kDesignUrlWidth);
    else
        SetFitToContent(*this, m_model, url);
    setUpdatesEnabled(true);
}

void UrlListView::FitUrlColumn()
{
    SetFitToContent(*this, m_model, m_model.UrlColumn());
}

} // namespace harvix
