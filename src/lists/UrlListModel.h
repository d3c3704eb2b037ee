#pragma once

// The store behind each list view: items of a caption and at most one sub-item, kept as bytes
// exactly as found or typed. Texts are converted for display only, row by row as the view asks,
// so a million items cost their bytes and nothing per row in Qt.

#include <QAbstractTableModel>
#include <QStringList>
#include <string>
#include <vector>

namespace harvix {

struct ListItem
{
    std::string caption;
    std::string subItem; // the URL in the shortcut layout; unused in the text layout
};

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

    // Replaces columns and items in one reset: a layout change redraws once.
    void Reset(QStringList headers, std::vector<ListItem> items);
    void SetItems(std::vector<ListItem> items);
    void Append(std::vector<ListItem> items);
    void Append(ListItem item);
    void Remove(int row);
    void Clear();
    void SetItem(int row, ListItem item);

    int Count() const { return static_cast<int>(m_items.size()); }
    bool Empty() const { return m_items.empty(); }
    const ListItem& Item(int row) const { return m_items[static_cast<std::size_t>(row)]; }
    const std::vector<ListItem>& Items() const { return m_items; }
    const QStringList& Headers() const { return m_headers; }

    // The bytes shown in a cell: the caption for column 0, the sub-item for column 1.
    const std::string& CellText(int row, int column) const;

private:
    QStringList m_headers;
    std::vector<ListItem> m_items;
};

} // namespace harvix
