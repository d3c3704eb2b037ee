// Appending addresses to a text file: the whole new text or none of it, beside other writers,
// through interruptions and full disks, keeping the file, its owner and its mode.

#include "core/output/ShortcutWriter.h"
#include "core/output/TextAppender.h"
#include "core/platform/PendingFiles.h"
#include "support/AppendText.h"
#include "support/FileBytes.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace harvix;
using harvix::test::ReadAll;
using harvix::test::SmallDisk;
using harvix::test::Tree;
using harvix::test::WriteAll;

namespace {

// Byte literals that may hold NUL bytes.
template <std::size_t N> QByteArray Bytes(const char (&text)[N])
{
    // N counts the NUL that the compiler adds to a literal, so it is dropped here, while NULs
    // inside the text stay. Bytes("a\0") gives two bytes, where a plain conversion from const
    // char* would stop at the first NUL and give one.
    return QByteArray(text, N - 1);
}

std::string Std(const QString& text)
{
    return text.toStdString();
}

// Runs `job` as an unprivileged user (nobody, in a child process, with a state folder of its
// own for journals) when the tests run as root, else directly; gives back what `job` returned.
std::string AsPlainUser(const std::function<std::string()>& job)
{
    // Only root can switch to another user. Any other user is already held to the permission bits,
    // so the job can run in this process.
    if (::geteuid() != 0)
        return job();
    // The folder belongs to this function. The child leaves through _exit, which runs no
    // destructors, so it is removed once, by the parent, after the child is done.
    QTemporaryDir home;
    if (!home.isValid() || ::chmod(qPrintable(home.path()), 0755) != 0 ||
        ::chown(qPrintable(home.path()), 65534, 65534) != 0)
        return "<no home>";
    // The child has its own copy of memory, so whatever the job changes there is lost to the test.
    // The returned text is all that comes back, through this pipe.
    int fds[2];
    if (::pipe(fds) != 0)
        return "<no pipe>";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. Left over root groups could still open files that a plain user cannot.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        ::setenv("HOME", qPrintable(home.path()), 1);
        ::unsetenv("XDG_STATE_HOME");
        const std::string result = job();
        const bool sent = ::write(fds[1], result.data(), result.size()) == ssize_t(result.size());
        ::_exit(sent ? 0 : 4);
    }
    ::close(fds[1]);
    // The loop below ends when read returns 0, which needs every write end closed, the parent's
    // own copy too. Reading comes before waitpid so that a long result cannot leave the child
    // stuck on a full pipe while the parent waits for it.
    std::string result;
    char buf[512];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        result.append(buf, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Failures come back as text in angle brackets, never as an empty string, so a caller that
    // expects "" for success fails and shows the cause. The raw wait status is printed: exit code
    // 3 reads as 768.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<child failed: " + std::to_string(status) + ">";
    return result;
}

} // namespace

// Qt Test runs each private slot as a test, once for each row when a slot of the same name ending
// in _data fills a table. A failed QCOMPARE or QVERIFY returns from the slot at once, so clean-up
// that must happen stands before the checks.
class TestTextAppender : public QObject
{
    Q_OBJECT

private slots:
    void appendUrls_data();
    void appendUrls();
    void appendAcrossDefaultChunks();
    void appendRefusedTarget_data();
    void appendRefusedTarget();
    void appendKeepsTheSameFile_data();
    void appendKeepsTheSameFile();
    void appendRefusesReadOnly_data();
    void appendRefusesReadOnly();
    void appendInUnwritableFolder_data();
    void appendInUnwritableFolder();
    void appendKeepsAnotherWritersLines_data();
    void appendKeepsAnotherWritersLines();
    void appendInterruptedKeepsWholeText_data();
    void appendInterruptedKeepsWholeText();
    void appendThroughSymlink();
    void appendFullDisk();
    void appendKilledAtEveryStep_data();
    void appendKilledAtEveryStep();
    void appendBlockStaysWholeBesideLogger();
    void appendWaitsForAHalfWrittenLine();
    void appendKilledWhenTheFileGrows();
    void journalOfAnotherUserNeverApplied_data();
    void journalOfAnotherUserNeverApplied();
    void anotherUserCannotBlockASave();
    void journalIsPrivate_data();
    void journalIsPrivate();
    void savesThatMeetTakeTurns_data();
    void savesThatMeetTakeTurns();
    void writeLockOfAnotherRefusesTheSave();
    void appendOnlyFile_data();
    void appendOnlyFile();
    void utf16TargetGainsLinesInItsEncoding_data();
    void utf16TargetGainsLinesInItsEncoding();

    // Output targets the window can be pointed at but that cannot take a file. Checked on the
    // writers the Save command uses.
    void targetsThatCannotBeWritten()
    {
        // The folder stays empty to the end: neither refused target may leave a file, or part of
        // the deep path, behind.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A device passes as an existing file in the target field; it is refused, not opened.
        QCOMPARE(AppendText("/dev/full", {"http://u/"}),
                 std::string("Cannot open file \"/dev/full\". Not a regular file"));

        // A folder path beyond what the system takes: the name is refused before any write.
        const std::string deep =
            dir.path().toStdString() + QString("/d").repeated(PATH_MAX / 2).toStdString();
        // With PATH_MAX at 4096, "/d" is repeated 2048 times, which is 4096 characters before the
        // folder's own path is counted. The limit includes the closing NUL, so the name is too
        // long wherever the temporary folder lies.
        const SaveStatus result = SaveShortcuts(deep, {{"URL 1", "http://one/"}});
        QCOMPARE(result.saved, std::size_t(0));
        QCOMPARE(result.Message(),
                 "Cannot create file \"" + deep + "/URL 1.url\". " + std::strerror(ENAMETOOLONG));
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

void TestTextAppender::appendUrls_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArrayList>("urls");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("chunkSize");

    // Each row follows the same rules: the text before the first NUL gets CR LF ends, an open last
    // line is closed, then come an empty line and the addresses. Bytes from the first NUL on stay
    // as they were. In "NUL first" there is no line to close, so the result starts directly with
    // the empty line.
    struct Case
    {
        const char* name;
        QByteArray before;
        QByteArrayList urls;
        QByteArray after;
    };
    const QByteArrayList one = {"http://u/"};
    const Case cases[] = {
        {"empty file", "", one, "\r\nhttp://u/\r\n"},
        {"last line without end", "a\r\nb", one, "a\r\nb\r\n\r\nhttp://u/\r\n"},
        {"LF only", "a\nb\n", one, "a\r\nb\r\n\r\nhttp://u/\r\n"},
        {"CR only", "a\rb\r", one, "a\r\nb\r\n\r\nhttp://u/\r\n"},
        {"CR LF", "a\r\nb\r\n", one, "a\r\nb\r\n\r\nhttp://u/\r\n"},
        {"mixed", "a\r\n\nb\r\rc\n\r", one, "a\r\n\r\nb\r\n\r\nc\r\n\r\n\r\nhttp://u/\r\n"},
        {"LF CR is two ends", "a\n\rb", one, "a\r\n\r\nb\r\n\r\nhttp://u/\r\n"},
        {"one empty line", "\r\n", one, "\r\n\r\nhttp://u/\r\n"},
        {"empty lines at the end", "a\n\n", one, "a\r\n\r\n\r\nhttp://u/\r\n"},
        {"NUL with bytes after", Bytes("a\nb\0c\r\nd\0e\n"), one,
         Bytes("a\r\nb\r\n\r\nhttp://u/\r\n\0c\r\nd\0e\n")},
        {"NUL after CR", Bytes("a\r\0\nx"), one, Bytes("a\r\n\r\nhttp://u/\r\n\0\nx")},
        {"NUL first", Bytes("\0a\r\n"), one, Bytes("\r\nhttp://u/\r\n\0a\r\n")},
        {"NUL last", Bytes("a\0"), one, Bytes("a\r\n\r\nhttp://u/\r\n\0")},
        {"several URLs",
         "log line\n",
         {"http://a/", "http://b/x?y", "http://a/"},
         "log line\r\n\r\nhttp://a/\r\nhttp://b/x?y\r\nhttp://a/\r\n"},
        {"high bytes kept", "\xc3\xde\x82\xa0\n", one, "\xc3\xde\x82\xa0\r\n\r\nhttp://u/\r\n"},
        {"no URLs", "a", {}, "a\r\n\r\n"},
    };
    for (const Case& c : cases) {
        // Tiny chunks put a line end or a NUL on either side of a read. With chunk 2, "a\r\nb\r\n"
        // is cut into "a\r", "\nb" and "\r\n", so the first CR and LF arrive apart and must still
        // count as one end. The 0 means that no size is passed, which tests the default.
        for (int chunkSize : {1, 2, 3, 0}) {
            const QByteArray chunkName = chunkSize ? QByteArray::number(chunkSize) : "default";
            QTest::addRow("%s, chunk %s", c.name, chunkName.constData())
                << c.before << c.urls << c.after << chunkSize;
        }
    }
}

void TestTextAppender::appendUrls()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArrayList, urls);
    QFETCH(QByteArray, after);
    QFETCH(int, chunkSize);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("out.txt");
    QVERIFY(WriteAll(path, before));

    // The views only point into the bytes of `urls`, so that list must stay alive and unchanged
    // until the append returns.
    std::vector<std::string_view> views;
    for (const QByteArray& url : urls)
        views.emplace_back(url.constData(), std::size_t(url.size()));
    const std::string error = chunkSize ? AppendText(Std(path), views, std::size_t(chunkSize))
                                        : AppendText(Std(path), views);
    QCOMPARE(error, std::string());
    QCOMPARE(ReadAll(path), after);
    // The folder holds the target alone, so a journal or helper file left after a successful save
    // fails the row.
    QCOMPARE(Tree(dir.path()), QStringList{"out.txt"});
}

