#include "ui/lists/UrlListModel.h"

#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <numeric>

namespace harvix {

QString GroupedNumber(std::uint64_t n)
{
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

bool NaturalLess(std::string_view a, std::string_view b)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            // Leading zeros say nothing of the value; then more digits is more, and equally
            // many compare as text.
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && digit(a[endA]))
                ++endA;
            while (endB < b.size() && digit(b[endB]))
                ++endB;
            if (endA - i != endB - j)
                return endA - i < endB - j;
            const int order = a.substr(i, endA - i).compare(b.substr(j, endB - j));
            if (order != 0)
                return order < 0;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

UrlListModel::UrlListModel(QObject* parent) : QAbstractTableModel(parent) {}

int UrlListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_filter.Active() ? m_filter.Count() : Count();
}

int UrlListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

const SharedText& UrlListModel::CellText(int row, int column) const
{
    const ListItem& item = Item(row);
    return column == 0 ? item.caption : item.subItem;
}

QString UrlListModel::SourceName(const ListItem& item) const
{
    if (!item.HasTally() || m_sources == nullptr || item.source >= m_sources->size())
        return {};
    const std::string& path = (*m_sources)[item.source];
    return QFileInfo(QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())))
        .fileName();
}

QString UrlListModel::TallyText(const ListItem& item) const
{
    if (!item.HasTally())
        return {};
    QString text =
        item.count == 1 ? tr("Seen 1 time") : tr("Seen %1 times").arg(GroupedNumber(item.count));
    const QString source = SourceName(item);
    if (!source.isEmpty() && item.line > 0)
        text += tr("; first in %1, line %2").arg(source, GroupedNumber(item.line));
    return text;
}

QString UrlListModel::CountText(const ListItem& item) const
{
    return item.HasTally() ? GroupedNumber(item.count) : QString();
}

QString UrlListModel::FirstSeenText(const ListItem& item) const
{
    const QString source = SourceName(item);
    if (source.isEmpty() || item.line == 0)
        return {};
    return tr("%1, line %2").arg(source, GroupedNumber(item.line));
}

QVariant UrlListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (role == Qt::AccessibleDescriptionRole) {
        // A screen reader on the name, count or place of a row hears its address too.
        return index.column() == UrlColumn()
                   ? QVariant()
                   : QVariant(ShownText(ItemIndex(index.row()), UrlColumn()));
    }
    // Counts line up by their last digit, away from the address before them.
    if (role == Qt::TextAlignmentRole)
        return IsCountColumn(index.column())
                   ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const ListItem& item = Item(ItemIndex(index.row()));
    if (role == Qt::ToolTipRole && item.HasTally())
        return TallyText(item);
    if (IsCountColumn(index.column()))
        return CountText(item);
    if (IsFirstSeenColumn(index.column()))
        return FirstSeenText(item);
    return ShownText(ItemIndex(index.row()), index.column());
}

QString UrlListModel::ShownText(int row, int column) const
{
    return Shown(CellText(row, column));
}

QString UrlListModel::Shown(std::string_view text)
{
    if (text.size() <= kShownBytes)
        return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
    // Cut before a character, not inside one.
    std::size_t cut = kShownBytes;
    while (cut > 0 && (static_cast<unsigned char>(text.data()[cut]) & 0xC0) == 0x80)
        --cut;
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(cut)) + QChar(0x2026);
}

int UrlListModel::ItemIndex(int row) const
{
    if (m_filter.Active())
        return row < 0 || row >= m_filter.Count() ? -1 : m_filter.Item(row);
    return m_order.empty() || row < 0 || row >= Count() ? row
                                                        : m_order[static_cast<std::size_t>(row)];
}

int UrlListModel::ViewRow(int item) const
{
    if (m_filter.Active())
        return item < 0 ? -1 : m_filter.Row(item);
    if (m_order.empty() || item < 0)
        return item;
    const auto at = std::find(m_order.begin(), m_order.end(), item);
    return at == m_order.end() ? -1 : static_cast<int>(at - m_order.begin());
}

void UrlListModel::SortBy(int column)
{
    beginResetModel();
    if (column == m_sortColumn || column < 0 || column >= columnCount()) {
        m_order.clear();
        m_sortColumn = -1;
        m_filter.Reorder(m_items.size(), m_order);
        endResetModel();
        return;
    }
    Sort(column);
    endResetModel();
}

