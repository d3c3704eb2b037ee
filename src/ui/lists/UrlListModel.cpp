/*
 * Keeps a table of URL items for Qt views, turns them into cell text, tooltips and drag data, and
 * announces its changes through Qt's begin and end calls. Additions at the end go through
 * Appended, which leaves the remembered column widths alone so that NoteAppendedWidth can carry
 * them forward. Removals, replacements and edits call Forget instead, since the widest text may
 * have gone. TakeItems hands the storage out whole, and PutBack merges items in again at their old
 * places. Cell text is made from the stored bytes on request, not kept.
 */
#include "ui/lists/UrlListModel.h"

#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <numeric>

namespace harvix {

// Walks left from three digits before the end. For 1234567 the commas go in at 4 and then at 1,
// giving 1,234,567; for 123 the walk starts at 0, so nothing is inserted.
QString GroupedNumber(std::uint64_t n)
{
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

// Compares runs of digits by value and everything else by byte, so "item2" comes before "item10":
// the runs have one digit against two. "a07" and "a7" count as equal, neither being less, so their
// order after a sort depends on the sort.
bool NaturalLess(std::string_view a, std::string_view b)
{
    // Tests the range directly because the C library's isdigit is undefined for a negative char,
    // which a non-ASCII byte can be.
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
            // With the zeros skipped, a run of only zeros is empty here, so it sorts before any
            // other number without a case of its own.
            if (endA - i != endB - j)
                return endA - i < endB - j;
            const int order = a.substr(i, endA - i).compare(b.substr(j, endB - j));
            if (order != 0)
                return order < 0;
            i = endA;
            j = endB;
            continue;
        }
        // Compared unsigned, so that bytes from 0x80 up sort after ASCII whether or not char is
        // signed.
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    // One text has run out with no difference found: the one with less left over comes first.
    return a.size() - i < b.size() - j;
}

UrlListModel::UrlListModel(QObject* parent) : QAbstractTableModel(parent) {}

int UrlListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a table have no children; Qt's contract for table
    // models asks for 0 here.
    return parent.isValid() ? 0 : Count();
}

int UrlListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

// Any column but the first yields the sub-item, so the count and first-seen columns have to be
// dealt with before calling this, as data() does.
const SharedText& UrlListModel::CellText(int row, int column) const
{
    const ListItem& item = Item(row);
    return column == 0 ? item.caption : item.subItem;
}

QString UrlListModel::SourceName(const ListItem& item) const
{
    // Empty without a tally, without a table of sources, or when the item's index lies beyond that
    // table; TallyText and FirstSeenText then leave the place out.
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
        return index.column() == UrlColumn() ? QVariant()
                                             : QVariant(ShownText(index.row(), UrlColumn()));
    }
    // Counts line up by their last digit, away from the address before them.
    if (role == Qt::TextAlignmentRole)
        return IsCountColumn(index.column())
                   ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const ListItem& item = Item(index.row());
    // An item with a tally shows it as the tooltip in every column; one without falls through and
    // gets its cell's text.
    if (role == Qt::ToolTipRole && item.HasTally())
        return TallyText(item);
    if (IsCountColumn(index.column()))
        return CountText(item);
    if (IsFirstSeenColumn(index.column()))
        return FirstSeenText(item);
    return ShownText(index.row(), index.column());
}

QString UrlListModel::ShownText(int row, int column) const
{
    return Shown(CellText(row, column));
}

// Limits what is converted and laid out for a very long text; the stored text stays whole.
QString UrlListModel::Shown(std::string_view text)
{
    if (text.size() <= kShownBytes)
        return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
    // Cut before a character, not inside one.
    std::size_t cut = kShownBytes;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. If the cut falls on the A9 of C3 A9,
    // it steps back to the C3, and the whole character is left out. Reading at the cut is within
    // bounds, as the text is longer than the limit here.
    while (cut > 0 && (static_cast<unsigned char>(text.data()[cut]) & 0xC0) == 0x80)
        --cut;
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(cut)) + QChar(0x2026);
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
    beginResetModel();
    m_headers = std::move(headers);
    m_named = named;
    m_items = std::move(items);
    // Forgotten before the reset ends, so that a view measuring its columns in answer to it finds
    // no width of the old items.
    Forget();
    endResetModel();
}

void UrlListModel::SetItems(ListItems items)
{
    beginResetModel();
    m_items = std::move(items);
    Forget();
    endResetModel();
}

// The one way rows are added at the end. `fill` must add exactly `count` items, since the views
// are told the range before it runs.
template <typename Fill> void UrlListModel::Appended(std::size_t count, Fill fill)
{
    // Nothing to add would announce a range whose last row lies before its first, which Qt does
    // not accept.
    if (count == 0)
        return;
    const std::size_t first = m_items.size();
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + count) - 1);
    fill();
    endInsertRows();
}

void UrlListModel::Append(ListItems items)
{
    // The size is read before the fill runs, as the fill may move the vector away.
    Appended(items.size(), [&] {
        // Taking the vector whole would give up room reserved for a read.
        if (m_items.empty() && m_items.capacity() < items.size())
            m_items = std::move(items);
        else
            m_items.insert(m_items.end(), std::make_move_iterator(items.begin()),
                           std::make_move_iterator(items.end()));
    });
}