// A CR LF that straddles the end of a full-size read is still one line end.
void TestTextAppender::appendAcrossDefaultChunks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("big.log");
    const qsizetype chunk = qsizetype(kTextAppendChunkSize);
    // One byte less than a chunk, so that the CR written after it is the last byte of the first
    // full read and its LF the first byte of the second.
    const QByteArray first(chunk - 1, 'x');
    const QByteArray second(chunk, 'y');
    // The part after the NUL is a whole chunk long, so the tail that must be moved behind the new
    // lines does not fit in the read that finds the NUL.
    QVERIFY(WriteAll(path, first + "\r\n" + second + "\n" + Bytes("\0") + QByteArray(chunk, 'z')));

    QCOMPARE(AppendText(Std(path), {"http://u/"}), std::string());
    QCOMPARE(ReadAll(path), first + "\r\n" + second + "\r\n\r\nhttp://u/\r\n" + Bytes("\0") +
                                QByteArray(chunk, 'z'));
}

void TestTextAppender::appendRefusedTarget_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("reason");

    // The reasons are taken from strerror, not spelled out, so the rows hold whatever wording the
    // C library gives.
    QTest::newRow("missing") << "missing.txt" << QByteArray(std::strerror(ENOENT));
    QTest::newRow("folder") << "folder" << QByteArray(std::strerror(EISDIR));
    QTest::newRow("under a file") << "plain.txt/x.txt" << QByteArray(std::strerror(ENOTDIR));
    QTest::newRow("pipe") << "pipe" << QByteArray("Not a regular file");
}

void TestTextAppender::appendRefusedTarget()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QVERIFY(WriteAll(dir.filePath("plain.txt"), "keep\n"));
    // Opening a pipe for writing alone normally waits for a reader. A save that opened this one
    // plainly before checking its type would hang the test instead of failing it.
    QCOMPARE(::mkfifo(qPrintable(dir.filePath("pipe")), 0600), 0);
    // Taken after the set-up and compared after the save, so it also shows that the missing target
    // was not created by the attempt.
    const QStringList before = Tree(dir.path());

    const std::string path = Std(dir.filePath(name));
    QCOMPARE(AppendText(path, {"http://u/"}),
             "Cannot open file \"" + path + "\". " + reason.toStdString());
    QCOMPARE(Tree(dir.path()), before);
    QCOMPARE(ReadAll(dir.filePath("plain.txt")), QByteArray("keep\n"));
}

// The target stays the same file: a hard link sees the new text, owner, group and mode stay,
// and no other file is left in the folder.
void TestTextAppender::appendKeepsTheSameFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("CR LF text, appended")
        << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n\r\nhttp://u/\r\n");
    // Closing the open last line needs only bytes after the old text, so this row still counts as
    // appending: "\r\n" ends the line "b", and the block brings its own empty line.
    QTest::newRow("last line open, appended")
        << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n\r\nhttp://u/\r\n");
    QTest::newRow("LF text, rewritten")
        << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n\r\nhttp://u/\r\n");
    QTest::newRow("NUL, rewritten") << Bytes("a\r\n\0b") << Bytes("a\r\n\r\nhttp://u/\r\n\0b");
}

void TestTextAppender::appendKeepsTheSameFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = Std(dir.filePath("out.txt"));
    QVERIFY(WriteAll(dir.filePath("out.txt"), before));
    // Both names lead to one inode. A save that put a new file in place by renaming would leave
    // the old text under link.txt, which the reads at the end would show.
    QCOMPARE(::link(path.c_str(), Std(dir.filePath("link.txt")).c_str()), 0);
    QCOMPARE(::chmod(path.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    // A file made anew by root would belong to root, so ids other than root's are needed to notice
    // it. Without root the file keeps the user's own ids, and the inode check carries the proof.
    if (root)
        QCOMPARE(::chown(path.c_str(), 1234, 5678), 0);
    struct stat old
    {
    };
    QCOMPARE(::stat(path.c_str(), &old), 0);

    QCOMPARE(AppendText(path, {"http://u/"}), std::string());
    struct stat st
    {
    };
    QCOMPARE(::stat(path.c_str(), &st), 0);
    QCOMPARE(st.st_ino, old.st_ino);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(st.st_uid, old.st_uid);
    QCOMPARE(st.st_gid, old.st_gid);
    QCOMPARE(ReadAll(dir.filePath("out.txt")), after);
    QCOMPARE(ReadAll(dir.filePath("link.txt")), after);
    QCOMPARE(Tree(dir.path()), (QStringList{"link.txt", "out.txt"}));
}

// A file no one may write is read-only, even for root; it stays as it was.
void TestTextAppender::appendRefusesReadOnly_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("mode");

    // None of these modes has a write bit. The last has no read bit either, so the refusal must be
    // the same when the file cannot even be read.
    for (const int mode : {0444, 0400, 0}) {
        QTest::addRow("CR LF, mode %o", mode) << QByteArray("a\r\n") << mode;
        QTest::addRow("LF, mode %o", mode) << QByteArray("a\n") << mode;
    }
}

