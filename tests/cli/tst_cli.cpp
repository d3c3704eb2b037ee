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
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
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
                 QString("harvix-cli: Cannot open file \"%1\". No such file or directory\n").arg(missing));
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
