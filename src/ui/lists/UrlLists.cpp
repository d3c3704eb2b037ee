#include "ui/lists/UrlLists.h"

#include "core/extract/UrlCollector.h"
#include "core/lists/HostTally.h"
#include "core/output/OutputFormat.h"
#include "ui/lists/ColumnFit.h"
#include "ui/lists/TextMatch.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>

namespace harvix {
namespace {

// "URL n" without a string in between: a read of a million addresses makes a million of them.
SharedText UrlName(int n)
{
    std::array<char, 24> name;
    return SharedText(UrlLists::ItemName(n, name));
}

} // namespace

UrlLists::UrlLists(QObject* parent)
    : QObject(parent), m_found(this), m_save(this), m_foundShown(m_found, this),
      m_saveShown(m_save, this), m_format(OutputFormats().front())
{
    m_found.Reset(Headers(Which::Found, Named()), Named(), {});
    m_save.Reset(Headers(Which::Save, Named()), Named(), {});
    m_found.SetSources(&m_sources);
    m_save.SetSources(&m_sources);
}

bool UrlLists::Named() const
{
    return m_format->ItemsHaveNames();
}

QStringList UrlLists::Headers(Which which, bool named) const
{
    QString url = which == Which::Found ? tr("Found URL") : tr("Save URL");
    QStringList headers = named ? QStringList{tr("FileName"), url} : QStringList{url};
    if (which == Which::Found && m_showTally)
        headers << tr("Count") << tr("First Seen");
    return headers;
}

void UrlLists::SetShowTally(bool show)
{
    if (show == m_showTally)
        return;
    m_showTally = show;
    // The items stay as they are; only the columns change, so the widths known carry over.
    m_found.Relayout(Headers(Which::Found, Named()), Named(), {0, 1},
                     [](ListItem&, std::size_t) {});
    emit Changed(Which::Found);
}

void UrlLists::ReplaceFound(UrlCollector& collected)
{
    const bool named = Named();
    m_itemCounter = 1;
    m_found.Clear();
    collected.DropIndex();
    ListItems items(collected.Size());
    const bool tallies = collected.Tallies();
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i] = FoundItem(collected.SharedAt(i), named, m_itemCounter);
        if (tallies) {
            const Tally tally = collected.TallyAt(i);
            items[i].count =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(tally.count, UINT32_MAX));
            items[i].line = tally.line;
            items[i].source = tally.source;
        }
        ++m_itemCounter;
    }
    if (tallies)
        m_sources = collected.Sources();
    collected.Clear();
    m_found.SetItems(std::move(items));
    emit Changed(Which::Found);
}

std::string_view UrlLists::ItemName(int n, std::array<char, 24>& buffer)
{
    std::memcpy(buffer.data(), "URL ", 4);
    const std::to_chars_result end =
        std::to_chars(buffer.data() + 4, buffer.data() + buffer.size(), n);
    return {buffer.data(), static_cast<std::size_t>(end.ptr - buffer.data())};
}

ListItem UrlLists::FoundItem(SharedText url, bool named, int n)
{
    ListItem item;
    if (named) {
        item.caption = UrlName(n);
        item.subItem = std::move(url);
    } else {
        item.caption = std::move(url);
    }
    return item;
}

void UrlLists::AppendFound(ListItems items, const TextWidths* widths,
                           const std::vector<std::int64_t>& urlWidths,
                           const std::vector<std::int64_t>& nameWidths)
{
    if (widths == nullptr) {
        m_itemCounter += static_cast<int>(items.size());
        m_found.Append(std::move(items));
        return;
    }
    std::vector<FoundRows> batch(1);
    batch.front() = {std::move(items), urlWidths, nameWidths};
    AppendFound(std::move(batch), *widths);
}

