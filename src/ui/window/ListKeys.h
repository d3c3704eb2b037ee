#pragma once

// The standard keys of a list view, beside the window's own menus: Ctrl+C copies the selected
// item's address (the view's own copy would take the caption of the FileName column), and
// Delete, where the list offers it, runs the list's delete command.

#include <QObject>
#include <QString>
#include <functional>

class QAbstractItemView;

namespace harvix {

class ListKeys : public QObject
{
public:
    // `selectedAddress` gives the selected item's address, or a null string without a
    // selection; `remove` (may be empty) is what Delete does.
    ListKeys(QAbstractItemView* view, std::function<QString()> selectedAddress,
             std::function<void()> remove = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<QString()> m_selectedAddress;
    std::function<void()> m_remove;
};

} // namespace harvix
