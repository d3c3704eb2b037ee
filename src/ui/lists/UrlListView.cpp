#include "ui/lists/UrlListView.h"

#include "ui/common/SpokenSummary.h"
#include "ui/lists/ColumnFit.h"
#include "ui/lists/UrlListModel.h"
#include "ui/lists/UrlListProxy.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

namespace harvix {
namespace {

int Digits(std::uint64_t n)
{
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

} // namespace

UrlListView::UrlListView(UrlListProxy& rows, QWidget* parent)
    : RowListView(parent), m_rows(rows), m_model(rows.Source())
{
    setModel(&rows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int column) { m_rows.SortBy(column); });
    // The widths are those of every item, shown or not: the model's changes refit them; the
    // rows' resets (a sort, a filter, and each reset of the model) show the sort arrow, which
    // widens its header, and refit.
    connect(&m_rows, &QAbstractItemModel::modelReset, this, &UrlListView::ModelReset);
    // Appended rows are measured alone (the widths already known are kept), so a stream of
    // additions costs what the new rows cost.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &UrlListView::FitColumns);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, &UrlListView::FitColumns);
    connect(&m_model, &QAbstractItemModel::dataChanged, this, &UrlListView::FitColumns);
    new SpokenSummary(this, tr("Addresses"), [this](const QModelIndex& row) {
        return m_rows.index(row.row(), m_model.UrlColumn()).data().toString();
    });
}

void UrlListView::ModelReset()
{
    // The arrow first: it widens every header.
    ShowSortIndicator();
    FitColumns();
}

void UrlListView::changeEvent(QEvent* event)
{
    RowListView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FitColumns();
}

void UrlListView::showEvent(QShowEvent* event)
{
    RowListView::showEvent(event);
    // Once the window is up and idle, the font's text widths are measured ahead of the first
    // read, which would otherwise wait for them.
    QTimer::singleShot(0, this, [this] { PrepareTextWidths(font()); });
}

int UrlListView::TooltipWidth() const
{
    const QScreen* shown = screen();
    const int screenWidth = shown ? shown->availableGeometry().width() : 1024;
    // The tooltip's frame and margins; generous, as styles differ.
    return std::max(100, screenWidth - 32);
}

bool UrlListView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return RowListView::viewportEvent(event);
    // A long address is cut with "…" where it would leave the screen, as its cell cuts it.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.isValid() ? index.data(Qt::ToolTipRole).toString() : QString();
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const QString shown =
        QFontMetrics(QToolTip::font()).elidedText(text, Qt::ElideRight, TooltipWidth());
    QToolTip::showText(help->globalPos(), shown, viewport(), visualRect(index));
    return true;
}

void UrlListView::SetSortable(bool sortable)
{
    header()->setSectionsClickable(sortable);
    if (!sortable && m_rows.SortColumn() >= 0)
        m_rows.SortBy(m_rows.SortColumn());
    ShowSortIndicator();
}

namespace {

// What each kind of column is called where the sort is kept.
constexpr std::string_view kNameColumn = "Name";
constexpr std::string_view kUrlColumn = "URL";
constexpr std::string_view kCountColumn = "Count";
constexpr std::string_view kFirstSeenColumn = "FirstSeen";

} // namespace

std::string UrlListView::SortName() const
{
    const int column = m_rows.SortColumn();
    if (column < 0)
        return {};
    if (m_model.IsCountColumn(column))
        return std::string(kCountColumn);
    if (m_model.IsFirstSeenColumn(column))
        return std::string(kFirstSeenColumn);
    return std::string(column == m_model.UrlColumn() ? kUrlColumn : kNameColumn);
}

void UrlListView::SortByName(std::string_view name)
{
    if (!header()->sectionsClickable())
        return;
    int column = -1;
    for (int c = 0; c < m_model.columnCount(); ++c) {
        const bool named = m_model.Named() && c == 0;
        if ((name == kNameColumn && named) || (name == kUrlColumn && c == m_model.UrlColumn()) ||
            (name == kCountColumn && m_model.IsCountColumn(c)) ||
            (name == kFirstSeenColumn && m_model.IsFirstSeenColumn(c)))
            column = c;
    }
    if (column >= 0 && column != m_rows.SortColumn())
        m_rows.SortBy(column);
}

void UrlListView::ShowSortIndicator()
{
    const int column = m_rows.SortColumn();
    header()->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header()->setSortIndicator(column, m_model.IsCountColumn(column) ? Qt::DescendingOrder
                                                                         : Qt::AscendingOrder);
}

int UrlListView::SelectedRow() const
{
    // The top one; by ranges, which a selection of a million rows keeps as one.
    int top = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (range.isValid() && (top < 0 || range.top() < top))
            top = range.top();
    }
    return top < 0 ? -1 : ItemOf(top);
}