void UrlLists::AppendFound(std::vector<FoundRows> batches, const TextWidths& widths)
{
    const bool named = Named();
    std::size_t count = 0;
    int urlWidest = 0;
    int nameWidest = 0;
    bool urlsMeasured = true;
    bool namesMeasured = named;
    std::vector<ListItems> items;
    items.reserve(batches.size());
    for (FoundRows& rows : batches) {
        count += rows.items.size();
        urlsMeasured = urlsMeasured && rows.urlWidths.size() == rows.items.size();
        namesMeasured = namesMeasured && rows.nameWidths.size() == rows.items.size();
        if (urlsMeasured)
            urlWidest = std::max(urlWidest, widths.Widest(rows.urlWidths, [&](std::size_t i) {
                return UrlListModel::Shown(rows.items[i].Url(named));
            }));
        if (namesMeasured)
            nameWidest = std::max(nameWidest, widths.Widest(rows.nameWidths, [&](std::size_t i) {
                return UrlListModel::Shown(rows.items[i].caption);
            }));
        items.push_back(std::move(rows.items));
    }
    if (count == 0)
        return;
    if (urlsMeasured)
        m_found.NoteAppendedWidth(m_found.UrlColumn(), widths.Font(), static_cast<int>(count),
                                  urlWidest);
    if (namesMeasured)
        m_found.NoteAppendedWidth(0, widths.Font(), static_cast<int>(count), nameWidest);
    m_itemCounter += static_cast<int>(count);
    // The view widens its columns to the new rows; Changed follows when the read ends.
    m_found.Append(std::move(items));
}

void UrlLists::DropFoundFrom(int count)
{
    if (count >= m_found.Count())
        return;
    m_itemCounter -= m_found.Count() - count;
    m_found.RemoveFrom(count);
    emit Changed(Which::Found);
}

void UrlLists::FinishFound(UrlCollector& collected, int readFrom)
{
    const bool named = Named();
    // What changes is found first, so that running out of memory finds the list unchanged.
    // Items listed before that an edit made equal to one above them: the collector holds each
    // address once, in the order of the first, so only the later ones go. Of the others, a name
    // given by hand, or a number moved up by a duplicate that goes, is "URL n" again. The rows
    // of the read were numbered as the list is at its end.
    std::vector<int> duplicates;
    std::vector<int> renamed; // where they are once the duplicates have gone
    std::size_t kept = 0;
    std::array<char, 24> name;
    for (int row = 0; row < readFrom; ++row) {
        const ListItem& item = m_found.Item(row);
        if (kept >= collected.Size() || UrlOf(item) != collected.At(kept)) {
            duplicates.push_back(row);
            continue;
        }
        if (named && item.caption != ItemName(static_cast<int>(kept) + 1, name))
            renamed.push_back(static_cast<int>(kept));
        ++kept;
    }
    const std::size_t listed = m_found.Count() - duplicates.size();
    // What was not shown yet (nothing, unless the read's last rows could not be made).
    ListItems rest(collected.Size() > listed ? collected.Size() - listed : 0);
    for (std::size_t i = 0; i < rest.size(); ++i)
        rest[i] =
            FoundItem(collected.SharedAt(listed + i), named, static_cast<int>(listed + i) + 1);

    if (!duplicates.empty())
        m_found.Remove(duplicates);
    collected.DropIndex();
    m_found.Append(std::move(rest));
    m_itemCounter = m_found.Count() + 1;
    if (collected.Tallies())
        m_sources = collected.Sources();
    // Counts and first places change for every address seen again. The items listed before
    // take the same bytes from the read's blocks, which hold them anyway: their old blocks can
    // go. Neither changes what the two text columns show.
    m_found.ChangeAll(
        [&](ListItem& item, std::size_t row) {
            if (collected.Tallies()) {
                const Tally tally = collected.TallyAt(row);
                item.count =
                    static_cast<std::uint32_t>(std::min<std::uint64_t>(tally.count, UINT32_MAX));
                item.line = tally.line;
                item.source = tally.source;
            }
            if (row < kept)
                (named ? item.subItem : item.caption) = collected.SharedAt(row);
        },
        false);
    m_found.ChangeSome(renamed, 0,
                       [](ListItem& item, int row) { item.caption = UrlName(row + 1); });
    collected.Clear();
    emit Changed(Which::Found);
}

