#pragma once

// The standard keys of a list view, beside the window's own menus: Ctrl+C copies the selected
// items' addresses (the view's own copy would take the caption of the FileName column), and
// Delete, where the list offers it, runs the list's delete command; Shift+F10 opens the popup
// menu, as the Menu key does.

#include <QObject>
#include <functional>

class QAbstractItemView;
class QMimeData;

namespace harvix {

class ListKeys : public QObject
{
public:
    // `selectedAddresses` gives the data of the selected items' addresses for the clipboard,
    // or null without a selection; `remove` (may be empty) is what Delete does.
    ListKeys(QAbstractItemView* view, std::function<QMimeData*()> selectedAddresses,
             std::function<void()> remove = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void OpenPopup(QAbstractItemView* view);

    std::function<QMimeData*()> m_selectedAddresses;
    std::function<void()> m_remove;
};

} // namespace harvix
