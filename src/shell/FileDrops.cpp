#include "shell/FileDrops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace harvix {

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

bool PassFilesToWindow::eventFilter(QObject* watched, QEvent* event)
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

} // namespace harvix
