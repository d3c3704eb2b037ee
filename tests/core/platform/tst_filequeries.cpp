#include "core/platform/AtomicFile.h"
#include "core/platform/FileQueries.h"
#include "core/platform/SystemError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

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
        QVERIFY(WriteFileAtomically(real, "old").empty());
        QVERIFY(::chmod(real.c_str(), 0640) == 0);
        QVERIFY(QFile::link(QString::fromStdString(real), QString::fromStdString(link)));
        QVERIFY(WriteFileAtomically(link, "new").empty());
        QVERIFY(QFileInfo(QString::fromStdString(link)).isSymLink());
        QFile file(QString::fromStdString(real));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("new"));
        struct stat st
        {
        };
        QVERIFY(::stat(real.c_str(), &st) == 0);
        QCOMPARE(st.st_mode & 07777, 0640u);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temp left
    }

    void atomicReplaceFailuresLeaveTheOldFile()
    {
        QTemporaryDir dir;
        const std::string blocker = dir.filePath("plain").toStdString();
        QVERIFY(WriteFileAtomically(blocker, "keep").empty());
        // A folder where a file is expected, a path under a regular file, a device.
        QVERIFY(!WriteFileAtomically(dir.path().toStdString(), "x").empty());
        const std::string under = WriteFileAtomically(blocker + "/x.ini", "x");
        QCOMPARE(QString::fromStdString(under),
                 QString("Cannot create file \"%1/x.ini\". Not a directory").arg(blocker.c_str()));
        QVERIFY(!WriteFileAtomically("/dev/full", "x").empty());
        QFile file(QString::fromStdString(blocker));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep"));
    }

    void discardLeavesNothing()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("a.txt").toStdString();
        {
            AtomicFile file;
            QVERIFY(file.Open(path));
            QVERIFY(file.Write("half"));
        } // destroyed without Commit
        QVERIFY(!QFile::exists(QString::fromStdString(path)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    void fileMessageSplitsIntoNameAndReason_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("plain") << QByteArray("/var/log/a.log");
        QTest::newRow("quotes and dots in the name") << QByteArray("/t/say \"hi\". then\".x");
        QTest::newRow("empty") << QByteArray();
    }

    void fileMessageSplitsIntoNameAndReason()
    {
        QFETCH(QByteArray, path);
        std::string file;
        std::string reason;
        QVERIFY(SplitFileErrorMessage(
            FileErrorMessage("Cannot create file", path.toStdString(), EACCES), file, reason));
        QCOMPARE(QByteArray::fromStdString(file), path);
        QCOMPARE(reason, std::string("Permission denied"));
        QVERIFY(!SplitFileErrorMessage("--a and --b cannot be used together", file, reason));
        QCOMPARE(QByteArray::fromStdString(file), path); // left as it was
    }
};

QTEST_GUILESS_MAIN(TestFileQueries)
#include "tst_filequeries.moc"
