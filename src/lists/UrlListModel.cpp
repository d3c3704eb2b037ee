/*
 * Holds a list's headers and rows and serves them to Qt as a flat table. The row changes here run
 * between Qt's begin and end calls so that attached views stay in step, while replacing a single
 * row signals dataChanged instead. Text stays as bytes in the items and becomes a QString when a
 * view asks for a cell. Operations that can alter or renumber existing rows also call Forget, so
 * m_memo starts afresh before the views are told.
 */
#include "lists/UrlListModel.h"

namespace harvix {

UrlListModel::UrlListModel(QObject* parent) : QAbstractTableModel(parent) {}

int UrlListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a row, and rows of a flat table have no children.
    return parent.isValid() ? 0 : Count();
}

int UrlListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

const std::string& UrlListModel::CellText(int row, int column) const
{
    const ListItem& item = Item(row);
    return column == 0 ? item.caption : item.subItem;
}

QVariant UrlListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count() || index.column() >= columnCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const std::string& text = CellText(index.row(), index.column());
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant UrlListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_headers.size())
        return {};
    return m_headers.at(section);
}

void UrlListModel::Reset(QStringList headers, std::vector<ListItem> items)
{
    beginResetModel();
    m_headers = std::move(headers);
    m_items = std::move(items);
    Forget();
    endResetModel();
}

void UrlListModel::SetItems(std::vector<ListItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    Forget();
    endResetModel();
}

void UrlListModel::Append(std::vector<ListItem> items)
{
    if (items.empty())
        return;
    const int first = Count();
    // Qt takes the last row inclusively: 2 items added to 3 occupy rows 3 to 4. An empty batch
    // would put the last row before the first, hence the return above.
    beginInsertRows({}, first, first + static_cast<int>(items.size()) - 1);
    if (m_items.empty()) {
        m_items = std::move(items);
    } else {
        m_items.insert(m_items.end(), std::make_move_iterator(items.begin()),
                       std::make_move_iterator(items.end()));
    }
    endInsertRows();
}

void UrlListModel::Append(ListItem item)
{
    const int row = Count();
    beginInsertRows({}, row, row);
    m_items.push_back(std::move(item));
    endInsertRows();
}

void UrlListModel::Remove(int row)
{
    if (row < 0 || row >= Count())
        return;
    beginRemoveRows({}, row, row);
    m_items.erase(m_items.begin() + row);
    Forget();
    endRemoveRows();
}

void UrlListModel::Clear()
{
    if (m_items.empty())
        return;
    beginResetModel();
    m_items.clear();
    // clear() keeps the capacity, so this asks for a long list's memory back.
    m_items.shrink_to_fit();
    Forget();
    endResetModel();
}

void UrlListModel::SetItem(int row, ListItem item)
{
    if (row < 0 || row >= Count())
        return;
    m_items[static_cast<std::size_t>(row)] = std::move(item);
    Forget();
    // Without headers columnCount() - 1 would be -1, so the last column is held at 0.
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

void UrlListModel::Forget()
{
    m_memo = {};
}

} // namespace harvix