void TestTextAppender::appendRefusesReadOnly()
{
    QFETCH(QByteArray, before);
    QFETCH(int, mode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = Std(dir.filePath("out.txt"));
    QVERIFY(WriteAll(dir.filePath("out.txt"), before));
    QCOMPARE(::chmod(path.c_str(), mode_t(mode)), 0);

    // Root's open is not stopped by permission bits, so when the tests run as root this message
    // can only come from a look at the mode itself.
    QCOMPARE(AppendText(path, {"http://u/"}),
             "Cannot open file \"" + path + "\". " + std::strerror(EACCES));
    // Mode 0 would stop a plain user from reading the file back, so access is restored before its
    // bytes are compared.
    QCOMPARE(::chmod(path.c_str(), 0600), 0);
    QCOMPARE(ReadAll(dir.filePath("out.txt")), before);
    QCOMPARE(Tree(dir.path()), QStringList{"out.txt"});
}

// A writable file in a folder the user may not write to is appended to all the same.
void TestTextAppender::appendInUnwritableFolder_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("CR LF, appended") << QByteArray("a\r\n");
    QTest::newRow("LF, rewritten") << QByteArray("a\n");
}

void TestTextAppender::appendInUnwritableFolder()
{
    QFETCH(QByteArray, before);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // QTemporaryDir makes its folder for the owner only. The unprivileged child needs search
    // permission on it to reach the file inside.
    QCOMPARE(::chmod(qPrintable(dir.path()), 0755), 0);
    QVERIFY(QDir(dir.path()).mkdir("shut"));
    const std::string path = Std(dir.filePath("shut/urls.txt"));
    QVERIFY(WriteAll(dir.filePath("shut/urls.txt"), before));
    // The file belongs to whoever runs the tests, so under root the child can write it only
    // through the bits for others.
    QCOMPARE(::chmod(path.c_str(), 0666), 0);
    // Without write permission on the folder, nothing can be created beside the file, not even by
    // the owner when the owner is a plain user. The save has to do without a neighbour file.
    QCOMPARE(::chmod(qPrintable(dir.filePath("shut")), 0555), 0);

    const std::string error = AsPlainUser([&] { return AppendText(path, {"http://u/"}); });
    // The mode goes back before the first check: a failed check returns at once, and a plain user
    // could not remove the temporary folder's contents while "shut" is closed to writing.
    QCOMPARE(::chmod(qPrintable(dir.filePath("shut")), 0755), 0);
    QCOMPARE(error, std::string());
    QCOMPARE(ReadAll(dir.filePath("shut/urls.txt")), QByteArray("a\r\n\r\nhttp://u/\r\n"));
    QCOMPARE(Tree(dir.path()), (QStringList{"shut", "shut/urls.txt"}));
}

// Lines another program adds to the file while the URLs are appended are kept.
void TestTextAppender::appendKeepsAnotherWritersLines_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // Here the logger's line comes while the new lines are being sized, before any of them is
    // written, so it lies before the block. It keeps its bare LF, since an append does not touch
    // bytes that are already there.
    QTest::newRow("CR LF, appended")
        << QByteArray("a\r\n") << QByteArray("a\r\nlogger line\n\r\nhttp://u/\r\nhttp://v/\r\n");
    // In a rewrite, the logger's line is added behind the old text while the new text is being
    // made. It has to be carried over to the end of the result, again with its own LF.
    QTest::newRow("LF, rewritten")
        << QByteArray("a\n") << QByteArray("a\r\n\r\nhttp://u/\r\nhttp://v/\r\nlogger line\n");
}

void TestTextAppender::appendKeepsAnotherWritersLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("app.log");
    QVERIFY(WriteAll(path, before));
    QFile logger(path);
    // Append mode puts each write at the end the file has at that moment, and without buffering
    // the line is in the file before the callback returns. A buffered line would arrive too late
    // to meet the save.
    QVERIFY(logger.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));

    const std::vector<std::string_view> urls = {"http://u/", "http://v/"};
    bool logged = false;
    // The callback may be asked for the same address more than once, so `logged` lets the line
    // through a single time. The 12 is the length of "logger line" with its LF; a short write
    // leaves the flag false and fails the check below.
    const std::string error = AppendText(Std(path), urls.size(), [&](std::size_t i) {
        if (!logged)
            logged = logger.write("logger line\n") == 12;
        return urls[i];
    });
    QCOMPARE(error, std::string());
    QVERIFY(logged);
    QCOMPARE(ReadAll(path), after);
}

void TestTextAppender::appendInterruptedKeepsWholeText_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<int>("signalAtCall");
    // Well over one write buffer of lines, so that some are on disk when the signal comes.
    constexpr int count = 40000;
    // The lines are asked for twice when only new bytes are appended (sized, then written).
    QTest::newRow("appending in place, SIGTERM") << QByteArray("kept\r\n") << count + count / 2;
    // Call 20000 falls half way through the first pass over the addresses. The row above uses call
    // 60000, which is 20000 calls into the second pass, when the lines are being written.
    QTest::newRow("rewriting, SIGINT") << QByteArray("kept\n") << count / 2;
}

// A signal while the new lines are written leaves the old text or the whole new text.
void TestTextAppender::appendInterruptedKeepsWholeText()
{
    QFETCH(QByteArray, old);
    QFETCH(int, signalAtCall);
    // This must match the count in the data slot, because the signal is chosen and placed relative
    // to it.
    constexpr int count = 40000;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("urls.txt");
    QVERIFY(WriteAll(path, old));
    std::vector<std::string> urls;
    // Going to LF first and then to CR LF keeps ends that are already CR LF from being doubled:
    // "kept\r\n" and "kept\n" both become "kept\r\n".
    QByteArray whole = old;
    whole.replace("\r\n", "\n").replace("\n", "\r\n");
    whole += "\r\n";
    for (int i = 0; i < count; ++i) {
        urls.push_back("http://example.org/a/fairly/long/path/to/item/" + std::to_string(i));
        whole += QByteArray::fromStdString(urls.back()) + "\r\n";
    }

    const pid_t pid = ::fork();
    if (pid == 0) {
        // The handlers are set in the child alone, before the save starts, so the test process
        // keeps its normal reaction to signals.
        RemovePendingFilesOnSignals();
        int calls = 0;
        // The call number tells the two rows apart: 60000 is above the count and gets SIGTERM,
        // 20000 is below it and gets SIGINT.
        const int sig = signalAtCall > count ? SIGTERM : SIGINT;
        (void)AppendText(Std(path), urls.size(), [&](std::size_t i) {
            if (++calls == signalAtCall)
                ::raise(sig);
            return std::string_view(urls[i]);
        });
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    // The child must die from the signal. A normal exit would mean that the signal was swallowed
    // or that its call was never reached, and the checks below would then prove nothing about
    // interruption.
    QVERIFY(WIFSIGNALED(status));
    const QByteArray now = ReadAll(path);
    QVERIFY2(now == old || now == whole, "the target holds neither the old nor the new text");
    // Besides the target nothing may remain, so whatever the save had under way in this folder
    // must be gone once the signal has ended it.
    QCOMPARE(Tree(dir.path()), QStringList{"urls.txt"});
}

void TestTextAppender::appendThroughSymlink()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("real"));
    QVERIFY(WriteAll(dir.filePath("real/urls.txt"), "a\n"));
    const std::string link = Std(dir.filePath("link.txt"));
    // The link's target is relative, so it is resolved from the folder that holds the link, not
    // from the working folder of the test.
    QCOMPARE(::symlink("real/urls.txt", link.c_str()), 0);

    QCOMPARE(AppendText(link, {"http://u/"}), std::string());
    struct stat st
    {
    };
    // lstat looks at the link itself. stat would follow it and report a regular file whether or
    // not the link had survived.
    QCOMPARE(::lstat(link.c_str(), &st), 0);
    QVERIFY(S_ISLNK(st.st_mode));
    QCOMPARE(QFile::symLinkTarget(dir.filePath("link.txt")), dir.filePath("real/urls.txt"));
    QCOMPARE(ReadAll(dir.filePath("real/urls.txt")), QByteArray("a\r\n\r\nhttp://u/\r\n"));
    QCOMPARE(Tree(dir.path()), (QStringList{"link.txt", "real", "real/urls.txt"}));
}