void UrlLists::ClearFound()
{
    m_itemCounter = 1;
    m_found.Clear();
    emit Changed(Which::Found);
}

void UrlLists::AddToSave(int foundRow)
{
    if (foundRow < 0 || foundRow >= m_found.Count())
        return;
    m_save.Append(m_found.Item(foundRow));
    emit Changed(Which::Save);
}

void UrlLists::NoteCopiesOfAllFound(std::size_t count)
{
    // The text columns: the name, if any, and the URL.
    for (int column = 0; column <= m_found.UrlColumn(); ++column) {
        const UrlListModel::WidthMemo& memo = m_found.Memo(column);
        if (memo.valid && memo.rows == m_found.Count())
            m_save.NoteAppendedWidth(column, memo.font, static_cast<int>(count), memo.width);
    }
}

void UrlLists::AddToSave(const std::vector<int>& foundItems)
{
    const int before = m_save.Count();
    // Ctrl+A on the unfiltered list, in whatever order it is sorted: every item, whose widest
    // is known. Telling takes a bit an item, against measuring every copy again.
    if (foundItems.size() >= m_found.Items().size() && !m_found.Empty()) {
        std::vector<bool> seen(m_found.Items().size());
        std::size_t distinct = 0;
        std::size_t copies = 0; // those there are: AppendCopies skips the others
        for (const int i : foundItems) {
            if (i < 0 || i >= m_found.Count())
                continue;
            ++copies;
            if (!seen[static_cast<std::size_t>(i)]) {
                seen[static_cast<std::size_t>(i)] = true;
                ++distinct;
            }
        }
        if (distinct == seen.size())
            NoteCopiesOfAllFound(copies);
    }
    m_save.AppendCopies(m_found.Items(), foundItems);
    if (m_save.Count() != before)
        emit Changed(Which::Save);
}

void UrlLists::AddAllToSave()
{
    if (m_found.Empty())
        return;
    if (!m_foundShown.Filtered()) {
        NoteCopiesOfAllFound(m_found.Items().size());
        m_save.AppendCopies(m_found.Items());
        emit Changed(Which::Save);
        return;
    }
    std::vector<int> shown = m_foundShown.ShownItems();
    std::sort(shown.begin(), shown.end());
    AddToSave(shown);
}

void UrlLists::RemoveFromSave(int row)
{
    if (row < 0 || row >= m_save.Count())
        return;
    m_save.Remove(row);
    emit Changed(Which::Save);
}

void UrlLists::RemoveFromSave(const std::vector<int>& items)
{
    if (items.empty())
        return;
    const int before = m_save.Count();
    m_save.Remove(items);
    if (m_save.Count() != before)
        emit Changed(Which::Save);
}

void UrlLists::ClearSave()
{
    if (m_save.Empty())
        return;
    if (m_saveShown.Filtered()) {
        RemoveFromSave(m_saveShown.ShownItems());
        return;
    }
    m_save.Clear();
    emit Changed(Which::Save);
}

ListItems UrlLists::TakeSave()
{
    ListItems items = m_save.TakeItems();
    emit Changed(Which::Save);
    return items;
}

ListItems UrlLists::TakeFound()
{
    m_itemCounter = 1;
    ListItems items = m_found.TakeItems();
    emit Changed(Which::Found);
    return items;
}

void UrlLists::RestoreSave(ListItems items, const std::vector<int>& places)
{
    m_save.PutBack(std::move(items), places);
    emit Changed(Which::Save);
}

void UrlLists::RestoreFound(ListItems items, int itemCounter)
{
    m_found.SetItems(std::move(items));
    m_itemCounter = itemCounter;
    emit Changed(Which::Found);
}