// All batches are announced as one insertion, so views update once instead of once a batch.
void UrlListModel::Append(std::vector<ListItems> batches)
{
    std::size_t count = 0;
    for (const ListItems& items : batches)
        count += items.size();
    Appended(count, [&] {
        for (ListItems& items : batches)
            m_items.insert(m_items.end(), std::make_move_iterator(items.begin()),
                           std::make_move_iterator(items.end()));
    });
}

// To be called before the rows are appended: the memo is extended only while its row count equals
// the current one. With 100 rows measured at 80 and 20 more at 95, it then stands for 120 rows at
// 95. An empty list starts a fresh memo; otherwise a memo that doesn't fit is left as it is.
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
    // Used for the count and again for the copying, so the two agree; an index listed twice is
    // copied twice.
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

void UrlListModel::Append(ListItem item)
{
    Appended(1, [&] { m_items.push_back(std::move(item)); });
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

void UrlListModel::Remove(const std::vector<int>& items)
{
    // Marks by item index, so the order of `items` and duplicates in it don't matter, and indexes
    // out of range are ignored.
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
    // One row goes as a plain row removal, which lets views keep their selection and scroll
    // position. Several go as one reset, since scattered rows would need an announcement for each
    // run.
    if (items.size() == 1 || (items.size() == 2 && items[0] == items[1])) {
        Remove(items.front());
        return;
    }
    beginResetModel();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (!gone[i])
            m_items[kept++] = std::move(m_items[i]);
    }
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(kept), m_items.end());
    // Sent with the items already closed up but the reset still open. `gone` is indexed by the old
    // positions, so a listener can work out where each remaining item went before views read the
    // model again.
    emit ItemsRemoved(gone);
    Forget();
    endResetModel();
}

void UrlListModel::Clear()
{
    if (m_items.empty())
        return;
    beginResetModel();
    m_items.clear();
    // clear() alone would keep the memory of a large list.
    m_items.shrink_to_fit();
    Forget();
    endResetModel();
}

ListItems UrlListModel::TakeItems()
{
    beginResetModel();
    ListItems items = std::move(m_items);
    // A moved-from vector is only promised to be valid, so it is set to empty explicitly.
    m_items = {};
    Forget();
    endResetModel();
    return items;
}

// `places` must be ascending, with an entry for each item, or empty to put the items in front.
void UrlListModel::PutBack(ListItems items, const std::vector<int>& places)
{
    if (items.empty())
        return;
    // The memory is taken before the reset begins, so that running out of it changes nothing.
    ListItems merged;
    if (places.empty()) {
        // In front of what is listed now: into the storage handed back, which may have room.
        items.reserve(items.size() + m_items.size());
    } else {
        merged.reserve(items.size() + m_items.size());
    }
    beginResetModel();
    if (places.empty()) {
        items.insert(items.end(), std::make_move_iterator(m_items.begin()),
                     std::make_move_iterator(m_items.end()));
        m_items = std::move(items);
    } else {
        // Each place is an index in the merged list, so current items fill in until it is reached.
        // With a and b listed, x and y at places 0 and 2 give x, a, y, b. If the list is too short
        // for a place, the item goes at the end of what there is.
        std::size_t now = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto place = static_cast<std::size_t>(places[i]);
            while (merged.size() < place && now < m_items.size())
                merged.push_back(std::move(m_items[now++]));
            merged.push_back(std::move(items[i]));
        }
        merged.insert(merged.end(),
                      std::make_move_iterator(m_items.begin() + static_cast<std::ptrdiff_t>(now)),
                      std::make_move_iterator(m_items.end()));
        m_items = std::move(merged);
    }
    Forget();
    endResetModel();
}

void UrlListModel::SetItem(int row, ListItem item)
{
    if (row < 0 || row >= Count())
        return;
    m_items[static_cast<std::size_t>(row)] = std::move(item);
    Forget();
    // The maximum keeps the last column valid while there are no headers.
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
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
    std::vector<int> items;
    items.reserve(static_cast<std::size_t>(indexes.size()));
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && index.row() < Count())
            items.push_back(index.row());
    }
    // A selected row arrives as one index per cell; sorting and dropping repeats leaves each row
    // once, in list order whatever the order of selection.
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items.empty() ? nullptr : AddressData(items);
}

// The caller owns the result, which is never null, even if no index was valid.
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
            // A blank becomes %20 and the byte E9 becomes %E9. A percent sign is kept, so an
            // address already escaped is not escaped twice.
            if (byte <= 0x20 || byte >= 0x7F) {
                static constexpr char kHex[] = "0123456789ABCDEF";
                uris += '%';
                uris += kHex[byte >> 4];
                uris += kHex[byte & 0xF];
            } else {
                uris += c;
            }
        }
        // The text/uri-list format ends every line with CR LF, the last one included.
        uris += "\r\n";
    }
    auto* data = new QMimeData;
    data->setText(QString::fromLocal8Bit(plain));
    data->setData(QStringLiteral("text/uri-list"), uris);
    return data;
}

// Drops the tail as one contiguous range, so a row removal is enough and no reset is needed.
void UrlListModel::RemoveFrom(int first)
{
    if (first < 0 || first >= Count())
        return;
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