void TestTextAppender::appendFullDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The small file system is mounted over the temporary folder, which takes rights that not
    // every user or container has, hence the skip with its reason.
    SmallDisk disk(dir.path());
    if (!disk.Mounted())
        QSKIP(qPrintable(QString("cannot mount a small file system: ") + disk.Reason()));

    // The old content takes most of the 16 KiB, so its replacement cannot fit beside it.
    QByteArray old;
    // Each line carries the offset at which it starts, and the loop stops at the first line end at
    // or past 10000 bytes. The LF ends matter: they force a rewrite, where CR LF text would need
    // only a few more bytes.
    while (old.size() < 10000)
        old += "line " + QByteArray::number(old.size()) + "\n";
    const QString path = dir.filePath("urls.txt");
    QVERIFY(WriteAll(path, old));
    QCOMPARE(::chmod(qPrintable(path), 0640), 0);

    QCOMPARE(AppendText(Std(path), {"http://u/"}),
             "Cannot write file \"" + Std(path) + "\". " + std::strerror(ENOSPC));
    // Running out of space must leave every old byte in place, LF ends included, so no part of the
    // conversion may show.
    QCOMPARE(ReadAll(path), old);
    struct stat st
    {
    };
    QCOMPARE(::stat(qPrintable(path), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(Tree(dir.path()), QStringList{"urls.txt"});
}

void TestTextAppender::appendKilledAtEveryStep_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<bool>("logger");
    QByteArray lf;
    // The sixty lines come to 710 bytes, so with the 64-byte chunks used by the test the old text
    // is read in about a dozen pieces.
    for (int i = 0; i < 60; ++i)
        lf += "old line " + QByteArray::number(i) + "\n";
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    QTest::newRow("LF, rewritten") << lf << false;
    QTest::newRow("LF, rewritten, logger writing") << lf << true;
    QTest::newRow("CR LF, appended") << crlf << false;
    QTest::newRow("CR LF, appended, logger writing") << crlf << true;
    // Only "a" and "b" lie before the NUL and get CR LF ends. All the lines after it must keep
    // their LF, although they look like lines to convert.
    QTest::newRow("NUL, rewritten, logger writing") << Bytes("a\nb\0c\n") + lf << true;
}

namespace {

// The hook is a plain function with no room for state, so it works on globals. They are set in the
// forked child only; in the test process they keep these values, where 0 means no kill and -1
// means no logger.
int g_killAtStep = 0;
int g_steps = 0;
int g_loggerFd = -1;

// Stands in for another program: a line of its own at each step, then SIGKILL at the chosen one.
void LogAndMaybeDie(const char*)
{
    ++g_steps;
    if (g_loggerFd >= 0) {
        const std::string line = "logger line " + std::to_string(g_steps) + "\n";
        (void)!::write(g_loggerFd, line.data(), line.size());
    }
    if (g_steps == g_killAtStep)
        ::raise(SIGKILL);
}

// One more save, as the next one after an interruption: "" or the message; `notice` as it says.
std::string AppendSecond(const std::string& path, std::string& notice)
{
    const Expected<void> done =
        AppendUrlsToTextFile(path, {"http://second/"}, kTextAppendChunkSize, &notice);
    return done ? std::string() : done.error().Message();
}

// The text without the logger's lines (in whatever line ends a later save gave them); the lines
// found go to `found`.
QByteArray WithoutLoggerLines(QByteArray text, QList<int>& found)
{
    // The \r is optional because a rewrite may turn the logger's LF into CR LF. The number is
    // captured so that lost and doubled lines can be told apart.
    static const QRegularExpression line("logger line (\\d+)\r?\n");
    QByteArray rest;
    // Latin-1 turns each byte into one character, so match positions in the string are also byte
    // positions in `text`. UTF-8 decoding would shift them.
    const QString asText = QString::fromLatin1(text);
    qsizetype at = 0;
    for (auto it = line.globalMatch(asText); it.hasNext();) {
        const auto match = it.next();
        rest += text.mid(at, match.capturedStart() - at);
        at = match.capturedEnd();
        found << match.captured(1).toInt();
    }
    return rest + text.mid(at);
}

} // namespace

