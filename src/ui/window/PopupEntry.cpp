#include "ui/window/PopupEntry.h"

#include <QAction>
#include <QMenu>

namespace harvix {

QAction* AddPopupEntry(QMenu& popup, QAction& command, const char* name)
{
    QAction* entry = popup.addAction(command.text());
    entry->setObjectName(QLatin1String(name));
    entry->setEnabled(command.isEnabled());
    QObject::connect(&command, &QAction::changed, entry, [entry, &command] {
        entry->setText(command.text());
        entry->setEnabled(command.isEnabled());
    });
    QObject::connect(entry, &QAction::triggered, &command, &QAction::trigger);
    return entry;
}

} // namespace harvix
