#pragma once

// The two lists of the window and what lives with them: the Found list (what the extractions
// found), the Save list (what will be saved), the item counter that numbers new names and the
// output format in force, whose items have names or not. Every change to the items goes through
// here, so the lists always have the layout of the format in force. The views show the models
// and fit their columns; this class knows nothing of widgets.

#include "ui/lists/UrlListModel.h"
#include "ui/lists/UrlListProxy.h"

#include <QObject>
#include <QString>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace harvix {

class OutputFormat;
class TextWidths;
class UrlCollector;

// What a list shows while filtered: items whose address or name holds `text` (ignoring case),
// or matches it as a regular expression, and whose host is one of `hosts` (lower case) when
// any are given.
struct ListFilter
{
    QString text;
    bool regex = false;
    std::vector<std::string> hosts;

    bool Empty() const { return text.isEmpty() && hosts.empty(); }
};

class UrlLists : public QObject
{
    Q_OBJECT

public:
    enum class Which
    {
        Found,
        Save
    };

    explicit UrlLists(QObject* parent = nullptr);

    UrlListModel& Found() { return m_found; }
    UrlListModel& Save() { return m_save; }
    const UrlListModel& Found() const { return m_found; }
    const UrlListModel& Save() const { return m_save; }
    UrlListModel& Model(Which which) { return which == Which::Found ? m_found : m_save; }
    // The rows each list's view shows: its items sorted and filtered.
    UrlListProxy& Shown(Which which) { return which == Which::Found ? m_foundShown : m_saveShown; }
    const UrlListProxy& Shown(Which which) const
    {
        return which == Which::Found ? m_foundShown : m_saveShown;
    }

    // The number the next "URL " name receives.
    int ItemCounter() const { return m_itemCounter; }
    const OutputFormat& Format() const { return *m_format; }
    bool Named() const;
    // The URL of an item of either list.
    const SharedText& UrlOf(const ListItem& item) const { return item.Url(Named()); }

    // Refills the Found list with the addresses of `collected` in order, numbered from 1 and
    // counted on by the item counter; `collected` is emptied first, so the old items, the
    // collector and the new items never all take memory at once. A tallying collector brings
    // each address's count and first place; its sources must start with Sources().
    void ReplaceFound(UrlCollector& collected);

    // A read in progress shows its addresses as they come: items made by FoundItem, numbered
    // on from ItemCounter(), appended to the Found list. FinishFound or DropFoundFrom ends it.
    // With `widths`, what `urlWidths` and `nameWidths` say of them (TextWidths::Measure of each
    // address and name) spares the view measuring them.
    void AppendFound(ListItems items, const TextWidths* widths = nullptr,
                     const std::vector<std::int64_t>& urlWidths = {},
                     const std::vector<std::int64_t>& nameWidths = {});
    // Rows a read made, and what TextWidths::Measure said of their addresses and names.
    struct FoundRows
    {
        ListItems items;
        std::vector<std::int64_t> urlWidths;
        std::vector<std::int64_t> nameWidths;
    };
    // The same for several batches at once, in order, as one insertion of rows.
    void AppendFound(std::vector<FoundRows> batches, const TextWidths& widths);
    // The item a read lists as number `n`: the address, after "URL n" where items have names.
    static ListItem FoundItem(SharedText url, bool named, int n);
    // The name of the item numbered `n`, written into `buffer`.
    static std::string_view ItemName(int n, std::array<char, 24>& buffer);
    // Room for `count` Found items, so that a long read does not move the list while it grows.
    // Room not filled costs address space, not memory.
    void ReserveFound(std::size_t count) { m_found.Reserve(count); }
    // The read was cancelled or failed: the Found list goes back to its first `count` items.
    void DropFoundFrom(int count);
    // The read is done: the Found list becomes the addresses of `collected` in order, each
    // once, of which it holds the first Found().Count() less the items listed before `readFrom`
    // that repeat an address above them (an edit made them so: they go), with every count and
    // first place; the items are numbered from 1 and only those listed before whose name is not
    // their number change. `collected` is emptied.
    void FinishFound(UrlCollector& collected, int readFrom);

    // The files that tallied items were first seen in, by source number.
    const std::vector<std::string>& Sources() const { return m_sources; }

    // Whether the Found list shows the "Count" and "First Seen" columns.
    bool ShowsTally() const { return m_showTally; }
    void SetShowTally(bool show);
    // Empties the Found list; the next name is "URL 1" again.
    void ClearFound();

    // Copies of Found items appended to the Save list (no check for duplicates), in the order
    // given.
    void AddToSave(int foundRow);
    void AddToSave(const std::vector<int>& foundItems);
    // Every Found item, or while the Found list is filtered every item shown, in first-seen
    // order.
    void AddAllToSave();
    void RemoveFromSave(int row);
    void RemoveFromSave(const std::vector<int>& items);
    // Empties the Save list, or while it is filtered removes the items shown.
    void ClearSave();

    // ClearSave of an unfiltered list and ClearFound, handing over the items (storage and all)
    // rather than copying them: for Item > Undo.
    ListItems TakeSave();
    ListItems TakeFound();

    // Undo of a removal: `items` come back into the Save list at `places` (see
    // UrlListModel::PutBack); the Found list becomes `items`, the next name number `itemCounter`.
    void RestoreSave(ListItems items, const std::vector<int>& places);
    void RestoreFound(ListItems items, int itemCounter);

    // Filters a list (an empty filter shows every item). False, changing nothing, when the
    // regular expression is not valid. A filter stays in force through changes of the items
    // and of the format.
    bool SetFilter(Which which, const ListFilter& filter);

    // Sets an item's name and URL; `name` is ignored when items have no names.
    void EditItem(Which which, int row, std::string name, std::string url);

    // Makes `format` the format in force; when its items differ in having names, both lists are
    // converted: names go, or come back as "URL " and the position. False when it already was
    // in force (nothing changes then).
    bool SetFormat(const OutputFormat& format);

signals:
    // The items of `which` changed.
    void Changed(harvix::UrlLists::Which which);
    void FormatChanged();

private:
    QStringList Headers(Which which, bool named) const;
    // Before `count` copies are appended to the Save list that hold every Found item: the
    // widest of them is the Found list's widest, where that is known, so they need no
    // measuring.
    void NoteCopiesOfAllFound(std::size_t count);
    // Whether every item `next` takes is taken by `last` too.
    static bool Narrows(const ListFilter& last, const ListFilter& next);
    void Relayout(Which which, bool named);

    UrlListModel m_found;
    UrlListModel m_save;
    UrlListProxy m_foundShown;
    UrlListProxy m_saveShown;
    int m_itemCounter = 1;
    const OutputFormat* m_format;
    std::vector<std::string> m_sources;
    bool m_showTally = false;
    ListFilter m_filters[2]; // in force on Found and Save
};

} // namespace harvix