// SIGKILL at every step of a save (and a logger appending at each): the file holds the old or
// the whole new text, or a journal does and the next save completes it and says so. No logger
// line is lost, and the next save finds the file as if the first had run whole or not at all.
void TestTextAppender::appendKilledAtEveryStep()
{
    QFETCH(QByteArray, old);
    QFETCH(bool, logger);
    std::vector<std::string> urls;
    for (int i = 0; i < 50; ++i)
        urls.push_back("http://example.org/path/" + std::to_string(i));
    // The expected result is worked out here without help from the code under test. The text is
    // split at its first NUL and only the front part is converted and closed: "a\nb\0c\n" gives
    // "a\r\nb\r\n" and the rest "\0c\n".
    const auto converted = [](QByteArray text) {
        const qsizetype nul = text.indexOf('\0');
        QByteArray rest = nul < 0 ? QByteArray() : text.mid(nul);
        text = text.left(nul < 0 ? text.size() : nul);
        text.replace("\r\n", "\n").replace("\n", "\r\n");
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += "\r\n";
        return std::pair(text, rest);
    };
    QByteArray block = "\r\n";
    for (const std::string& url : urls)
        block += QByteArray::fromStdString(url) + "\r\n";
    const auto [oldLines, oldRest] = converted(old);
    const QByteArray whole = oldLines + block + oldRest;
    const QByteArray second = "\r\nhttp://second/\r\n";

    bool finished = false;
    // The number of steps in a save is not known beforehand. The kill moves one step later each
    // time, on a fresh folder, until a child gets through to its own exit; that last run checks
    // the undisturbed save too.
    for (int killAt = 1; !finished; ++killAt) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("urls.txt");
        QVERIFY(WriteAll(path, old));
        const pid_t pid = ::fork();
        if (pid == 0) {
            g_killAtStep = killAt;
            // The logger's descriptor is opened in the child before the save begins, and dies with
            // it. O_APPEND puts its lines at the current end, as a real logger would.
            if (logger)
                g_loggerFd = ::open(qPrintable(path), O_WRONLY | O_APPEND);
            SetTextAppendStepHook(LogAndMaybeDie);
            std::vector<std::string_view> views(urls.begin(), urls.end());
            const bool ok = AppendText(Std(path), views, 64).empty();
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        // Only two ends are accepted: a clean exit with success, which also ends the loop, or
        // death by the SIGKILL that the hook raised. A save that reports an error fails the test.
        if (WIFEXITED(status)) {
            QCOMPARE(WEXITSTATUS(status), 0);
            finished = true;
        } else {
            QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        }
        // Looked up before the next save, because that save removes the journal. Its presence
        // decides what the target may hold now and what the notice must say.
        const bool journal = QFile::exists(dir.filePath(".urls.txt.harvix-journal"));
        QList<int> logged;
        const QByteArray now = WithoutLoggerLines(ReadAll(path), logged);
        // With a journal left, the target may be caught in the middle of a change, so its bytes
        // are not judged yet. Without one, nothing could repair it, so it must already be wholly
        // old or wholly new.
        if (!journal)
            QVERIFY2(
                now == old || now == whole,
                qPrintable(QString("killed at step %1: neither old nor new text").arg(killAt)));

        std::string notice;
        QCOMPARE(AppendSecond(Std(path), notice), std::string());
        QCOMPARE(notice, journal ? "An interrupted save to \"" + Std(path) + "\" was completed"
                                 : std::string());
        // The list from the first look is dropped, so the numbers checked below come from the file
        // as the second save left it.
        logged.clear();
        const QByteArray after = WithoutLoggerLines(ReadAll(path), logged);
        // A first save counts as done either when its journal will be completed or when its whole
        // text was already in place. Otherwise the second save starts from the old text and
        // converts the line ends itself, which is why the other branch still uses `oldLines`.
        const bool firstDone = journal || now == whole;
        // The next save's lines go before the first NUL.
        QByteArray expected = firstDone ? whole : oldLines + oldRest;
        expected.insert(expected.indexOf('\0') < 0 ? expected.size() : expected.indexOf('\0'),
                        second);
        QVERIFY2(after == expected,
                 qPrintable(QString("killed at step %1: after the next save: %2")
                                .arg(killAt)
                                .arg(QString::fromLatin1(after.toPercentEncoding("\n")))));
        // Logger lines can end up before or after a block, so their order in the file is not
        // fixed. Sorting leaves the question of whether each number is there exactly once.
        std::sort(logged.begin(), logged.end());
        QList<int> all;
        // A killed child logged one line for each step up to killAt, so 1 to killAt must all be
        // there. In the finished run the number of steps is unknown, so the list is checked
        // against its own length: from 1, with no gap and no double.
        for (int i = 1; i <= (finished ? logged.size() : killAt); ++i)
            all << i;
        if (logger)
            QCOMPARE(logged, all);
        QCOMPARE(Tree(dir.path()), QStringList{"urls.txt"});
        // A bound for the loop: if a kill still lands after this many steps, the test fails
        // instead of going on without end.
        QVERIFY2(killAt < 500, "the save never finished");
    }
}

// Another program appending lines all the time: every one of its lines is kept, and the new
// lines stay one block, with its lines before or after it.
void TestTextAppender::appendBlockStaysWholeBesideLogger()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("app.log");
    QVERIFY(WriteAll(path, "start\r\n"));
    std::vector<std::string> urls;
    QByteArray block = "\r\n";
    // So many addresses keep the save busy long enough for the logger to write many lines in the
    // meantime.
    for (int i = 0; i < 200000; ++i) {
        urls.push_back("http://example.org/a/fairly/long/path/" + std::to_string(i));
        block += QByteArray::fromStdString(urls.back()) + "\r\n";
    }
    // The parent waits for a byte on this pipe, sent after the logger has opened the file, so that
    // the save does not run before the other writer is there.
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(qPrintable(path), O_WRONLY | O_APPEND);
        (void)!::write(ready[1], "x", 1);
        // The loop has no end of its own; the parent kills the child after the save. A short write
        // leaves with code 1, so that no further line follows a broken one.
        for (int i = 0;; ++i) {
            const std::string line = "logger " + std::to_string(i) + "\r\n";
            if (::write(fd, line.data(), line.size()) != ssize_t(line.size()))
                ::_exit(1);
        }
    }
    char x = 0;
    QCOMPARE(::read(ready[0], &x, 1), ssize_t(1));
    ::close(ready[0]);
    ::close(ready[1]);
    std::vector<std::string_view> views(urls.begin(), urls.end());
    const std::string error = AppendText(Std(path), views);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    QCOMPARE(error, std::string());

    QByteArray text = ReadAll(path);
    // The block is looked for as one run of bytes, so a single logger line inside it makes the
    // search fail. Once it is cut out, what is left must be the start line and the logger's lines
    // alone.
    const qsizetype at = text.indexOf(block);
    QVERIFY2(at >= 0, "the new lines are not one block");
    text.remove(at, block.size());
    QVERIFY(text.startsWith("start\r\n"));
    // The 7 skips "start\r\n". Splitting at LF leaves the CR on each line, which is why it is part
    // of the comparison below.
    const QList<QByteArray> lines = text.mid(7).split('\n');
    // The last piece is what follows the final LF, so it is left out. The numbers must run from 0
    // in order, which shows a lost, doubled or moved line at once.
    for (int i = 0; i + 1 < lines.size(); ++i)
        QCOMPARE(lines[i], "logger " + QByteArray::number(i) + "\r");
}

// Another program's line caught half written when the old text is read: its end follows at
// once, and the new block must not start with a line end of its own too.
void TestTextAppender::appendWaitsForAHalfWrittenLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The hook lambda has no captures, so that it can be passed as a plain function. It reaches
    // the path because a static variable needs no capture.
    static QString path;
    path = dir.filePath("app.log");
    QVERIFY(WriteAll(path, "start\r\nhalf"));
    // The save runs in this process, so the hook can finish the logger's line at the "read" step,
    // after "half" was seen without an end. A save that trusted that first look would add a CR LF
    // of its own and leave one empty line too many.
    SetTextAppendStepHook([](const char* step) {
        if (std::strcmp(step, "read") == 0) {
            QFile file(path);
            if (file.open(QIODevice::Append))
                file.write(" written\r\n");
        }
    });
    const std::string error = AppendText(Std(path), {"http://u/"});
    // The hook is a process-wide setting and no fork shields the other tests here, so it is
    // cleared before the checks, which may return early.
    SetTextAppendStepHook(nullptr);
    QCOMPARE(error, std::string());
    QCOMPARE(ReadAll(path), QByteArray("start\r\nhalf written\r\n\r\nhttp://u/\r\n"));
}

