// harvix-cli with grep's habits: every address on a line, binary logs read as text, naming
// standard input, file names followed by NUL, lists of file names, whole records in a shared
// pipe; and -F with tail -F's manners.

#include "support/CliRun.h"
#include "support/GzipBytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <signal.h>

using harvix::test::CliRun;
using harvix::test::NextLine;
using harvix::test::PutFile;
using harvix::test::RunCli;
using harvix::test::TempDir;

namespace {

QByteArray Path(const TempDir& dir, const char* name)
{
    return QFile::encodeName(dir.filePath(name));
}

// A log that logrotate's copytruncate emptied while its writer (without O_APPEND) went on
// writing at its old offset: NULs up to there, then 111 requests.
QByteArray NulPaddedLog()
{
    QByteArray log(64 << 10, '\0');
    for (int i = 0; i < 111; ++i)
        log += "GET http://host/page" + QByteArray::number(i) + " HTTP/1.1\n";
    return log;
}

} // namespace

class TestCliGrep : public QObject
{
    Q_OBJECT

private slots:
    // -o takes every address of a line, left to right, with every other option; -c then
    // counts each time an address was seen. Without it, a line's first address alone.
    void everyAddress_data()
    {
        QTest::addColumn<QList<QByteArray>>("args");
        QTest::addColumn<QByteArray>("out"); // LOG stands for the log's path
        QTest::newRow("first of a line")
            << QList<QByteArray>{} << QByteArray("http://a/\nhttp://c/\nhttp://b/\n");
        QTest::newRow("every") << QList<QByteArray>{"-o"}
                               << QByteArray("http://a/\nhttp://b/\nhttp://c/\n");
        QTest::newRow("long name") << QList<QByteArray>{"--every-address"}
                                   << QByteArray("http://a/\nhttp://b/\nhttp://c/\n");
        QTest::newRow("counts sightings")
            << QList<QByteArray>{"-oc"} << QByteArray("2\thttp://a/\n2\thttp://b/\n1\thttp://c/\n");
        QTest::newRow("counts lines without")
            << QList<QByteArray>{"-c"} << QByteArray("1\thttp://a/\n1\thttp://c/\n1\thttp://b/\n");
        QTest::newRow("places") << QList<QByteArray>{"-o", "-n"}
                                << QByteArray(
                                       "LOG:1\thttp://a/\nLOG:1\thttp://b/\nLOG:2\thttp://c/\n");
        QTest::newRow("https") << QList<QByteArray>{"-o", "--https"}
                               << QByteArray("http://a/\nhttp://b/\nhttps://s/\nhttp://c/\n");
        QTest::newRow("full") << QList<QByteArray>{"-o", "--https", "--full-urls"}
                              << QByteArray(
                                     "http://a/\nhttp://b/\nhttps://s/\nhttp://c/\nHTTP://D/x\n"
                                     "http://e/?utm_source=1\n");
        QTest::newRow("clean") << QList<QByteArray>{"-o", "--full-urls", "--clean", "-c"}
                               << QByteArray(
                                      "2\thttp://a/\n2\thttp://b/\n1\thttp://c/\n1\thttp://d/x\n"
                                      "1\thttp://e/\n");
        QTest::newRow("json") << QList<QByteArray>{"-o", "--json"}
                              << QByteArray("{\"url\":\"http://a/\",\"count\":2,\"file\":\"LOG\","
                                            "\"line\":1}\n{\"url\":\"http://b/\",\"count\":2,"
                                            "\"file\":\"LOG\",\"line\":1}\n{\"url\":\"http://c/\","
                                            "\"count\":1,\"file\":\"LOG\",\"line\":2}\n");
    }

