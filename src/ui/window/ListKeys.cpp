/*
 * Filters a list view's key events before the view gets them. A key it wants can arrive twice:
 * first as a ShortcutOverride, where accepting it keeps window shortcuts away, then as the
 * KeyPress that does the work. Other events go on to the view unchanged.
 */
#include "ui/window/ListKeys.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

namespace harvix {

ListKeys::ListKeys(QAbstractItemView* view, std::function<QMimeData*()> selectedAddresses,
                   std::function<void()> remove)
    : QObject(view), m_selectedAddresses(std::move(selectedAddresses)), m_remove(std::move(remove))
{
    // The view is also the parent, so the filter goes when the view does; whatever the two
    // callbacks refer to must last as long.
    view->installEventFilter(this);
}

void ListKeys::OpenPopup(QAbstractItemView* view)
{
    // As the Menu key does: at the current item, or at the top of an empty list.
    QWidget* viewport = view->viewport();
    // Without a current item this rectangle is invalid, so in a viewport 300 wide the menu opens
    // at (150, 0).
    const QRect item = view->visualRect(view->currentIndex());
    const QPoint at = item.isValid() ? item.center() : QPoint(viewport->width() / 2, 0);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &menu);
}

bool ListKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
        event->accept();
        if (type == QEvent::KeyPress)
            OpenPopup(static_cast<QAbstractItemView*>(watched));
        return true;
    }
    const bool copy = key->matches(QKeySequence::Copy);
    // With no remove callback, Delete is left to the view.
    const bool remove = m_remove && key->matches(QKeySequence::Delete);
    if (!copy && !remove)
        return QObject::eventFilter(watched, event);
    // Claimed before any window shortcut, then handled here instead of by the view.
    event->accept();
    if (type == QEvent::ShortcutOverride)
        return true;
    if (copy) {
        // The clipboard takes ownership of the data; null leaves its content as it was.
        if (QMimeData* addresses = m_selectedAddresses())
            QGuiApplication::clipboard()->setMimeData(addresses);
    } else {
        m_remove();
    }
    return true;
}

} // namespace harvix