// SIGKILL as soon as the file's size changes, with no help from inside the save: the next save
// finds the old text, or completes the interrupted save from its journal.
void TestTextAppender::appendKilledWhenTheFileGrows()
{
    // The large LF text forces a rewrite that takes a while, which gives the kill from outside a
    // chance to land in the middle of it.
    QByteArray old;
    for (int i = 0; i < 200000; ++i)
        old += "log line " + QByteArray::number(i) + "\n";
    std::vector<std::string> urls;
    QByteArray block = "\r\n";
    for (int i = 0; i < 20000; ++i) {
        urls.push_back("http://example.org/killed/" + std::to_string(i));
        block += QByteArray::fromStdString(urls.back()) + "\r\n";
    }
    QByteArray oldLines = old;
    oldLines.replace("\n", "\r\n");
    const QByteArray second = "\r\nhttp://second/\r\n";

    // The moment of the kill depends on scheduling, so several runs give it the chance to fall at
    // different points.
    for (int run = 0; run < 3; ++run) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("urls.txt");
        QVERIFY(WriteAll(path, old));
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<std::string_view> views(urls.begin(), urls.end());
            ::_exit(AppendText(Std(path), views).empty() ? 0 : 1);
        }
        struct stat st
        {
        };
        int status = 0;
        // This polls without sleeping, to react as soon as the size differs. With WNOHANG, waitpid
        // gives 0 while the child runs, so the loop also ends when the save is over before a
        // change was seen.
        while (::stat(qPrintable(path), &st) == 0 && st.st_size == old.size() &&
               ::waitpid(pid, &status, WNOHANG) == 0) {
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);

        std::string notice;
        QCOMPARE(AppendSecond(Std(path), notice), std::string());
        const QByteArray after = ReadAll(path);
        // Two results are allowed: the first block and then the second, or the second alone. The
        // old lines have CR LF ends in both, since the second save converts them if the first did
        // not.
        QVERIFY2(after == oldLines + block + second || after == oldLines + second,
                 "after SIGKILL and the next save, the file is neither old nor new text");
        // A notice claims that the interrupted save was completed, so the first block must then be
        // there. An empty notice proves neither case, because the first save may have finished
        // before the kill.
        if (!notice.empty())
            QCOMPARE(after, oldLines + block + second);
        QCOMPARE(Tree(dir.path()), QStringList{"urls.txt"});
    }
}

namespace {

// Leaves the journal of a save of `urls` to `path` that SIGKILL cut short just after the journal
// was made lasting: the one a later save would complete. Its name, or "" when none was left.
QString JournalOfKilledSave(const QString& path, const std::vector<std::string_view>& urls,
                            mode_t umaskInChild = 022)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::umask(umaskInChild);
        // Set after the fork, so the kill strikes only the child, and the process that goes on
        // with the test has no hook. The save stops at the step called "journal", before the
        // target has changed.
        SetTextAppendStepHook([](const char* step) {
            if (std::strcmp(step, "journal") == 0)
                ::raise(SIGKILL);
        });
        (void)AppendText(Std(path), urls);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The journal lies in the target's folder under a hidden name made from the file's own: for
    // keep.txt it is .keep.txt.harvix-journal.
    const QString journal =
        QFileInfo(path).dir().filePath("." + QFileInfo(path).fileName() + ".harvix-journal");
    // Both conditions are needed. A child that was not killed ran the save to its end, and one
    // killed without leaving the file gives the caller nothing to work with.
    return WIFSIGNALED(status) && QFile::exists(journal) ? journal : QString();
}

std::string DeviceAndInode(const QString& path)
{
    struct stat st
    {
    };
    // stat follows links, so the numbers are those of the file itself, whatever name leads to it.
    // Device 5 and inode 77 give "5-77", the tail of the journal names that the tests place under
    // /tmp.
    if (::stat(qPrintable(path), &st) != 0)
        return {};
    return std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

} // namespace

// A journal that another user could have planted or changed is never applied: not in a shared
// folder (the temporary folder, or the target's own when others may write it), not another
// user's, not readable by others, not a link. It is left as it is.
void TestTextAppender::journalOfAnotherUserNeverApplied_data()
{
    QTest::addColumn<QString>("place");
    // False means that the planted journal lies where it is simply passed over, so the save goes
    // ahead. True means that it holds the name the save would use itself, so the save stops with a
    // message.
    QTest::addColumn<bool>("refused");

    QTest::newRow("in /tmp, another user's, 0666") << "tmp" << false;
    QTest::newRow("beside, in a folder others may write") << "shared" << false;
    QTest::newRow("beside, another user's") << "owner" << true;
    QTest::newRow("beside, mode 0644") << "mode" << true;
    QTest::newRow("beside, a symbolic link") << "link" << true;
}

void TestTextAppender::journalOfAnotherUserNeverApplied()
{
    QFETCH(QString, place);
    QFETCH(bool, refused);
    if (::geteuid() != 0 && (place == "tmp" || place == "owner"))
        QSKIP("giving a file to another user needs root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("keep"));
    const QString path = dir.filePath("keep/keep.txt");
    QVERIFY(WriteAll(path, "mine\n"));
    QCOMPARE(::chmod(qPrintable(path), 0644), 0);
    QString journal = JournalOfKilledSave(path, {"http://attacker.example/"});
    QVERIFY(!journal.isEmpty());
    // At this step the file is still unchanged. If the first address shows up later, it can only
    // have come from the planted journal.
    QCOMPARE(ReadAll(path), QByteArray("mine\n"));

    std::string planted;
    if (place == "tmp") {
        planted = "/tmp/harvix-journal-" + DeviceAndInode(path);
        QCOMPARE(::rename(qPrintable(journal), planted.c_str()), 0);
    } else if (place == "link") {
        // The journal's bytes, owner and mode stay as the user's own save made them, so in this
        // row the link is the only thing left to object to.
        const QString elsewhere = dir.filePath("elsewhere");
        QCOMPARE(::rename(qPrintable(journal), qPrintable(elsewhere)), 0);
        QCOMPARE(::symlink(qPrintable(elsewhere), qPrintable(journal)), 0);
        planted = Std(journal);
    } else {
        planted = Std(journal);
    }
    if (place == "tmp" || place == "shared" || place == "owner")
        QCOMPARE(::chown(planted.c_str(), 65534, 65534), 0);
    // chmod follows links and would change the file behind this one, adding a second reason for
    // refusal. The "mode" row gets 0644 and keeps its owner, so that it too tests a single fault.
    if (place != "link")
        QCOMPARE(::chmod(planted.c_str(), place == "mode" ? 0644 : 0666), 0);
    // The journal stays beside the file, but its folder is now open for others to write, so a file
    // there could have come from anyone.
    if (place == "shared")
        QCOMPARE(::chmod(qPrintable(dir.filePath("keep")), 01777), 0);
    const QByteArray plantedBytes = ReadAll(QString::fromStdString(planted));

    std::string notice;
    const Expected<void> done =
        AppendUrlsToTextFile(Std(path), {"http://mine.example/"}, kTextAppendChunkSize, &notice);
    // All results are gathered before the first check. The file in /tmp lies outside the temporary
    // folder, so a check that failed before the unlink would leave it there for good.
    const QByteArray after = ReadAll(path);
    const QByteArray left = ReadAll(QString::fromStdString(planted));
    if (place == "tmp")
        ::unlink(planted.c_str());
    QCOMPARE(notice, std::string());
    QVERIFY(!after.contains("attacker"));
    QCOMPARE(left, plantedBytes);
    // A refusal must change nothing, down to the LF end. When the journal is passed over, the
    // result is the user's own save alone, with no trace of the first address and no notice.
    if (refused) {
        QVERIFY(!done);
        QCOMPARE(done.error().Message(),
                 "Cannot write file \"" + Std(path) + "\". \"" + planted +
                     "\" is not the journal of a save of yours (a plain file of yours with mode "
                     "0600); it was left alone, not applied");
        QCOMPARE(after, QByteArray("mine\n"));
    } else {
        QVERIFY2(done, done ? "" : done.error().Message().c_str());
        QCOMPARE(after, QByteArray("mine\r\n\r\nhttp://mine.example/\r\n"));
    }
}

// Another user who may only read the file can neither take the journal's names first nor hold
// a lock that stops a save.
void TestTextAppender::anotherUserCannotBlockASave()
{
    if (::geteuid() != 0)
        QSKIP("acting as another user needs root");
    // The two texts take the two ways of saving, a rewrite and a plain append. Both end in the
    // same bytes, so one expected result serves for both.
    for (const QByteArray& old : {QByteArray("mine\n"), QByteArray("mine\r\n")}) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The folder has to be open to others, or the other user could not take the journal's name
        // in it.
        QCOMPARE(::chmod(qPrintable(dir.path()), 01777), 0);
        const QString path = dir.filePath("keep.txt");
        QVERIFY(WriteAll(path, old));
        QCOMPARE(::chmod(qPrintable(path), 0644), 0);
        // These are the name beside the file and the one in the temporary folder. Both are taken,
        // so a save that needed either of them would fail.
        const std::string names[] = {Std(dir.filePath(".keep.txt.harvix-journal")),
                                     "/tmp/harvix-journal-" + DeviceAndInode(path)};
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            std::vector<int> held;
            // O_EXCL makes the open fail if the name exists already, so a held descriptor proves
            // that the other user really owns the file.
            for (const std::string& name : names)
                held.push_back(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666));
            held.push_back(::open(qPrintable(path), O_RDONLY));
            for (const int fd : held) {
                // Cleared to zero, the range starts at 0 with length 0, which covers the whole
                // file however long it grows. An open file description lock also requires l_pid to
                // be 0.
                struct flock lock
                {
                };
                // A write lock would need a descriptor open for writing, which this user cannot
                // get on the target. A shared lock and an exclusive flock are the most that read
                // access allows.
                lock.l_type = F_RDLCK;
                if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0)
                    ::_exit(4);
            }
            (void)!::write(ready[1], "x", 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char x = 0;
        // The parent has closed its own write end, so if the child gives up early, read returns 0
        // at once instead of waiting for a byte that never comes.
        const bool holding = ::read(ready[0], &x, 1) == 1;
        ::close(ready[0]);
        std::string error = "<the other user could not take the names>";
        if (holding)
            error = AppendText(Std(path), {"http://mine.example/"});
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // Both names go before the checks: the one in /tmp would outlive a failed test, and
        // neither may be in the way of the next round.
        for (const std::string& name : names)
            ::unlink(name.c_str());
        QCOMPARE(error, std::string());
        QCOMPARE(ReadAll(path), QByteArray("mine\r\n\r\nhttp://mine.example/\r\n"));
    }
}

