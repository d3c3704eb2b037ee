/*
 * Checks the path queries and the replacing of files, mostly against real entries in a temporary
 * folder. The replacement tests write through WriteFileAtomically or AtomicFile and then inspect
 * the folder from outside with stat, QFile and QDir, so that content, mode, links and leftovers
 * are all seen. Listings include hidden entries, because the temporaries have names that start
 * with a dot.
 */
#include "core/platform/AtomicFile.h"
#include "core/platform/FileQueries.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace harvix;

class TestFileQueries : public QObject
{
    Q_OBJECT

private slots:
    void existence()
    {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        const std::string file = folder + "/f.txt";
        // The unnamed QFile creates the file and closes it again at the end of the statement.
        QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);
        QVERIFY(IsExistingFolder(folder));
        QVERIFY(!IsExistingFolder(file));
        QVERIFY(!IsExistingFolder(""));
        QVERIFY(!IsExistingFolder(folder + "/missing"));
        QVERIFY(IsExistingFile(file));
        QVERIFY(!IsExistingFile(folder));
        QVERIFY(!IsExistingFile(""));
        QVERIFY(!IsExistingFile(folder + "/missing"));
        QVERIFY(!IsExistingFile(folder + "/*.txt")); // no wildcards
    }

    void pathParts()
    {
        // The slash stays with the folder, so folder part and name part joined give the path back;
        // without a slash the folder part is empty. A colon is an ordinary character in a name.
        QCOMPARE(FolderPart("/var/log/a.log"), std::string("/var/log/"));
        QCOMPARE(FolderPart("a.log"), std::string());
        QCOMPARE(FileNamePart("/var/log/a:b.log"), std::string("a:b.log"));
        QCOMPARE(FileNamePart("plain"), std::string("plain"));
    }

    void atomicReplaceKeepsModeAndLink()
    {
        QTemporaryDir dir;
        const std::string real = dir.filePath("real.txt").toStdString();
        const std::string link = dir.filePath("link.txt").toStdString();
        QVERIFY(WriteFileAtomically(real, "old").has_value());
        QVERIFY(::chmod(real.c_str(), 0640) == 0);
        QVERIFY(QFile::link(QString::fromStdString(real), QString::fromStdString(link)));
        // Writing through the link must replace real.txt, the link's target; replacing the name
        // itself would turn the link into a regular file.
        QVERIFY(WriteFileAtomically(link, "new").has_value());
        QVERIFY(QFileInfo(QString::fromStdString(link)).isSymLink());
        QFile file(QString::fromStdString(real));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("new"));
        struct stat st
        {
        };
        QVERIFY(::stat(real.c_str(), &st) == 0);
        // The mask drops the file type bits that st_mode also carries.
        QCOMPARE(st.st_mode & 07777, 0640u);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temp left
    }

    void atomicReplaceFailuresLeaveTheOldFile()
    {
        QTemporaryDir dir;
        const std::string blocker = dir.filePath("plain").toStdString();
        QVERIFY(WriteFileAtomically(blocker, "keep").has_value());
        // A folder where a file is expected, a path under a regular file, a device.
        QVERIFY(!WriteFileAtomically(dir.path().toStdString(), "x").has_value());
        // The parent named here is a regular file, so nothing can be created below it. The action,
        // the error number and the full message are checked separately.
        const Expected<void> under = WriteFileAtomically(blocker + "/x.ini", "x");
        QVERIFY(!under);
        QCOMPARE(under.error().action, FileAction::Create);
        QCOMPARE(under.error().errorNumber, ENOTDIR);
        QCOMPARE(QString::fromStdString(under.error().Message()),
                 QString("Cannot create file \"%1/x.ini\". Not a directory").arg(blocker.c_str()));
        QVERIFY(!WriteFileAtomically("/dev/full", "x").has_value());
        QFile file(QString::fromStdString(blocker));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep"));
    }

    // Hidden copies that killed saves left behind are removed by a later save into the folder,
    // but only those whose process is gone.
    void leftoverTemporariesOfGoneProcessesRemoved()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const pid_t gone = ::fork();
        if (gone == 0)
            ::_exit(0);
        // Reaping the child frees its process number; as a zombie it would still exist to a check
        // such as kill with signal 0.
        QCOMPARE(::waitpid(gone, nullptr, 0), gone);
        const QString dead = ".harvix-" + QString::number(gone) + "-0";
        // These stay: the names of two running processes, 1 and this one, a name without a process
        // number, one with something after the last number, and the ordinary file that is saved.
        const QStringList kept = {".harvix-1-0", ".harvix-" + QString::number(::getpid()) + "-3",
                                  ".harvix-x-0", ".harvix-" + QString::number(gone) + "-0.bak",
                                  "a.ini"};
        for (const QString& name : kept + QStringList{dead}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(WriteFileAtomically(dir.filePath("a.ini").toStdString(), "new").has_value());
        QStringList expected = kept;
        // Both lists are sorted the same way, since QDir's own order may differ from that of
        // QStringList.
        expected.sort();
        QStringList now = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        now.sort();
        QCOMPARE(now, expected);
    }

    void discardLeavesNothing()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("a.txt").toStdString();
        {
            // The inner block ends the object's life before the folder is inspected.
            AtomicFile file;
            QVERIFY(file.Open(path));
            QVERIFY(file.Write("half"));
        } // destroyed without Commit
        QVERIFY(!QFile::exists(QString::fromStdString(path)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFileQueries)
#include "tst_filequeries.moc"