bool UrlLists::SetFilter(Which which, const ListFilter& filter)
{
    UrlListProxy& model = Shown(which);
    ListFilter& last = m_filters[which == Which::Found ? 0 : 1];
    if (filter.Empty()) {
        model.SetFilter({});
        last = {};
        return true;
    }
    std::optional<TextMatch> text = TextMatch::Make(filter.text, filter.regex);
    if (!text)
        return false;
    std::vector<std::string> hosts = filter.hosts;
    std::sort(hosts.begin(), hosts.end());
    const bool anyText = !text->Everything();
    // Each keystroke of a word only narrows what is shown: only the rows shown are tested.
    const bool narrows = model.Filtered() && Narrows(last, filter);
    last = filter;
    last.hosts = hosts;
    // The selected hosts are looked up by a hash of each item's host bytes, without a copy:
    // the same cost for one host or thousands. The format may change while the filter is in
    // force: which text is the URL is asked each time.
    std::shared_ptr<const HostTally> wanted;
    if (!hosts.empty()) {
        auto set = std::make_shared<HostTally>();
        for (const std::string& host : hosts)
            set->Count(host, 0, 0);
        wanted = std::move(set);
    }
    ItemMatch match([this, text = std::move(*text), wanted, anyText](const ListItem& item) {
        if (anyText && !text.Matches(item.caption) && !text.Matches(item.subItem))
            return false;
        return !wanted || wanted->Find(HostOf(UrlOf(item))) != HostTally::kNone;
    });
    if (narrows)
        model.NarrowFilter(std::move(match));
    else
        model.SetFilter(std::move(match));
    return true;
}

bool UrlLists::Narrows(const ListFilter& last, const ListFilter& next)
{
    std::vector<std::string> hosts = next.hosts;
    std::sort(hosts.begin(), hosts.end());
    if (last.regex || next.regex || hosts != last.hosts)
        return false;
    // Plain ASCII texts match by their bytes without case: a text holding the last one can only
    // match where the last one did.
    const auto ascii = [](const QString& text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    return ascii(last.text) && ascii(next.text) &&
           next.text.contains(last.text, Qt::CaseInsensitive);
}

void UrlLists::EditItem(Which which, int row, std::string name, std::string url)
{
    UrlListModel& model = Model(which);
    if (row < 0 || row >= model.Count())
        return;
    ListItem item = model.Item(row);
    // What was counted belongs to the address: a new one has none of it.
    if (url != item.Url(Named()))
        item.count = item.line = item.source = 0;
    if (Named()) {
        item.caption = std::move(name);
        item.subItem = std::move(url);
    } else {
        item.caption = std::move(url);
    }
    model.SetItem(row, std::move(item));
    emit Changed(which);
}

bool UrlLists::SetFormat(const OutputFormat& format)
{
    if (&format == m_format)
        return false;
    const bool wasNamed = Named();
    m_format = &format;
    if (Named() != wasNamed) {
        Relayout(Which::Found, Named());
        Relayout(Which::Save, Named());
    }
    emit FormatChanged();
    return true;
}

void UrlLists::Relayout(Which which, bool named)
{
    UrlListModel& model = Model(which);
    if (named) {
        // In place; names like "URL 123456" fit inside the string object itself, so nothing is
        // allocated and the conversion cannot stop half way.
        model.Relayout(Headers(which, true), true, {-1, 0}, [](ListItem& item, std::size_t row) {
            item.subItem = std::move(item.caption);
            item.caption = "URL " + std::to_string(row + 1);
        });
    } else {
        // In place: the URL moves into the caption and the name goes, no string is copied.
        model.Relayout(Headers(which, false), false, {1, -1}, [](ListItem& item, std::size_t) {
            item.caption = std::move(item.subItem);
            item.subItem.clear();
        });
    }
    emit Changed(which);
}

} // namespace harvix