    void everyAddress()
    {
        QFETCH(QList<QByteArray>, args);
        QFETCH(QByteArray, out);
        TempDir dir;
        const QByteArray log = "a http://a/ http://b/ http://a/\n"
                               "https://s/ http://c/, HTTP://D/x.\n"
                               "{\"u\":\"http:\\/\\/e\\/?utm_source=1\"} http://b/\n";
        QVERIFY(PutFile(Path(dir, "a.log"), log));
        const CliRun run = RunCli(args << Path(dir, "a.log"));
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, QByteArray(out).replace("LOG", Path(dir, "a.log")));
        QCOMPARE(run.status, 0);
    }

    // A NUL-padded log gives nothing but a note without -a, and all its addresses with it;
    // a NUL then ends an address as any control byte does.
    void textReadsNulPaddedLogs()
    {
        TempDir dir;
        const QByteArray log = Path(dir, "na.log");
        QVERIFY(PutFile(log, NulPaddedLog()));
        const CliRun plain = RunCli({log});
        QCOMPARE(plain.out, QByteArray());
        QCOMPARE(plain.err,
                 "harvix-cli: " + log + ": binary file, read up to its first NUL byte\n");
        QCOMPARE(plain.status, 1);
        for (const QByteArray& option : {QByteArray("-a"), QByteArray("--text")}) {
            const CliRun text = RunCli({option, "-c", log});
            QCOMPARE(text.err, QByteArray());
            QCOMPARE(text.out.count('\n'), 111);
            QVERIFY(text.out.startsWith("1\thttp://host/page0\n1\thttp://host/page1\n"));
            QCOMPARE(text.status, 0);
        }
        const QByteArray cut("http://a/b\0c http://d/\nhttp:\0//e/\n\0http://f/", 44);
        QVERIFY(PutFile(Path(dir, "cut.log"), cut));
        QCOMPARE(RunCli({"-a", Path(dir, "cut.log")}).out, QByteArray("http://a/b\nhttp://f/\n"));
        QCOMPARE(RunCli({"-ao", Path(dir, "cut.log")}).out,
                 QByteArray("http://a/b\nhttp://d/\nhttp://f/\n"));
    }

    // -F honours -a: after copytruncate, a writer without O_APPEND leaves NULs before its
    // next line; the lines after them are still followed.
    void followReadsPastCopytruncatePadding()
    {
        TempDir dir;
        const QByteArray log = Path(dir, "live.log");
        QVERIFY(PutFile(log, "http://before/\n"));
        QProcess process;
        process.start(HARVIX_CLI_PATH, {"-a", "-F", QFile::decodeName(log)});
        QVERIFY(process.waitForStarted());
        QByteArray shown;
        QCOMPARE(NextLine(process, shown), QByteArray("http://before/\n"));
        // Emptied, then written at the writer's old offset further on.
        const int fd = ::open(log.constData(), O_WRONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::ftruncate(fd, 0), 0);
        const QByteArray line = "GET http://after/ HTTP/1.1\n";
        QCOMPARE(::pwrite(fd, line.constData(), size_t(line.size()), 4096), line.size());
        QCOMPARE(NextLine(process, shown), QByteArray("http://after/\n"));
        const QByteArray more = "GET http://later/ HTTP/1.1\n";
        QCOMPARE(::pwrite(fd, more.constData(), size_t(more.size()), 4096 + line.size()),
                 more.size());
        QCOMPARE(NextLine(process, shown), QByteArray("http://later/\n"));
        ::close(fd);
        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
    }

    // --label names standard input wherever a file is named; -Z puts a NUL after a file name
    // in -n output instead of ':', so that a name of any bytes (a newline, a colon, a tab)
    // can be told from what follows it.
    void namingFiles_data()
    {
        QTest::addColumn<QList<QByteArray>>("args");
        QTest::addColumn<QByteArray>("out"); // ODD stands for the odd file's path
        QTest::newRow("standard input")
            << QList<QByteArray>{"-n", "-"} << QByteArray("(standard input):1\thttp://in/\n");
        QTest::newRow("label -n") << QList<QByteArray>{"--label=part-00007", "-n"}
                                  << QByteArray("part-00007:1\thttp://in/\n");
        QTest::newRow("label -c -n, read among files")
            << QList<QByteArray>{"--label", "s3://b/k", "-c", "-n", "-", "ODD"}
            << QByteArray("1\ts3://b/k:1\thttp://in/\n1\tODD:2\thttp://odd/\n");
        QTest::newRow("label json")
            << QList<QByteArray>{"--label=hdfs:part", "--json"}
            << QByteArray(
                   "{\"url\":\"http://in/\",\"count\":1,\"file\":\"hdfs:part\",\"line\":1}\n");
        QTest::newRow("label csv")
            << QList<QByteArray>{"--label=a,b", "--csv"}
            << QByteArray("url,count,file,line\r\nhttp://in/,1,\"a,b\",1\r\n");
        QTest::newRow("label plain")
            << QList<QByteArray>{"--label=x"} << QByteArray("http://in/\n");
        QTest::newRow("null -n") << QList<QByteArray>{"-Z", "-n", "ODD"}
                                 << QByteArray("ODD") + '\0' + "2\thttp://odd/\n";
        QTest::newRow("null -c -n, long name")
            << QList<QByteArray>{"--null", "-cn", "ODD", "-"}
            << QByteArray("1\tODD") + '\0' + "2\thttp://odd/\n1\t(standard input)" + '\0' +
                   "1\thttp://in/\n";
        QTest::newRow("null with label")
            << QList<QByteArray>{"-Zn", "--label=L"} << QByteArray("L") + '\0' + "1\thttp://in/\n";
        QTest::newRow("null without -n")
            << QList<QByteArray>{"-Z", "ODD"} << QByteArray("http://odd/\n");
    }

    void namingFiles()
    {
        QFETCH(QList<QByteArray>, args);
        QFETCH(QByteArray, out);
        TempDir dir;
        const QByteArray odd = QFile::encodeName(dir.path()) + "/a:1\tb\nc\xff.log";
        QVERIFY(PutFile(odd, "x\nhttp://odd/\n"));
        for (QByteArray& arg : args) {
            if (arg == "ODD")
                arg = odd;
        }
        const CliRun run = RunCli(args, {}, "http://in/\n");
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, out.replace("ODD", odd));
        QCOMPARE(run.status, 0);
    }

    // --files0-from reads NUL-ended names (the last may lack its NUL) from a file or from
    // standard input, names of any bytes, folders too with -r; it takes no file operands, and
    // an empty name (or "-" in a list on standard input) is reported, the rest still read.
    void filesFromAList()
    {
        TempDir dir;
        const QByteArray base = QFile::encodeName(dir.path());
        const QByteArray odd = base + "/new\nline \xe9.log";
        QVERIFY(PutFile(odd, "http://odd/\n"));
        QVERIFY(PutFile(base + "/b.log", "http://b/ http://odd/\n"));
        QVERIFY(QDir(dir.path()).mkdir("below"));
        QVERIFY(PutFile(base + "/below/c.log", "http://c/\n"));
        const QByteArray list = odd + '\0' + base + "/b.log" + '\0' + base + "/below";
        QVERIFY(PutFile(base + "/list", list));

        CliRun run = RunCli({"--files0-from", base + "/list", "-r", "-n"});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, odd + ":1\thttp://odd/\n" + base + "/b.log:1\thttp://b/\n" + base +
                              "/below/c.log:1\thttp://c/\n");
        QCOMPARE(run.status, 0);

        run = RunCli({"--files0-from=-", "-o"}, {}, list + '\0');
        QCOMPARE(run.out, QByteArray("http://odd/\nhttp://b/\n"));
        QCOMPARE(run.err, "harvix-cli: " + base + "/below: Is a directory\n");
        QCOMPARE(run.status, 2); // a folder without -r is an error of that file

        run = RunCli({"--files0-from=-"}, {},
                     base + "/b.log" + QByteArray("\0\0-\0", 4) + odd + '\0');
        QCOMPARE(run.out, QByteArray("http://b/\nhttp://odd/\n"));
        QCOMPARE(run.err,
                 QByteArray("harvix-cli: (standard input): 2: invalid zero-length file name\n"
                            "harvix-cli: (standard input): 3: file name '-' not allowed "
                            "when reading names from standard input\n"));
        QCOMPARE(run.status, 2);

        // "-" in a list read from a file is standard input, as on the command line.
        QVERIFY(PutFile(base + "/with-stdin", QByteArray("-") + '\0' + base + "/b.log"));
        run = RunCli({"--files0-from", base + "/with-stdin"}, {}, "http://in/\n");
        QCOMPARE(run.out, QByteArray("http://in/\nhttp://b/\n"));
        QCOMPARE(run.status, 0);

        run = RunCli({"--files0-from", base + "/list", base + "/b.log"});
        QVERIFY(run.err.startsWith(
            "harvix-cli: file operands cannot be combined with --files0-from\n"));
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.status, 2);

        run = RunCli({"--files0-from", base + "/missing"}, {}, "http://in/\n");
        QCOMPARE(run.err, "harvix-cli: " + base + "/missing: No such file or directory\n");
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.status, 2);

        // An empty list names no file: nothing is read, not even standard input.
        run = RunCli({"--files0-from=-"}, {}, "");
        QCOMPARE(run.out + run.err, QByteArray());
        QCOMPARE(run.status, 1);
    }

    // Six harvix-cli writing into one pipe at once (xargs -P, parallel without -k) never tear
    // a record: every line of their plain, -c and --json output arrives whole, so that the
    // merged JSON equals one run over all six logs. The logs share no address, so their lines
    // are the lines of one run, in some order.
    void sharedPipeKeepsRecordsWhole()
    {
        TempDir dir;
        QStringList logs;
        for (int k = 0; k < 6; ++k) {
            QByteArray log;
            for (int i = 0; i < 20000; ++i)
                log += "GET http://host" + QByteArray::number(k) + ".example/a/rather/long/path/" +
                       QByteArray::number(i) + "?with=a&query=string" +
                       (i % 3 == 0 ? "\nhttp://again/" + QByteArray::number(k) : "") + "\n";
            logs << dir.filePath(QString("log%1").arg(k));
            QVERIFY(PutFile(QFile::encodeName(logs.back()), log));
        }
        const auto sorted = [](const QByteArray& text) {
            QByteArrayList lines = text.split('\n');
            std::sort(lines.begin(), lines.end());
            return lines.join('\n');
        };
        const auto shared = [&](const QString& options, const QString& reader) {
            QProcess shell;
            shell.start("bash", QStringList{"-c",
                                            "cli=$1; shift; for f in \"$@\"; do \"$cli\" " +
                                                options + " \"$f\" & done | " + reader,
                                            "sh", HARVIX_CLI_PATH} +
                                    logs);
            shell.waitForFinished(120000);
            return CliRun{shell.exitCode(), shell.readAllStandardOutput(),
                          shell.readAllStandardError()};
        };
        QList<QByteArray> all{"-c"};
        for (const QString& log : logs)
            all << QFile::encodeName(log);
        const CliRun one = RunCli(all);
        QCOMPARE(one.status, 0);
        QCOMPARE(one.out.count('\n'), 6 * 20001);
        for (const QString& options : {QString("-c"), QString("-c -n --json")}) {
            const CliRun run =
                shared(options, options.contains("json") ? "\"$cli\" --merge -c" : "cat");
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.status, 0);
            QCOMPARE(run.out.size(), one.out.size());
            QVERIFY(sorted(run.out) == sorted(one.out));
        }
    }

    // A -F started with SIGINT and SIGQUIT ignored (a script's background job) keeps them
    // ignored: Ctrl+C at the prompt does not end it. SIGTERM still ends it with status 0.
    void followKeepsIgnoredSignalsIgnored()
    {
        TempDir dir;
        const QByteArray log = Path(dir, "live.log");
        QVERIFY(PutFile(log, "http://first/\n"));
        QProcess process;
        process.start("bash", {"-c", "trap '' INT QUIT; exec \"$0\" -F \"$1\"", HARVIX_CLI_PATH,
                               QFile::decodeName(log)});
        QVERIFY(process.waitForStarted());
        QByteArray shown;
        QCOMPARE(NextLine(process, shown), QByteArray("http://first/\n"));
        for (const int signal : {SIGINT, SIGQUIT}) {
            QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
            QVERIFY(!process.waitForFinished(300));
        }
        QFile file(QFile::decodeName(log));
        QVERIFY(file.open(QIODevice::Append));
        file.write("http://still-here/\n");
        file.close();
        QCOMPARE(NextLine(process, shown), QByteArray("http://still-here/\n"));
        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // A compressed file given to -F is read once as the text it holds, in its place among the
    // files, and not followed; the plain files are.
    void followReadsCompressedFilesOnce()
    {
        TempDir dir;
        const QByteArray a = Path(dir, "a.log");
        const QByteArray packed = Path(dir, "a.log.1.gz");
        const QByteArray b = Path(dir, "b.log");
        QVERIFY(PutFile(a, "http://a/\n"));
        QVERIFY(PutFile(packed, QByteArray::fromStdString(harvix::test::GzipBytes(
                                    "x http://rotated/1\nhttp://a/\nhttp://rotated/2\n"))));
        QVERIFY(PutFile(b, "http://b/\n"));
        QProcess process;
        process.start(HARVIX_CLI_PATH, {"-F", "-n", QFile::decodeName(a), QFile::decodeName(packed),
                                        QFile::decodeName(b)});
        QVERIFY(process.waitForStarted());
        QByteArray shown;
        QCOMPARE(NextLine(process, shown), a + ":1\thttp://a/\n");
        QCOMPARE(NextLine(process, shown), packed + ":1\thttp://rotated/1\n");
        QCOMPARE(NextLine(process, shown), packed + ":3\thttp://rotated/2\n");
        QCOMPARE(NextLine(process, shown), b + ":1\thttp://b/\n");
        // Bytes added to the compressed file are not followed; the plain ones are.
        for (const QByteArray& path : {packed, b}) {
            QFile file(QFile::decodeName(path));
            QVERIFY(file.open(QIODevice::Append));
            file.write(path == b ? "http://grown/\n" : "http://never/\n");
        }
        QCOMPARE(NextLine(process, shown), b + ":2\thttp://grown/\n");
        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(shown + process.readAllStandardOutput(), QByteArray());
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(process.exitCode(), 0);
    }

    // With -r, a file made below the folder after the start is followed too, from its start,
    // also in a folder made later; one that was there is not read twice.
    void followFindsFilesMadeLater()
    {
        TempDir dir;
        QVERIFY(QDir(dir.path()).mkpath("logs/old"));
        const QByteArray logs = Path(dir, "logs");
        QVERIFY(PutFile(logs + "/old/a.log", "http://a/\n"));
        QProcess process;
        process.start(HARVIX_CLI_PATH, {"-r", "-F", "-n", QFile::decodeName(logs)});
        QVERIFY(process.waitForStarted());
        QByteArray shown;
        QCOMPARE(NextLine(process, shown), logs + "/old/a.log:1\thttp://a/\n");
        QVERIFY(PutFile(logs + "/new.log", "x\nhttp://new/1\nhttp://new/2\n"));
        QCOMPARE(NextLine(process, shown), logs + "/new.log:2\thttp://new/1\n");
        QCOMPARE(NextLine(process, shown), logs + "/new.log:3\thttp://new/2\n");
        QVERIFY(QDir(dir.path()).mkpath("logs/later/deeper"));
        QVERIFY(PutFile(logs + "/later/deeper/b.log", "http://b/\n"));
        QCOMPARE(NextLine(process, shown), logs + "/later/deeper/b.log:1\thttp://b/\n");
        QFile grown(QFile::decodeName(logs + "/later/deeper/b.log"));
        QVERIFY(grown.open(QIODevice::Append));
        grown.write("http://a/\nhttp://c/\n");
        grown.close();
        QCOMPARE(NextLine(process, shown), logs + "/later/deeper/b.log:3\thttp://c/\n");
        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(shown + process.readAllStandardOutput(), QByteArray());
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(process.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCliGrep)
#include "tst_cli_grep.moc"
