// Files dropped onto the main window, from a file manager for instance.

#include "shell/Main.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

namespace harvix {
namespace {

// The local files among the dropped addresses, in the dropped order.
QStringList LocalFiles(const QMimeData* mime)
{
    QStringList files;
    if (mime == nullptr || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    }
    return files;
}

// The files are only read, so a drop is taken as a copy: were a move accepted, the file manager
// would delete the originals. A source that offers no copy is refused.
bool TakeAsCopy(QDropEvent* event)
{
    if (!(event->possibleActions() & Qt::CopyAction) || LocalFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

// The fields still take dragged text, but dragged files go on to the window, so a file dropped
// onto a field is opened rather than typed into it as an address.
class PassFilesToWindow : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) &&
            !LocalFiles(static_cast<QDropEvent*>(event)->mimeData()).isEmpty()) {
            // Left unaccepted, the event travels up to the window.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void TMainForm::EnableFileDrops()
{
    setAcceptDrops(true);
    auto* passOn = new PassFilesToWindow(this);
    Edit1->installEventFilter(passOn);
    Edit2->installEventFilter(passOn);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    TakeAsCopy(event);
}

void TMainForm::dragMoveEvent(QDragMoveEvent* event)
{
    TakeAsCopy(event);
}

void TMainForm::dropEvent(QDropEvent* event)
{
    if (!TakeAsCopy(event))
        return;
    // The file manager waits until the drop returns, so the reading (with its progress and
    // error boxes) starts after it.
    const QStringList files = LocalFiles(event->mimeData());
    QMetaObject::invokeMethod(
        this, [this, files] { ExtractDroppedFiles(files); }, Qt::QueuedConnection);
}

void TMainForm::ExtractDroppedFiles(const QStringList& paths)
{
    bool extracted = false;
    for (const QString& path : paths) {
        if (ExtractFromFile(path))
            extracted = true;
    }
    if (!extracted)
        return;
    FitColumns();
    UpdateStatusBar();
}

} // namespace harvix