// The journal holds the user's text: only they may read it, whatever the umask and the file's
// mode, so a save cut short reveals nothing the file itself keeps from others.
void TestTextAppender::journalIsPrivate_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<int>("mode");
    QTest::newRow("LF, 0600") << QByteArray("secret\n") << 0600;
    QTest::newRow("LF, 0666") << QByteArray("secret\n") << 0666;
    QTest::newRow("CR LF, 0600") << QByteArray("secret\r\n") << 0600;
}

void TestTextAppender::journalIsPrivate()
{
    QFETCH(QByteArray, old);
    QFETCH(int, mode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("secret.txt");
    QVERIFY(WriteAll(path, old));
    QCOMPARE(::chmod(qPrintable(path), mode_t(mode)), 0);
    // A umask of 0 takes no bits away in the child, so the 0600 checked below must come from the
    // save's own doing and not from the caller's settings.
    const QString journal = JournalOfKilledSave(path, {"http://private.example/"}, 0);
    QVERIFY(!journal.isEmpty());
    struct stat st
    {
    };
    QCOMPARE(::stat(qPrintable(journal), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QCOMPARE(st.st_uid, ::geteuid());
    // And it is still taken as the user's own.
    std::string notice;
    QCOMPARE(AppendSecond(Std(path), notice), std::string());
    QCOMPARE(notice, "An interrupted save to \"" + Std(path) + "\" was completed");
    // The journal's block must stand directly before the second one, which shows that the
    // interrupted save was completed first and the new lines were added to its result.
    QVERIFY(ReadAll(path).contains("http://private.example/\r\n\r\nhttp://second/\r\n"));
}

// Saves to one file that meet take turns: each one's lines are there once, the old lines once.
void TestTextAppender::savesThatMeetTakeTurns_data()
{
    QTest::addColumn<QByteArray>("old");
    QByteArray lf;
    for (int i = 0; i < 20000; ++i)
        lf += "old line " + QByteArray::number(i) + "\n";
    QTest::newRow("LF") << lf;
    QTest::newRow("CR LF") << QByteArray(lf).replace("\n", "\r\n");
}

void TestTextAppender::savesThatMeetTakeTurns()
{
    QFETCH(QByteArray, old);
    constexpr int kSaves = 4;
    // Reducing everything to LF first gives both rows the same expected text without doubling a
    // CR.
    const QByteArray oldLines = QByteArray(old).replace("\r\n", "\n").replace("\n", "\r\n");
    for (int round = 0; round < 8; ++round) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("urls.txt");
        QVERIFY(WriteAll(path, old));
        // This pipe is a starting gate: no byte is ever sent. Each child waits in read until the
        // last write end is closed, so the children must close their inherited copies too, or they
        // would keep each other waiting.
        int go[2];
        QCOMPARE(::pipe(go), 0);
        std::vector<pid_t> pids;
        for (int save = 0; save < kSaves; ++save) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(go[1]);
                char x = 0;
                (void)!::read(go[0], &x, 1);
                const std::string url = "http://save.example/" + std::to_string(save);
                const std::string error = AppendText(Std(path), {url});
                if (!error.empty())
                    std::fprintf(stderr, "%s\n", error.c_str());
                ::_exit(error.empty() ? 0 : 1);
            }
            pids.push_back(pid);
        }
        ::close(go[0]);
        ::close(go[1]); // all start at once
        for (const pid_t pid : pids) {
            int status = 0;
            QCOMPARE(::waitpid(pid, &status, 0), pid);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        QByteArray text = ReadAll(path);
        QVERIFY2(text.startsWith(oldLines), qPrintable(QString("round %1").arg(round)));
        text.remove(0, oldLines.size());
        // Each save adds an empty line, its address and a line end, so the blocks part at
        // "\r\n\r\n". The first keeps a leading CR LF and the last a trailing one, which trimmed()
        // removes. The turns can come in any order, hence the sort.
        QStringList blocks = QString::fromLatin1(text).split("\r\n\r\n", Qt::SkipEmptyParts);
        for (QString& block : blocks)
            block = block.trimmed();
        blocks.sort();
        QStringList expected;
        for (int save = 0; save < kSaves; ++save)
            expected << "http://save.example/" + QString::number(save);
        QCOMPARE(blocks, expected);
        // The size catches stray bytes that trimming would hide. Each block is its address plus 4
        // bytes for two CR LF: 21 + 4 is 25, so the four saves must add exactly 100 bytes.
        qsizetype size = 0;
        for (const QString& url : expected)
            size += url.size() + 4;
        QCOMPARE(text.size(), size);
    }
}

namespace {

// Sets or clears the file's append-only attribute (chattr +a); false where that cannot be done.
bool SetAppendOnly(const QString& path, bool on)
{
    // Reading access is enough to change the attributes. It is also what works when the flag is to
    // be cleared, because an append-only file cannot be opened for plain writing.
    const int fd = ::open(qPrintable(path), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The flags are read, changed in one bit and written back, so the file's other attributes
    // stay. If the read failed, `done` stops the write, which would otherwise store flags that
    // were never fetched.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

} // namespace

// An append-only file gains its lines by appending when only that is needed; when its lines
// must be rewritten first, it is refused with the reason, unchanged.
void TestTextAppender::appendOnlyFile_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("CR LF, appended")
        << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n\r\nhttp://u/\r\n");
    QTest::newRow("last line open, appended")
        << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n\r\nhttp://u/\r\n");
    // An empty `after` marks the row as one to be refused. No successful save can give an empty
    // file, so the value is free for this use.
    QTest::newRow("LF, refused") << QByteArray("a\nb\n") << QByteArray();
}

void TestTextAppender::appendOnlyFile()
{
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("audit.log");
    QVERIFY(WriteAll(path, old));
    if (!SetAppendOnly(path, true))
        QSKIP("this file system or user cannot make a file append-only");
    const std::string error = AppendText(Std(path), {"http://u/"});
    const QByteArray now = ReadAll(path);
    // Cleared before any check: an append-only file cannot be deleted, so a test that returned
    // early would leave its folder behind.
    QVERIFY(SetAppendOnly(path, false));
    if (after.isEmpty()) {
        QCOMPARE(error, "Cannot write file \"" + Std(path) +
                            "\". It is append-only, and its lines must be rewritten with CR LF "
                            "ends before new ones follow them; it was left unchanged");
        QCOMPARE(now, old);
    } else {
        QCOMPARE(error, std::string());
        QCOMPARE(now, after);
    }
    QCOMPARE(Tree(dir.path()), QStringList{"audit.log"});
}

namespace {

// `text` as UTF-16 with a byte order mark in front when `mark`.
QByteArray Utf16(const QString& text, bool littleEndian, bool mark = true)
{
    QByteArray out;
    // U+FEFF goes through the same loop as the text, so the mark comes out in the right byte order
    // by itself: FF FE for little-endian, FE FF for big-endian.
    const QString all = mark ? QChar(0xfeff) + text : text;
    // The loop takes 16-bit units, not whole characters, so a surrogate pair is written as its two
    // halves, as UTF-16 wants. The letter a, 0x0061, becomes 61 00 or 00 61.
    for (const QChar c : all) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xff);
        out += littleEndian ? low : high;
        out += littleEndian ? high : low;
    }
    return out;
}

} // namespace

