#pragma once

// An entry of a popup menu for a command of the menu bar: a name of its own, and the command's
// text, state and slot, whatever changes them.

class QAction;
class QMenu;

namespace harvix {

QAction* AddPopupEntry(QMenu& popup, QAction& command, const char* name);

} // namespace harvix
