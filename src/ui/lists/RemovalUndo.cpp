#include "ui/lists/RemovalUndo.h"

#include "ui/lists/UrlLists.h"

#include <algorithm>

namespace harvix {

RemovalUndo::RemovalUndo(UrlLists& lists, std::function<void()> changed, QObject* parent)
    : QObject(parent), m_lists(lists), m_changed(std::move(changed))
{
    connect(&lists, &UrlLists::Changed, this, [this](UrlLists::Which which) {
        // The Found list read anew after Clear: the old one is not put back over it.
        if (!m_busy && which == UrlLists::Which::Found && !m_lists.Found().Empty())
            Forget(true);
    });
    connect(&lists, &UrlLists::FormatChanged, this, [this] {
        m_steps.clear();
        m_changed();
    });
}

void RemovalUndo::Push(Step step)
{
    m_steps.push_back(std::move(step));
    if (m_steps.size() > kSteps)
        m_steps.pop_front();
    m_changed();
}

void RemovalUndo::Forget(bool found)
{
    const auto before = m_steps.size();
    std::erase_if(m_steps, [found](const Step& step) { return step.found == found; });
    if (m_steps.size() != before)
        m_changed();
}

void RemovalUndo::RemoveFromSave(const std::vector<int>& items)
{
    std::vector<int> rows = items;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const UrlListModel& save = m_lists.Save();
    std::erase_if(rows, [&save](int row) { return row < 0 || row >= save.Count(); });
    if (rows.empty())
        return;
    Step step;
    step.items.reserve(rows.size());
    for (const int row : rows)
        step.items.push_back(save.Item(row));
    m_busy = true;
    m_lists.RemoveFromSave(rows);
    m_busy = false;
    step.places = std::move(rows);
    Push(std::move(step));
}

void RemovalUndo::ClearSave()
{
    const UrlListProxy& shown = m_lists.Shown(UrlLists::Which::Save);
    if (shown.Filtered()) {
        RemoveFromSave(shown.ShownItems());
        return;
    }
    if (m_lists.Save().Empty())
        return;
    // The whole list: the step keeps its items as they are, so Delete All of a million costs
    // no memory and no copy.
    Step step;
    m_busy = true;
    step.items = m_lists.TakeSave();
    m_busy = false;
    Push(std::move(step));
}

void RemovalUndo::ClearFound()
{
    if (m_lists.Found().Empty())
        return;
    Step step;
    step.found = true;
    step.itemCounter = m_lists.ItemCounter();
    m_busy = true;
    step.items = m_lists.TakeFound();
    m_busy = false;
    Push(std::move(step));
}

void RemovalUndo::Undo()
{
    if (m_steps.empty())
        return;
    Step step = std::move(m_steps.back());
    m_steps.pop_back();
    m_busy = true;
    if (step.found)
        m_lists.RestoreFound(std::move(step.items), step.itemCounter);
    else
        m_lists.RestoreSave(std::move(step.items), step.places);
    m_busy = false;
    m_changed();
}

} // namespace harvix