int UrlListView::ItemOf(int row) const
{
    const QModelIndex item = m_rows.mapToSource(m_rows.index(row, 0));
    return item.isValid() ? item.row() : -1;
}

bool UrlListView::Shows(int item) const
{
    return m_rows.mapFromSource(m_model.index(item, 0)).isValid();
}

std::vector<int> UrlListView::SelectedItems() const
{
    // By ranges: Ctrl+A over a million rows is one range, not a million indexes.
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        ranges.emplace_back(range.top(), range.bottom());
    std::sort(ranges.begin(), ranges.end());
    std::vector<int> items;
    int next = 0; // rows before this are taken
    for (const auto& [top, bottom] : ranges) {
        m_rows.AppendItemsOf(std::max(top, next), bottom, items);
        next = std::max(next, bottom + 1);
    }
    return items;
}

int UrlListView::CurrentItem() const
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row()))
        return ItemOf(current.row());
    return SelectedRow();
}

void UrlListView::RemoveSelected(const std::function<void(const std::vector<int>&)>& remove)
{
    const std::vector<int> items = SelectedItems();
    if (items.empty())
        return;
    const int top = m_rows.mapFromSource(m_model.index(items.front(), 0)).row();
    const int column = std::max(0, currentIndex().column());
    remove(items);
    // One row going moves the current row itself (rowsAboutToBeRemoved); more go in one reset,
    // which leaves none.
    if (!currentIndex().isValid() && m_rows.rowCount() > 0)
        setCurrentIndex(m_rows.index(std::clamp(top, 0, m_rows.rowCount() - 1), column));
}

void UrlListView::SelectRow(int item)
{
    setCurrentIndex(m_rows.mapFromSource(m_model.index(item, 0)));
}

void UrlListView::FitColumns()
{
    // Widths that do not change draw nothing again, and those that do are drawn once in the
    // next paint: rows streaming in during a read are not each a repaint of the whole view.
    SetWidth(0, FitToHeaderWidth(*this, m_model, 0));
    const int url = m_model.UrlColumn();
    SetWidth(url, m_model.Empty() ? kDesignUrlWidth : FitToContentWidth(*this, m_model, url));
    FitTallyColumns();
}

// The count and place columns fit their header or their widest text, whichever is wider. Only
// the texts that can be widest are measured: per file, those with the most digits.
void UrlListView::FitTallyColumns()
{
    const int count = m_model.UrlColumn() + 1;
    if (count + 1 >= m_model.columnCount())
        return;
    std::uint64_t most = 0;
    std::vector<std::uint64_t> lastLine(m_model.Count() > 0 ? 1 : 0);
    std::vector<int> example; // per source: an item with the longest line number
    for (int i = 0; i < m_model.Count(); ++i) {
        const ListItem& item = m_model.Item(i);
        if (!item.HasTally())
            continue;
        most = std::max<std::uint64_t>(most, item.count);
        if (item.source >= example.size()) {
            example.resize(item.source + 1, -1);
            lastLine.resize(item.source + 1, 0);
        }
        if (example[item.source] < 0 || Digits(item.line) > Digits(lastLine[item.source])) {
            example[item.source] = i;
            lastLine[item.source] = item.line;
        }
    }
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    int countWidth = 0;
    if (most > 0) {
        // As many digits as the largest count; in a proportional font any digit may be widest.
        const QString shape = GroupedNumber(most);
        for (char digit = '0'; digit <= '9'; ++digit) {
            QString text = shape;
            for (QChar& c : text)
                c = c.isDigit() ? QLatin1Char(digit) : c;
            countWidth = std::max(countWidth, TextPixels(font(), text) + margin);
        }
    }
    int placeWidth = 0;
    for (const int i : example) {
        if (i >= 0)
            placeWidth = std::max(
                placeWidth, TextPixels(font(), m_model.FirstSeenText(m_model.Item(i))) + margin);
    }
    SetColumnWidth(*this, count, std::max(header()->sectionSizeHint(count), countWidth));
    SetColumnWidth(*this, count + 1, std::max(header()->sectionSizeHint(count + 1), placeWidth));
}

void UrlListView::FitUrlColumn()
{
    const int url = m_model.UrlColumn();
    SetWidth(url, FitToContentWidth(*this, m_model, url));
}

void UrlListView::SetWidth(int column, int width)
{
    SetColumnWidth(*this, column, std::max(width, header()->sectionSizeHint(column)));
}

void UrlListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    const QModelIndex current = currentIndex();
    if (!parent.isValid() && current.isValid() && current.row() >= start && current.row() <= end) {
        const int next = end + 1 < m_rows.rowCount() ? end + 1 : start - 1;
        if (next >= 0)
            setCurrentIndex(m_rows.index(next, current.column()));
    }
    RowListView::rowsAboutToBeRemoved(parent, start, end);
}

void UrlListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int left = horizontalScrollBar()->value();
    RowListView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(left);
}

} // namespace harvix
