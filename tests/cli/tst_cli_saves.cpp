// Several harvix-cli saves to one file at once: they take turns, so that every save that says it
// succeeded is in the file once, and the old lines are there once.

#include "support/FileBytes.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

using harvix::test::ReadAll;
using harvix::test::WriteAll;

// The saves' own state folder (where they take turns) inside the test's folder.
QProcessEnvironment Environment(const QTemporaryDir& dir)
{
    // The copy of the system environment keeps everything else the child may need, such as PATH;
    // only the state folder is replaced. All saves of a round must get the same `dir`, because
    // they can only take turns through one shared folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_STATE_HOME", dir.filePath("state"));
    return environment;
}

// Each test starts real harvix-cli processes on files in its own temporary folder and judges them
// by exit code, error output and the bytes left behind. The tests share no fields, so they can run
// in any order.
class TestCliSaves : public QObject
{
    Q_OBJECT

private slots:
    void appendsAtOnce_data()
    {
        QTest::addColumn<QByteArray>("old");
        QByteArray lf;
        // 50000 lines come to 738890 bytes, so a save has a sizeable old text to keep while the
        // others wait.
        for (int i = 0; i < 50000; ++i)
            lf += "old line " + QByteArray::number(i) + "\n";
        QTest::newRow("LF") << lf;
        QTest::newRow("CR LF") << QByteArray(lf).replace("\n", "\r\n");
    }

    void appendsAtOnce()
    {
        QFETCH(QByteArray, old);
        constexpr int kSaves = 4;
        constexpr int kUrls = 2000;
        // The saved file is expected in CR LF for both rows. Going through LF first keeps the CR
        // LF row right: replacing "\n" directly would turn "\r\n" into "\r\r\n".
        const QByteArray oldLines = QByteArray(old).replace("\r\n", "\n").replace("\n", "\r\n");
        // How the processes overlap differs from run to run, so the race is tried five times, each
        // in a fresh folder.
        for (int round = 0; round < 5; ++round) {
            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            const QString target = dir.filePath("keep.txt");
            QVERIFY(WriteAll(target, old));
            std::vector<QByteArray> blocks;
            std::vector<std::unique_ptr<QProcess>> saves;
            for (int save = 0; save < kSaves; ++save) {
                QByteArray log;
                // A save is expected to add an empty line and then its addresses. The old text
                // ends with a line end, so this leading CR LF makes the empty line.
                QByteArray block = "\r\n";
                for (int i = 0; i < kUrls; ++i) {
                    // The save's number in the host makes the four blocks differ, so a block found
                    // in the file can belong to one save only.
                    const QByteArray url = "http://save" + QByteArray::number(save) + ".example/" +
                                           QByteArray::number(i);
                    log += "GET " + url + " 200\n";
                    block += url + "\r\n";
                }
                blocks.push_back(block);
                const QString logPath = dir.filePath(QString("today%1.log").arg(save));
                QVERIFY(WriteAll(logPath, log));
                saves.push_back(std::make_unique<QProcess>());
                saves.back()->setProgram(HARVIX_CLI_PATH);
                saves.back()->setArguments({"--append=" + target, logPath});
                saves.back()->setProcessEnvironment(Environment(dir));
            }
            // Starting comes after all logs are written and all processes are set up, so that the
            // four runs overlap as much as possible.
            for (auto& save : saves)
                save->start();
            for (auto& save : saves) {
                QVERIFY(save->waitForFinished(60000));
                QCOMPARE(save->readAllStandardError(), QByteArray());
                QCOMPARE(save->exitCode(), 0);
            }
            QByteArray text = ReadAll(target);
            QVERIFY2(text.startsWith(oldLines), qPrintable(QString("round %1").arg(round)));
            text.remove(0, oldLines.size());
            // The order in which the saves got their turn is not fixed, so each block is searched
            // anywhere after the old lines. It must be there in one piece: two saves with mixed
            // lines would fail here.
            for (const QByteArray& block : blocks) {
                const qsizetype at = text.indexOf(block);
                QVERIFY2(at >= 0, qPrintable(QString("round %1: a save is missing").arg(round)));
                text.remove(at, block.size());
            }
            // With the old lines and one copy of each block cut out, anything left would be a
            // duplicate or a stray part.
            QCOMPARE(text, QByteArray());
        }
    }

    // A UTF-16 file gains its lines in its own encoding, and reads back whole.
    void appendToUtf16ReadsBack()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath("wide.txt");
        // FF FE is the byte order mark of little-endian UTF-16.
        QByteArray wide = "\xff\xfe";
        // Each ASCII character becomes its byte followed by a zero byte, so 'G' is 47 00. The zero
        // is built with a count because appending the literal "\0" would add nothing.
        for (const char c : QByteArray("GET http://old.example/ x\r\n"))
            wide += QByteArray(1, c) + QByteArray(1, '\0');
        QVERIFY(WriteAll(target, wide));
        const QString log = dir.filePath("today.log");
        QVERIFY(WriteAll(log, "GET http://new.example/a\n"));
        QProcess save;
        save.setProcessEnvironment(Environment(dir));
        save.start(HARVIX_CLI_PATH, {"--append=" + target, log});
        QVERIFY(save.waitForFinished(60000));
        QCOMPARE(save.readAllStandardError(), QByteArray());
        QCOMPARE(save.exitCode(), 0);
        // The second run takes the saved file as its input and prints the addresses, old one
        // first. Lines appended as single bytes would not decode to the new address.
        QProcess read;
        read.start(HARVIX_CLI_PATH, {target});
        QVERIFY(read.waitForFinished(60000));
        QCOMPARE(read.readAllStandardOutput(),
                 QByteArray("http://old.example/\nhttp://new.example/a\n"));
    }

    // Bookmark saves that meet: every address is there once.
    void bookmarkSavesAtOnce()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath("marks.html");
        QVERIFY(WriteAll(target, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n</DL><p>\n"));
        std::vector<std::unique_ptr<QProcess>> saves;
        for (int save = 0; save < 4; ++save) {
            QByteArray log;
            for (int i = 0; i < 500; ++i)
                log += "GET http://save" + QByteArray::number(save) + ".example/" +
                       QByteArray::number(i) + "\n";
            const QString logPath = dir.filePath(QString("today%1.log").arg(save));
            QVERIFY(WriteAll(logPath, log));
            saves.push_back(std::make_unique<QProcess>());
            saves.back()->setProgram(HARVIX_CLI_PATH);
            saves.back()->setArguments({"--bookmarks=" + target, logPath});
            saves.back()->setProcessEnvironment(Environment(dir));
        }
        for (auto& save : saves)
            save->start();
        for (auto& save : saves) {
            QVERIFY(save->waitForFinished(60000));
            QCOMPARE(save->readAllStandardError(), QByteArray());
            QCOMPARE(save->exitCode(), 0);
        }
        const QByteArray text = ReadAll(target);
        for (int save = 0; save < 4; ++save) {
            for (int i = 0; i < 500; ++i) {
                // The closing quote is part of the search: without it, ".example/1" would also be
                // counted in ".example/10" and ".example/100".
                const QByteArray href = "HREF=\"http://save" + QByteArray::number(save) +
                                        ".example/" + QByteArray::number(i) + "\"";
                // A count of 0 means that a save was overwritten by another, 2 that an address was
                // added twice. The order of the entries is left open.
                QVERIFY2(text.count(href) == 1, href.constData());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCliSaves)
#include "tst_cli_saves.moc"