void UrlListModel::Sort(int column)
{
    std::vector<int> order(m_items.size());
    std::iota(order.begin(), order.end(), 0);
    const auto item = [this](int i) -> const ListItem& {
        return m_items[static_cast<std::size_t>(i)];
    };
    // Stable, so that equal keys stay in first-seen order.
    if (IsCountColumn(column)) {
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return item(a).count > item(b).count; });
    } else if (IsFirstSeenColumn(column)) {
        // Items without a place go last; the others by file in the order read, then by line.
        const auto key = [&](int i) {
            const ListItem& it = item(i);
            return std::pair(it.HasTally() && it.line > 0 ? it.source : UINT32_MAX, it.line);
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    } else if (m_named && column == 0) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return NaturalLess(CellText(a, column).View(), CellText(b, column).View());
        });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return CellText(a, column).View() < CellText(b, column).View();
        });
    }
    m_order = std::move(order);
    m_sortColumn = column;
    m_filter.Reorder(m_items.size(), m_order);
}

void UrlListModel::Unsort()
{
    if (m_order.empty())
        return;
    beginResetModel();
    m_order.clear();
    m_sortColumn = -1;
    m_filter.Reorder(m_items.size(), m_order);
    endResetModel();
}

QVariant UrlListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_headers.size())
        return {};
    return m_headers.at(section);
}

void UrlListModel::Reset(QStringList headers, bool named, ListItems items)
{
    Unsort();
    beginResetModel();
    m_headers = std::move(headers);
    m_named = named;
    m_items = std::move(items);
    m_filter.Rebuild(m_items, m_order);
    Forget();
    endResetModel();
}

void UrlListModel::SetItems(ListItems items)
{
    Unsort();
    beginResetModel();
    m_items = std::move(items);
    m_filter.Rebuild(m_items, m_order);
    Forget();
    endResetModel();
}

template <typename Fill> void UrlListModel::Appended(std::size_t count, Fill fill)
{
    Unsort();
    if (count == 0)
        return;
    const std::size_t first = m_items.size();
    if (m_filter.Active()) {
        fill();
        ShowNew(first);
        return;
    }
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + count) - 1);
    fill();
    endInsertRows();
}

void UrlListModel::Append(ListItems items)
{
    Appended(items.size(), [&] {
        // Taking the vector whole would give up room reserved for a read.
        if (m_items.empty() && m_items.capacity() < items.size())
            m_items = std::move(items);
        else
            m_items.insert(m_items.end(), std::make_move_iterator(items.begin()),
                           std::make_move_iterator(items.end()));
    });
}

void UrlListModel::NoteAppendedWidth(int column, const QFont& font, int count, int width)
{
    WidthMemo& memo = Memo(column);
    if (memo.valid && memo.font == font && memo.rows == Count()) {
        memo.rows += count;
        memo.width = std::max(memo.width, width);
    } else if (Empty()) {
        memo = {true, font, count, width};
    }
}

void UrlListModel::Reserve(std::size_t count) noexcept
{
    try {
        m_items.reserve(count);
    } catch (const std::exception&) {
        // Only a head start: without it the list grows by doubling.
    }
}

void UrlListModel::AppendCopies(const ListItems& from, const std::vector<int>& indexes)
{
    const auto valid = [&](int i) { return i >= 0 && static_cast<std::size_t>(i) < from.size(); };
    const auto count =
        static_cast<std::size_t>(std::count_if(indexes.begin(), indexes.end(), valid));
    Appended(count, [&] {
        // Room at once for many rows, but at least doubled: reserving the exact size would move
        // the whole list for every single row added.
        if (m_items.capacity() < m_items.size() + count)
            m_items.reserve(std::max(m_items.size() + count, 2 * m_items.capacity()));
        for (const int i : indexes) {
            if (valid(i))
                m_items.push_back(from[static_cast<std::size_t>(i)]);
        }
    });
}

void UrlListModel::AppendCopies(const ListItems& from)
{
    Appended(from.size(), [&] { m_items.insert(m_items.end(), from.begin(), from.end()); });
}

void UrlListModel::ShowNew(std::size_t first)
{
    const std::vector<int> matching = m_filter.Matching(m_items, first);
    if (matching.empty())
        return;
    const int row = m_filter.Count();
    beginInsertRows({}, row, row + static_cast<int>(matching.size()) - 1);
    m_filter.Append(matching);
    endInsertRows();
}

void UrlListModel::Append(ListItem item)
{
    Appended(1, [&] { m_items.push_back(std::move(item)); });
}

void UrlListModel::Remove(int row)
{
    Unsort();
    if (row < 0 || row >= Count())
        return;
    const int shown = ViewRow(row);
    if (shown < 0) {
        // Not in the view: no row goes, only the items behind the rows move up.
        m_items.erase(m_items.begin() + row);
        m_filter.Removed(row);
        Forget();
        return;
    }
    beginRemoveRows({}, shown, shown);
    m_items.erase(m_items.begin() + row);
    m_filter.Removed(row);
    Forget();
    endRemoveRows();
}

