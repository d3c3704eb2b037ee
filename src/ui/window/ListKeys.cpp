/*
 * Filters a view's key events so that copy and delete run the given callbacks before the view sees
 * them.
 */
#include "ui/window/ListKeys.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

namespace harvix {

ListKeys::ListKeys(QAbstractItemView* view, std::function<QMimeData*()> selectedAddresses,
                   std::function<void()> remove)
    : QObject(view), m_selectedAddresses(std::move(selectedAddresses)), m_remove(std::move(remove))
{
    view->installEventFilter(this);
}

bool ListKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool copy = key->matches(QKeySequence::Copy);
    // Without a remove callback, Delete passes through to the view.
    const bool remove = m_remove && key->matches(QKeySequence::Delete);
    if (!copy && !remove)
        return QObject::eventFilter(watched, event);
    // Claimed before any window shortcut, then handled here instead of by the view.
    event->accept();
    // Accepting the override makes Qt send the key on as an ordinary KeyPress, and only that one
    // acts, so a press isn't handled twice.
    if (type == QEvent::ShortcutOverride)
        return true;
    if (copy) {
        // Null leaves the clipboard's content as it was; otherwise the clipboard takes ownership
        // of the data.
        if (QMimeData* addresses = m_selectedAddresses())
            QGuiApplication::clipboard()->setMimeData(addresses);
    } else {
        m_remove();
    }
    return true;
}

} // namespace harvix
