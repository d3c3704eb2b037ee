#pragma once

// Item > Undo: what Delete, Delete All and File > Clear removed comes back, in place and in
// order, one step at a time, the last first. A step of the Found list lasts only while that
// list stays empty (a read after Clear starts a new list); a step of the Save list puts its
// items back at their places, as far as the list still reaches. A change of the output style
// reshapes the items, so the steps taken before it go.

#include "ui/lists/UrlListModel.h"

#include <QObject>
#include <deque>
#include <functional>
#include <vector>

namespace harvix {

class UrlLists;

class RemovalUndo : public QObject
{
public:
    // `changed` is called whenever CanUndo may have changed.
    RemovalUndo(UrlLists& lists, std::function<void()> changed, QObject* parent = nullptr);

    // The removals, done here so that their items are kept.
    void RemoveFromSave(const std::vector<int>& items);
    // Delete All: the Save list, or while it is filtered the items it shows.
    void ClearSave();
    void ClearFound();

    bool CanUndo() const { return !m_steps.empty(); }
    void Undo();

    static constexpr std::size_t kSteps = 20;

private:
    // What a removal took: the items themselves, not copies, when it took a whole list.
    struct Step
    {
        bool found = false;
        ListItems items;         // the Found list: all of it; the Save list: what went
        std::vector<int> places; // Save list: where each item stood, ascending; empty: 0, 1, ...
        int itemCounter = 1;
    };
    void Push(Step step);
    void Forget(bool found);

    UrlLists& m_lists;
    std::function<void()> m_changed;
    std::deque<Step> m_steps; // the last at the back
    bool m_busy = false;      // our own change to the lists
};

} // namespace harvix