void UrlListModel::Remove(const std::vector<int>& items)
{
    std::vector<bool> gone(m_items.size());
    bool any = false;
    for (const int i : items) {
        if (i >= 0 && i < Count()) {
            gone[static_cast<std::size_t>(i)] = true;
            any = true;
        }
    }
    if (!any)
        return;
    if (items.size() == 1 || (items.size() == 2 && items[0] == items[1])) {
        Remove(items.front());
        return;
    }
    Unsort();
    beginResetModel();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (!gone[i])
            m_items[kept++] = std::move(m_items[i]);
    }
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(kept), m_items.end());
    if (m_filter.Active())
        m_filter.Removed(gone);
    Forget();
    endResetModel();
}

void UrlListModel::Clear()
{
    Unsort();
    if (m_items.empty())
        return;
    beginResetModel();
    m_items.clear();
    m_items.shrink_to_fit();
    m_filter.Clear();
    Forget();
    endResetModel();
}

void UrlListModel::SetItem(int row, ListItem item)
{
    if (row < 0 || row >= Count())
        return;
    // An edited item keeps the list's order: it moves to its place in it.
    if (m_sortColumn >= 0) {
        beginResetModel();
        m_items[static_cast<std::size_t>(row)] = std::move(item);
        Forget();
        Sort(m_sortColumn);
        endResetModel();
        return;
    }
    m_items[static_cast<std::size_t>(row)] = std::move(item);
    Forget();
    // An item changed under a filter stays shown: the user is looking at it.
    const int shown = ViewRow(row);
    if (shown >= 0)
        emit dataChanged(index(shown, 0), index(shown, std::max(0, columnCount() - 1)));
}

void UrlListModel::SetFilter(ItemMatch match)
{
    if (!match && !m_filter.Active())
        return;
    beginResetModel();
    m_filter.SetMatch(std::move(match));
    m_filter.Rebuild(m_items, m_order);
    endResetModel();
}

void UrlListModel::NarrowFilter(ItemMatch match)
{
    if (!m_filter.Active() || !match) {
        SetFilter(std::move(match));
        return;
    }
    beginResetModel();
    m_filter.Narrow(m_items, std::move(match));
    endResetModel();
}

std::vector<int> UrlListModel::ShownItems() const
{
    if (m_filter.Active())
        return {m_filter.Items().begin(), m_filter.Items().end()};
    if (!m_order.empty())
        return m_order;
    std::vector<int> all(m_items.size());
    std::iota(all.begin(), all.end(), 0);
    return all;
}

Qt::ItemFlags UrlListModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

QStringList UrlListModel::mimeTypes() const
{
    return {QStringLiteral("text/plain"), QStringLiteral("text/uri-list")};
}

QMimeData* UrlListModel::mimeData(const QModelIndexList& indexes) const
{
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(indexes.size()));
    for (const QModelIndex& index : indexes)
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<int> items;
    items.reserve(rows.size());
    for (const int row : rows) {
        const int item = ItemIndex(row);
        if (item >= 0 && item < Count())
            items.push_back(item);
    }
    return items.empty() ? nullptr : AddressData(items);
}

QMimeData* UrlListModel::AddressData(const std::vector<int>& items) const
{
    QByteArray plain;
    QByteArray uris;
    for (const int i : items) {
        if (i < 0 || i >= Count())
            continue;
        // Items without names keep the URL as their caption and nothing beside it.
        const ListItem& item = Item(i);
        const std::string_view address =
            (Named() && !item.subItem.empty() ? item.subItem : item.caption).View();
        if (!plain.isEmpty())
            plain += '\n';
        plain.append(address.data(), static_cast<qsizetype>(address.size()));
        // A URI list takes only ASCII without controls or blanks; other bytes are escaped as
        // a browser would send them, the rest goes as found.
        for (const char c : address) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte <= 0x20 || byte >= 0x7F) {
                static constexpr char kHex[] = "0123456789ABCDEF";
                uris += '%';
                uris += kHex[byte >> 4];
                uris += kHex[byte & 0xF];
            } else {
                uris += c;
            }
        }
        uris += "\r\n";
    }
    auto* data = new QMimeData;
    data->setText(QString::fromLocal8Bit(plain));
    data->setData(QStringLiteral("text/uri-list"), uris);
    return data;
}

void UrlListModel::RemoveFrom(int first)
{
    if (first < 0 || first >= Count())
        return;
    if (m_filter.Active()) {
        // Rows and items differ: the general removal keeps the filter's rows right.
        std::vector<int> items(static_cast<std::size_t>(Count() - first));
        std::iota(items.begin(), items.end(), first);
        Remove(items);
        return;
    }
    Unsort();
    beginRemoveRows({}, first, Count() - 1);
    m_items.erase(m_items.begin() + first, m_items.end());
    Forget();
    endRemoveRows();
}

void UrlListModel::Forget()
{
    m_memo = {};
}

} // namespace harvix
