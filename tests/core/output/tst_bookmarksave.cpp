// An existing bookmark file gains its bookmarks in place: it stays the same file, what other
// programs write to it meanwhile is kept, and a save cut short is completed by the next one.

#include "core/output/BookmarkFile.h"
#include "core/output/OutputFormat.h"
#include "core/output/TextAppender.h"
#include "support/FileBytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace harvix;
using harvix::test::ReadAll;
using harvix::test::Tree;
using harvix::test::WriteAll;

namespace {

const QByteArray kFile = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                         "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n"
                         "<DL><p>\n    <DT><A HREF=\"http://old.example/\">old</A>\n</DL><p>\n";

SaveStatus Save(const QString& path, const std::vector<std::string>& urls)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < urls.size(); ++i)
        names.push_back("URL " + std::to_string(i + 1));
    return SaveBookmarks(path.toStdString(), urls.size(), [&](std::size_t i) {
        return OutputItem{names[i], urls[i]};
    });
}

ino_t Inode(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(qPrintable(path), &st) == 0 ? st.st_ino : 0;
}

} // namespace

class TestBookmarkSave : public QObject
{
    Q_OBJECT

private slots:
    // The same file: a hard link shows the new bookmarks, and the inode stays.
    void existingFileKeepsItsInode()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("marks.html");
        QVERIFY(WriteAll(path, kFile));
        QCOMPARE(::link(qPrintable(path), qPrintable(dir.filePath("link.html"))), 0);
        const ino_t inode = Inode(path);
        QCOMPARE(Save(path, {"http://new.example/"}).Message(), std::string());
        QCOMPARE(Inode(path), inode);
        const QByteArray now = ReadAll(path);
        QVERIFY2(now.contains("<DT><A HREF=\"http://new.example/\">URL 1</A>\n</DL><p>\n"),
                 now.constData());
        QCOMPARE(ReadAll(dir.filePath("link.html")), now);
        QCOMPARE(Tree(dir.path()), (QStringList{"link.html", "marks.html"}));
    }

    // Writers appending while bookmarks are saved again and again, one reopening the file for
    // every line and one holding it open: every line of theirs is there once.
    void linesOfOtherWritersAreKept()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("marks.html");
        QVERIFY(WriteAll(path, kFile));
        constexpr int kLines = 600;
        std::vector<pid_t> writers;
        for (const bool reopen : {true, false}) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                int fd = ::open(qPrintable(path), O_WRONLY | O_APPEND);
                for (int i = 0; i < kLines; ++i) {
                    if (reopen) {
                        ::close(fd);
                        fd = ::open(qPrintable(path), O_WRONLY | O_APPEND);
                    }
                    const std::string line = (reopen ? "<!-- reopening " : "<!-- holding ") +
                                             std::to_string(i) + " -->\n";
                    if (::write(fd, line.data(), line.size()) != ssize_t(line.size()))
                        ::_exit(1);
                    ::usleep(200);
                }
                ::_exit(0);
            }
            writers.push_back(pid);
        }
        int saves = 0;
        bool writing = true;
        while (writing) {
            std::vector<std::string> urls;
            for (int i = 0; i < 50; ++i)
                urls.push_back("http://save.example/" + std::to_string(saves) + "/" +
                               std::to_string(i));
            QCOMPARE(Save(path, urls).Message(), std::string());
            ++saves;
            writing = false;
            for (const pid_t pid : writers)
                writing = writing || ::waitpid(pid, nullptr, WNOHANG) == 0;
        }
        const QByteArray text = ReadAll(path);
        for (const char* kind : {"reopening", "holding"}) {
            for (int i = 0; i < kLines; ++i) {
                const QByteArray line =
                    "<!-- " + QByteArray(kind) + " " + QByteArray::number(i) + " -->\n";
                QVERIFY2(text.count(line) == 1, line.constData());
            }
        }
        for (int save = 0; save < saves; ++save)
            QVERIFY(text.contains("http://save.example/" + QByteArray::number(save) + "/49"));
    }

    // SIGKILL once the journal is made: the next save, or the window at start, completes it.
    void interruptedSaveIsCompleted()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("marks.html");
        QVERIFY(WriteAll(path, kFile));
        const pid_t pid = ::fork();
        if (pid == 0) {
            SetTextAppendStepHook([](const char* step) {
                if (std::strcmp(step, "journal") == 0)
                    ::raise(SIGKILL);
            });
            (void)Save(path, {"http://interrupted.example/"});
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(ReadAll(path), kFile);
        QVERIFY(QFile::exists(dir.filePath(".marks.html.harvix-journal")));

        const OutputFormat* format = FindOutputFormat("Bookmarks");
        QVERIFY(format);
        std::string notice;
        QVERIFY(format->CompleteInterruptedSave(path.toStdString(), notice));
        QCOMPARE(notice, "An interrupted save to \"" + path.toStdString() + "\" was completed");
        QVERIFY(
            ReadAll(path).contains("<DT><A HREF=\"http://interrupted.example/\">URL 1</A>\n</DL>"));
        QCOMPARE(Tree(dir.path()), QStringList{"marks.html"});
    }
};

QTEST_GUILESS_MAIN(TestBookmarkSave)
#include "tst_bookmarksave.moc"
