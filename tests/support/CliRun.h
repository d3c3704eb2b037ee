#pragma once

// Runs harvix-cli (HARVIX_CLI_PATH, set by the test's build) as a shell would, with arguments
// and file names as bytes, and follows what a running one prints.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

namespace harvix::test {

struct CliRun
{
    int status; // -1 when the arguments could not be passed
    QByteArray out;
    QByteArray err;
};

// Arguments as bytes: QProcess would turn those that are not UTF-8 into something else, so
// they reach harvix-cli through bash, NUL-separated on a descriptor of their own.
inline CliRun RunCli(const QList<QByteArray>& args, const QString& folder = {},
                     const QByteArray& input = {})
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {-1, {}, "pipe failed"};
    QByteArray list;
    for (const QByteArray& arg : args)
        list += arg + '\0';
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    const int readEnd = ends[0];
    process.setChildProcessModifier([readEnd] { ::dup2(readEnd, 3); });
    process.start("bash", {"-c", "mapfile -d '' -u 3 args; exec 3<&-; exec \"$0\" \"${args[@]}\"",
                           HARVIX_CLI_PATH});
    ::close(ends[0]);
    // Small enough for the pipe's buffer, so this never waits on the reader.
    const bool written = ::write(ends[1], list.constData(), list.size()) == list.size();
    ::close(ends[1]);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {written ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// A temporary folder that is removed with whatever names it holds: QTemporaryDir cannot remove
// names that are not UTF-8.
class TempDir
{
public:
    TempDir() { m_dir.setAutoRemove(false); }
    ~TempDir() { QProcess::execute("rm", {"-rf", "--", m_dir.path()}); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// A file of `bytes` at `path` (bytes too), made or emptied first.
inline bool PutFile(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
    return ::close(fd) == 0 && written;
}

// The next line a running harvix-cli prints (`shown` keeps what came after it); a minute at
// most, so that a regression fails instead of hanging.
inline QByteArray NextLine(QProcess& process, QByteArray& shown)
{
    QElapsedTimer timer;
    timer.start();
    while (!shown.contains('\n') && timer.elapsed() < 60000) {
        process.waitForReadyRead(1000);
        shown += process.readAllStandardOutput();
    }
    const qsizetype end = shown.indexOf('\n');
    const QByteArray line = shown.left(end + 1);
    shown.remove(0, end + 1);
    return line;
}

} // namespace harvix::test
