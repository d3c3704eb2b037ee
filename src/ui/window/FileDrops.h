#pragma once

// Files dropped onto the window from a file manager.

#include <QObject>
#include <string>
#include <vector>

class QDropEvent;
class QMimeData;
class QWidget;

namespace harvix {

// The local files among the dropped addresses, in the dropped order, as the bytes of their
// paths (a name that is not valid text is kept as it is on disk).
std::vector<std::string> LocalFiles(const QMimeData* mime);

// Accepts a drag or drop of local files as a copy; false (ignored) for anything else.
bool TakeAsCopy(QDropEvent* event);

// Takes the local files dropped onto `window` (or passed on to it by a field or a list) as a
// copy, and hands them on once the drop has returned: the file manager waits for that. While
// not accepting (a job runs), it refuses them.
class FileDropTarget : public QObject
{
    Q_OBJECT

public:
    explicit FileDropTarget(QWidget& window);

    void SetAccepting(bool accepting) { m_accepting = accepting; }

signals:
    // In the dropped order.
    void Dropped(const std::vector<std::string>& files);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_accepting = true;
};

// Installed on a text field: the field still takes dragged text, but dragged files go on to
// the window, so a file dropped onto a field is opened rather than typed into it.
class PassFilesToWindow : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace harvix