// A UTF-16 file gains its lines in its own encoding and byte order, CR LF, appended; one whose
// line ends would have to be rewritten, or a damaged one, is refused unchanged.
void TestTextAppender::utf16TargetGainsLinesInItsEncoding_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("reason");

    // The expected text holds é as the single unit 0x00E9, while the address below gives it as the
    // UTF-8 bytes C3 A9. Bytes that were only widened one by one would come out as two characters
    // and fail.
    const QString block = QString("\r\nhttp://u/") + QChar(0xe9) + "t" + QChar(0xe9) + "\r\n";
    const QByteArray url = "http://u/\xc3\xa9t\xc3\xa9";
    for (const bool little : {true, false}) {
        const char* order = little ? "little-endian" : "big-endian";
        QTest::addRow("%s, CR LF", order) << Utf16("a\r\n", little) << url
                                          << Utf16(QString("a\r\n") + block, little) << QString();
        QTest::addRow("%s, last line open", order)
            << Utf16("a\r\nb", little) << url << Utf16(QString("a\r\nb\r\n") + block, little)
            << QString();
        // A mark alone counts as an empty text: no line has to be closed, and the block follows
        // the mark directly.
        QTest::addRow("%s, byte order mark only", order)
            << Utf16("", little) << url << Utf16(block, little) << QString();
        QTest::addRow("%s, LF", order)
            << Utf16("a\nb\n", little) << url << QByteArray()
            << "It is UTF-16 text whose lines do not all end with CR LF, to which lines cannot be "
               "appended; it was left unchanged";
    }
    // The mark and three characters make 8 bytes, and the extra one makes 9. The last unit is then
    // incomplete, so nothing appended after it would be aligned.
    QTest::newRow("odd length") << Utf16("a\r\n", true) + "x" << url << QByteArray()
                                << "It is UTF-16 text whose lines do not all end with CR LF, to "
                                   "which lines cannot be appended; it was left unchanged";
    // The byte E9 opens a three-byte sequence in UTF-8, but a slash follows, so the address cannot
    // be decoded. The message counts items from 1.
    QTest::newRow("address not UTF-8")
        << Utf16("a\r\n", true) << QByteArray("http://caf\xe9/") << QByteArray()
        << "Item 1 is not valid UTF-8, so it cannot be written into UTF-16 text; the file was "
           "left unchanged";
}

void TestTextAppender::utf16TargetGainsLinesInItsEncoding()
{
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, after);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("wide.txt");
    QVERIFY(WriteAll(path, old));
    const std::string error =
        AppendText(Std(path), {std::string_view(url.constData(), std::size_t(url.size()))});
    if (reason.isEmpty()) {
        QCOMPARE(error, std::string());
        QCOMPARE(ReadAll(path), after);
    } else {
        QCOMPARE(error, "Cannot write file \"" + Std(path) + "\". " + reason.toStdString());
        QCOMPARE(ReadAll(path), old);
    }
    QCOMPARE(Tree(dir.path()), QStringList{"wide.txt"});
}

// A write lock on the file, which only someone who may write it can take (another user's save,
// or another program writing it), refuses the save until it goes; the file stays as it was.
void TestTextAppender::writeLockOfAnotherRefusesTheSave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("shared.txt");
    QVERIFY(WriteAll(path, "old\n"));
    // Writing access is needed here, since a write lock is granted only on a descriptor open for
    // writing.
    const int fd = ::open(qPrintable(path), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    struct flock lock
    {
    };
    lock.l_type = F_WRLCK;
    // From the start with length 0, the lock covers the whole file and whatever is added to it
    // later.
    lock.l_whence = SEEK_SET;
    // An open file description lock belongs to this open of the file, not to the process, so it
    // stands against the save although both run in one process. A classic F_SETLK lock would not
    // conflict with its own process.
    QCOMPARE(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    QCOMPARE(AppendText(Std(path), {"http://u/"}),
             "Cannot write file \"" + Std(path) + "\". Another save to it is under way");
    QCOMPARE(ReadAll(path), QByteArray("old\n"));
    ::close(fd);
    // Closing the only descriptor of that open dropped the lock, so the same call now goes
    // through. This shows that the refusal left nothing behind that would block a later save.
    QCOMPARE(AppendText(Std(path), {"http://u/"}), std::string());
    QCOMPARE(ReadAll(path), QByteArray("old\r\n\r\nhttp://u/\r\n"));
    QCOMPARE(Tree(dir.path()), QStringList{"shared.txt"});
}

// The guiless main sets up a core application only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestTextAppender)
#include "tst_textappender.moc"
