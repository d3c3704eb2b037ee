// harvix-cli as a user runs it: output bytes, exit statuses, messages and pipes.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestCli : public QObject
{
    Q_OBJECT

    struct Run
    {
        int status;
        QByteArray out;
        QByteArray err;
    };

    static Run Cli(const QStringList& args, const QByteArray& input = {})
    {
        QProcess process;
        process.start(HARVIX_CLI_PATH, args);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        return {process.exitCode(), process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

    QTemporaryDir m_dir;

    QString Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

private slots:
    void printsEachAddressOnceInOrderAcrossFiles()
    {
        const QString a = Write("a.log", "http://b/ x\r\nhttp://a/\rhttp://b/");
        const QString b = Write("b.log", "http://c/\nhttp://a/\n");
        const Run run = Cli({a, b});
        QCOMPARE(run.out, QByteArray("http://b/\nhttp://a/\nhttp://c/\n"));
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());
    }

    void readsStandardInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no file") << QStringList{};
        QTest::newRow("dash") << QStringList{"-"};
    }

    void readsStandardInput()
    {
        QFETCH(QStringList, args);
        const Run run = Cli(args, QByteArray("x http://in/put\0http://hidden/\n", 32));
        QCOMPARE(run.out, QByteArray("http://in/put\n"));
        QCOMPARE(run.status, 0);
    }

    void exitOneWhenNothingFound()
    {
        const Run run = Cli({Write("none.log", "https://x/\nHTTP://Y/\n")});
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
    }

    void exitTwoNamesTheFileAndGoesOn()
    {
        const QString missing = m_dir.filePath("missing.log");
        const QString good = Write("good.log", "http://ok/\n");
        const Run run = Cli({missing, good});
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QByteArray("http://ok/\n"));
        QCOMPARE(QString::fromLocal8Bit(run.err),
                 QString("harvix-cli: Cannot open file \"%1\". No such file or directory\n")
                     .arg(missing));
    }

    void helpVersionAndBadOption()
    {
        Run run = Cli({"--help"});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.startsWith("Usage: harvix-cli"));
        run = Cli({"--version"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray("harvix-cli " HARVIX_VERSION "\n"));
        run = Cli({"--bogus"});
        QCOMPARE(run.status, 2);
        QVERIFY(run.err.contains("--bogus"));
    }

    void writesShortcutFiles()
    {
        const QString log = Write("s.log", "http://a/\nhttp://b/ x\nhttp://a/\n");
        QDir(m_dir.path()).mkdir("out");
        const QString out = m_dir.filePath("out");
        for (const QStringList& args :
             {QStringList{"--shortcuts", out, log}, QStringList{"--shortcuts=" + out, log},
              QStringList{"-s", out, log}}) {
            const Run run = Cli(args);
            QCOMPARE(run.status, 0);
            QVERIFY(run.out.isEmpty());
            QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{"URL 1.url", "URL 2.url"}));
            QFile file(out + "/URL 2.url");
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("[InternetShortcut]\r\nURL=http://b/\r\n"));
        }
    }

    void appendsToTextFile()
    {
        const QString log = Write("t.log", "http://a/\nhttp://b/\n");
        const QString target = Write("list.txt", "kept\nlast");
        const Run run = Cli({"--append", target, log});
        QCOMPARE(run.status, 0);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept\r\nlast\r\n\r\nhttp://a/\r\nhttp://b/\r\n"));
    }

    void outputFailures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing folder")
            << QStringList{"--shortcuts", "@/nope"} << 2
            << "Cannot open folder \"@/nope\". No such file or directory";
        QTest::newRow("folder is a file") << QStringList{"--shortcuts", "@/plain.txt"} << 2
                                          << "Cannot open folder \"@/plain.txt\". Not a directory";
        QTest::newRow("missing text file")
            << QStringList{"--append", "@/none.txt"} << 2
            << "Cannot open file \"@/none.txt\". No such file or directory";
        QTest::newRow("text target is a folder")
            << QStringList{"--append", "@"} << 2 << "Cannot open file \"@\". Is a directory";
        QTest::newRow("both modes")
            << QStringList{"--append", "@/plain.txt", "-s", "@"} << 2 << "exclude each other";
        QTest::newRow("nothing found writes nothing")
            << QStringList{"--append", "@/plain.txt"} << 1 << "";
    }

    void outputFailures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        Write("plain.txt", "unchanged");
        const QString empty = Write("empty.log", "no addresses\n");
        args.replaceInStrings("@", m_dir.path());
        const Run run = Cli(args << empty);
        QCOMPARE(run.status, status);
        QVERIFY2(QString::fromLocal8Bit(run.err).contains(message.replace("@", m_dir.path())),
                 run.err.constData());
        QFile plain(m_dir.filePath("plain.txt"));
        QVERIFY(plain.open(QIODevice::ReadOnly));
        QCOMPARE(plain.readAll(), QByteArray("unchanged"));
    }

    void fullDiskLeavesTheTextFileAsItWas()
    {
        // A full disk: the old text file stays as it was.
        QTemporaryDir mountPoint;
        if (QProcess::execute("mount",
                              {"-t", "tmpfs", "-o", "size=16k", "tmpfs", mountPoint.path()}) != 0)
            QSKIP("cannot mount a small filesystem here");
        const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {mountPoint.path()}); });
        const QString target = mountPoint.filePath("list.txt");
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(6000, 'x'));
        }
        QByteArray big;
        for (int i = 0; i < 1000; ++i)
            big += "http://host.example/" + QByteArray::number(i) + "\n";
        const Run run = Cli({"--append", target, Write("big.log", big)});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("No space left on device"), run.err.constData());
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(6000, 'x'));
        file.close();
    }

    void closedPipeEndsQuietly()
    {
        QByteArray big;
        for (int i = 0; i < 200000; ++i)
            big += "GET http://host/" + QByteArray::number(i) + " x\n";
        const QString log = Write("big.log", big);
        QProcess shell;
        shell.start("bash", {"-o", "pipefail", "-c",
                             QString("'%1' '%2' | head -n 2").arg(HARVIX_CLI_PATH, log)});
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(shell.readAllStandardOutput(), QByteArray("http://host/0\nhttp://host/1\n"));
        QCOMPARE(shell.readAllStandardError(), QByteArray());
        QCOMPARE(shell.exitCode(), 0); // pipefail: harvix-cli itself ended with 0, no signal
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
