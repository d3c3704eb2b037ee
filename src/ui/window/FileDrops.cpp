#include "ui/window/FileDrops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace harvix {

std::vector<std::string> LocalFiles(const QMimeData* mime)
{
    // Read from the list's own bytes rather than from QUrl: QUrl turns a name that is not
    // valid UTF-8 into replacement characters, and that file could not be opened.
    std::vector<std::string> files;
    if (mime == nullptr || !mime->hasUrls())
        return files;
    const QByteArray list = mime->data(QStringLiteral("text/uri-list"));
    for (QByteArray line : list.split('\n')) {
        line = line.trimmed();
        if (!line.startsWith("file:"))
            continue; // a comment, or not a local file
        QByteArray path = line.mid(5);
        if (path.startsWith("//")) {
            // file://host/path: only this machine's files
            const qsizetype slash = path.indexOf('/', 2);
            const QByteArray host = path.mid(2, slash < 0 ? -1 : slash - 2);
            if (slash < 0 || (!host.isEmpty() && host != "localhost"))
                continue;
            path = path.mid(slash);
        }
        const QByteArray bytes = QByteArray::fromPercentEncoding(path);
        if (bytes.startsWith('/'))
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

FileDropTarget::FileDropTarget(QWidget& window) : QObject(&window)
{
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    if (!m_accepting || !TakeAsCopy(drop)) {
        event->ignore();
        return true;
    }
    if (type == QEvent::Drop) {
        const std::vector<std::string> files = LocalFiles(drop->mimeData());
        QMetaObject::invokeMethod(
            this, [this, files] { emit Dropped(files); }, Qt::QueuedConnection);
    }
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
