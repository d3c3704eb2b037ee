#pragma once

// A QTableView that looks and answers like a list view in report mode: no grid, no row
// numbers, rows of one line and one fixed height (so the view keeps no measure per row, and a
// million rows cost it nothing but the model's), whole-row hover and focus frame, Home and End
// to the first and last row, Left and Right scrolling sideways, Tab leaving the list.

#include <QHeaderView>
#include <QTableView>

namespace harvix {

class RowListView : public QTableView
{
    Q_OBJECT

public:
    explicit RowListView(QWidget* parent = nullptr);

    // The column header (the rows have none).
    QHeaderView* header() const { return horizontalHeader(); }

protected:
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // The focus frame spans the row: the rows it leaves and reaches are drawn again whole.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Rows are as high as one line of the font with the style's margins.
    void FitRowHeight();
    void SetHoverRow(int row);
    void UpdateRow(int row);

    int m_hoverRow = -1;
};

} // namespace harvix
