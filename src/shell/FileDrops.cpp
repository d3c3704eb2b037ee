#include "shell/FileDrops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace harvix {

std::vector<std::string> LocalFiles(const QMimeData* mime)
{
    std::vector<std::string> files;
    if (mime == nullptr || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile() || url.toLocalFile().isEmpty())
            continue;
        // The path's own bytes, from its percent-encoded form: decoding it as text would turn
        // bytes that are not UTF-8 into replacement characters.
        const QByteArray bytes =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        files.emplace_back(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    return files;
}

// The files are only read, so a drop is taken as a copy: were a move accepted, the file manager
// would delete the originals. A source that offers no copy is refused.
bool TakeAsCopy(QDropEvent* event)
{
    if (!(event->possibleActions() & Qt::CopyAction) || LocalFiles(event->mimeData()).empty()) {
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
        !LocalFiles(static_cast<QDropEvent*>(event)->mimeData()).empty()) {
        // Left unaccepted, the event travels up to the window.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace harvix
