/*
 * Draws a table by rows instead of cells. Mouse events on the viewport set the hover row, which
 * the item delegate reads through a reference while it paints, so a change of it repaints the row
 * left and the row reached. The focus frame goes over the finished cells, and a move of the
 * current cell or of the focus repaints the rows concerned. Row height is measured from the font
 * and the style, and again when one of them changes.
 */
#include "ui/lists/RowListView.h"

#include <QHoverEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <algorithm>

namespace harvix {
namespace {

// Cells are drawn as parts of their row: the row under the pointer is hot as a whole, and the
// focus frame goes around the current row (paintEvent), not around one cell.
class RowDelegate : public QStyledItemDelegate
{
public:
    // Holds a reference, not a copy, so a new hover row is seen at the next paint without telling
    // the delegate; the int must live as long as the delegate paints.
    RowDelegate(const int& hoverRow, QObject* parent)
        : QStyledItemDelegate(parent), m_hoverRow(hoverRow)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base sets the state for this one cell first; the focus and hover bits are then
        // overruled by row.
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
        if (index.row() == m_hoverRow)
            option->state |= QStyle::State_MouseOver;
        else
            option->state &= ~QStyle::State_MouseOver;
    }

private:
    const int& m_hoverRow;
};

} // namespace

RowListView::RowListView(QWidget* parent) : QTableView(parent)
{
    // setItemDelegate takes no ownership, so the view is made the parent.
    setItemDelegate(new RowDelegate(m_hoverRow, this));
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A style's own minimum may be higher than one line of text; 1 leaves the height to
    // FitRowHeight.
    verticalHeader()->setMinimumSectionSize(1);
    header()->setHighlightSections(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    FitRowHeight();
}

void RowListView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FitRowHeight();
}

void RowListView::FitRowHeight()
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Without this flag the style would measure an item that has no text.
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    const int height =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    // The font sets the floor: a style that asks for 15 with a font 18 high gives rows of 18.
    verticalHeader()->setDefaultSectionSize(std::max(height, fontMetrics().height()));
}

void RowListView::SetHoverRow(int row)
{
    if (row == m_hoverRow)
        return;
    const int old = m_hoverRow;
    m_hoverRow = row;
    // update() only queues a paint, so m_hoverRow is already the new row when the old one is drawn
    // without its highlight.
    UpdateRow(old);
    UpdateRow(row);
}

void RowListView::UpdateRow(int row)
{
    // -1 stands for no row, and a remembered row may lie past the end once the model has shrunk;
    // both are passed over.
    if (row >= 0 && model() != nullptr && row < model()->rowCount())
        viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}

void RowListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (previous.isValid())
        UpdateRow(previous.row());
    if (current.isValid())
        UpdateRow(current.row());
}

void RowListView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // Without a current cell the row is -1, which UpdateRow ignores.
    UpdateRow(currentIndex().row());
}

void RowListView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    UpdateRow(currentIndex().row());
}

bool RowListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        // Only the height counts, so the space right of the last column lights the row too; below
        // the last row rowAt gives -1, which ends the hover.
        SetHoverRow(rowAt(static_cast<QHoverEvent*>(event)->position().toPoint().y()));
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        SetHoverRow(-1);
        break;
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

void RowListView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid())
        return;
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    // The frame scrolls with the columns: with an offset of 40, columns 900 wide and a viewport of
    // 600 it runs from -40 to 860, its right edge out of sight. Columns narrower than the viewport
    // get a frame as wide as the viewport.
    frame.rect = QRect(-horizontalOffset(), rowViewportPosition(current.row()),
                       std::max(viewport()->width(), header()->length()), rowHeight(current.row()));
    // Some styles draw no focus frame unless the focus is marked as reached by keyboard.
    frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
    const bool selected = selectionModel()->isRowSelected(current.row());
    frame.backgroundColor = palette().color(selected ? QPalette::Highlight : QPalette::Base);
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

QModelIndex RowListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const int rows = model() ? model()->rowCount() : 0;
    // The column is -1 when there is no current cell; Home and End then go to column 0.
    const int column = std::max(0, currentIndex().column());
    switch (action) {
    case MoveHome:
        return rows > 0 ? model()->index(0, column) : QModelIndex();
    case MoveEnd:
        return rows > 0 ? model()->index(rows - 1, column) : QModelIndex();
    case MoveLeft:
    case MoveRight: {
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() + (action == MoveLeft ? -1 : 1) * bar->singleStep());
        // Handing back the current cell makes the key scroll without moving to another cell.
        return currentIndex();
    }
    default:
        return QTableView::moveCursor(action, modifiers);
    }
}

} // namespace harvix
