#pragma once

// What a running child process has got to, as the kernel shows it in /proc: so that a test
// waits for the state it means (a stop signal taken in hand, a read begun, a file read up to a
// place, a pipe filled) rather than for a time that a loaded machine may not keep.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace harvix::test {

// Whether `pid` takes `signal` itself (blocked, for a signalfd, or caught) rather than dying of
// it as a process that has not set itself up yet does.
inline bool TakesSignal(qint64 pid, int signal)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const quint64 bit = quint64{1} << (signal - 1);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigBlk:") || line.startsWith("SigCgt:")) {
            if (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit)
                return true;
        }
    }
    return false;
}

// The bytes `pid` has read so far through read calls of any kind; -1 when it has gone.
inline qint64 BytesRead(qint64 pid)
{
    QFile io(QString("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// How far `pid` has read `path` through a descriptor it holds open on it; -1 when it holds none.
inline qint64 ReadOffset(qint64 pid, const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QString fds = QString("/proc/%1/fd").arg(pid);
    qint64 offset = -1;
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds + "/" + fd) != target)
            continue;
        QFile info(QString("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const QByteArray first = info.readLine();
        if (first.startsWith("pos:"))
            offset = std::max(offset, first.mid(4).trimmed().toLongLong());
    }
    return offset;
}

// Whether a pipe takes no more, asked through a descriptor `fd` of its write end: a writer to
// it waits.
inline bool PipeFull(int fd)
{
    pollfd entry{fd, POLLOUT, 0};
    return ::poll(&entry, 1, 0) == 0;
}

} // namespace harvix::test
