#pragma once

// Files dropped onto the window from a file manager.

#include <QObject>
#include <string>
#include <vector>

class QDropEvent;
class QMimeData;

namespace harvix {

// The local files among the dropped addresses, in the dropped order, as the bytes of their
// paths (a name that is not valid text is kept as it is on disk).
std::vector<std::string> LocalFiles(const QMimeData* mime);

// Accepts a drag or drop of local files as a copy; false (ignored) for anything else.
bool TakeAsCopy(QDropEvent* event);

// Installed on a text field: the field still takes dragged text, but dragged files go on to
// the window, so a file dropped onto a field is opened rather than typed into it.
class PassFilesToWindow : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace harvix
