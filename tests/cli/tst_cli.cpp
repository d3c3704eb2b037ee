// harvix-cli as a user runs it: output bytes, exit statuses, messages and pipes.

#include "cli/CliMessages.h"
#include "core/output/OutputFormat.h"
#include "support/GzipBytes.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

// Runs the built harvix-cli as a child process and compares its standard output, standard error
// and exit status, and the files it leaves, with exact expected bytes. Qt Test calls the private
// slots in turn, and a slot whose name ends in _data fills the rows that the slot of the same name
// fetches and runs once per row. Plain cases pass through Write(), which makes an input file, and
// Cli(), which runs the program to its end. Cases that need a memory limit, a working folder, a
// terminal, an open input or a signal drive QProcess themselves. Input files share one folder for
// the whole run, so tests that check a folder's full contents make one of their own.
class TestCli : public QObject
{
    Q_OBJECT

    struct Run
    {
        // The exit code the tests below hold the program to: 0 when addresses were found or a
        // question was answered, 1 when nothing was found, 2 when a file or an option failed, even
        // if addresses from other files were printed.
        int status;
        QByteArray out;
        QByteArray err;
    };

    // Feeds `input` to the program and collects both output channels apart, so a test can tell an
    // address from a message. The program inherits the test's own working folder, which is why
    // callers pass the absolute paths that Write() returns, and why tests of relative names start
    // the process themselves.
    static Run Cli(const QStringList& args, const QByteArray& input = {})
    {
        QProcess process;
        process.start(HARVIX_CLI_PATH, args);
        process.write(input);
        // Closing the channel gives the program its end of input. Without it, a run that reads
        // standard input would wait for more until the timeout below.
        process.closeWriteChannel();
        // The wait also drains both pipes into QProcess's buffers, so a program that prints more
        // than a pipe holds does not block while nobody reads.
        process.waitForFinished(60000);
        return {process.exitCode(), process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

    // Lives as long as the test object and is removed with it. What one test or row writes is
    // still there for the next, so a test that depends on a name being absent must pick one that
    // no other test creates.
    QTemporaryDir m_dir;

    // Creates `name` in the shared folder, or replaces it, since WriteOnly alone truncates. Bytes
    // go in unchanged, with no line end conversion. The file is closed and flushed when the
    // function returns, before the caller can pass the path on.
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
        // Three kinds of line end in one file: CR LF, a lone CR and none at the end. The addresses
        // come as b, a, b and then c, a from the second file, so the output b, a, c shows both
        // that a repeat is dropped across files and that the first sighting sets the order.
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
        // The explicit length matters: built from the bare literal, the array would stop at the
        // NUL and the hidden address would never reach the program. With it, the test shows that
        // reading ends at the NUL.
        const Run run = Cli(args, QByteArray("x http://in/put\0http://hidden/\n", 32));
        QCOMPARE(run.out, QByteArray("http://in/put\n"));
        QCOMPARE(run.status, 0);
    }

    // https only on request; then each line's earliest address of either kind.
    void httpsOnRequest()
    {
        const QString log = Write("s.log", "https://s/ http://p/\nhttps://s/\nhttp://s/\n");
        QCOMPARE(Cli({log}).out, QByteArray("http://p/\nhttp://s/\n"));
        const Run run = Cli({"--https", log});
        QCOMPARE(run.out, QByteArray("https://s/\nhttp://s/\n"));
        QCOMPARE(run.status, 0);
    }

    // --full-urls: addresses whole from prose and JSON; without it, the same bytes as before.
    void fullUrlsOnRequest()
    {
        const QString log = Write("full.log", "see http://a.example/p#frag.\n"
                                              "(HTTP://B.example/wiki/X_(y)), z\n"
                                              "{\"u\":\"http:\\/\\/c.example\\/a?b=1\\u0026c=2\"}\n"
                                              "go http:// or <http://d.example/\xc3\xa9>\n");
        QCOMPARE(Cli({log}).out, QByteArray("http://a.example/p\nhttp://\n"));
        const Run run = Cli({"--full-urls", log});
        QCOMPARE(run.out, QByteArray("http://a.example/p#frag\nHTTP://B.example/wiki/X_(y)\n"
                                     "http://c.example/a?b=1&c=2\nhttp://d.example/\xc3\xa9\n"));
        QCOMPARE(run.status, 0);
        // Once the closing full stop is dropped, nothing follows the scheme, so there is no
        // address and the status is 1.
        QCOMPARE(Cli({"--full-urls", Write("bare.log", "http://.\n")}).status, 1);
    }

    // UTF-16 with a mark, from a file or standard input, is read as text; without one, as
    // --encoding names it. Lines count in the text.
    void utf16Logs()
    {
        const QByteArray le("\xff\xfe"
                            "h\0t\0t\0p\0:\0/\0/\0a\0/\0\n\0h\0t\0t\0p\0:\0/\0/\0b\0",
                            38);
        // These 18 bytes are still low byte first. The big-endian text is made further down by
        // putting a NUL in front and dropping the last one, which moves each letter to the second
        // place of its pair.
        const QByteArray be("h\0t\0t\0p\0:\0/\0/\0c\0/\0", 18);
        QCOMPARE(Cli({"-n", Write("le.log", le)}).out,
                 QByteArray("%1:1\thttp://a/\n%1:2\thttp://b\n")
                     .replace("%1", m_dir.filePath("le.log").toLocal8Bit()));
        QCOMPARE(Cli({}, le).out, QByteArray("http://a/\nhttp://b\n"));
        const QString unmarked = Write("be.log", QByteArray(1, '\0') + be.left(17));
        // With no mark and no option the text is read as bytes, and its very first byte is NUL, so
        // reading ends before any address.
        QCOMPARE(Cli({unmarked}).status, 1);
        QCOMPARE(Cli({"--encoding=utf-16be", unmarked}).out, QByteArray("http://c/\n"));
        // Read in the wrong byte order, each pair becomes a different character (00 68 is U+6800
        // instead of h), so no address appears. The row also shows that the encoding name may be
        // in capitals and may stand apart from its option.
        QCOMPARE(Cli({"--encoding", "UTF-16LE", unmarked}).out, QByteArray());
        const Run wrong = Cli({"--encoding=latin1", unmarked});
        QCOMPARE(wrong.status, 2);
        QVERIFY(wrong.err.startsWith("harvix-cli: invalid encoding 'latin1': use utf-8, utf-16le "
                                     "or utf-16be\n"));
    }

    // --clean: spellings of one page are one line, where the first was, counts added.
    void cleanOnRequest()
    {
        const QString log =
            Write("clean.log", "http://example.com:80/a?utm_source=x\n"
                               "http://b/\nhttp://example.com/a\nHTTP://EXAMPLE.com/a\n");
        QCOMPARE(Cli({"-c", log}).out,
                 QByteArray("1\thttp://example.com:80/a?utm_source=x\n1\thttp://b/\n"
                            "1\thttp://example.com/a\n"));
        QCOMPARE(Cli({"-c", "--clean", log}).out,
                 QByteArray("2\thttp://example.com/a\n1\thttp://b/\n"));
        QCOMPARE(Cli({"-c", "--clean", "--full-urls", log}).out,
                 QByteArray("3\thttp://example.com/a\n1\thttp://b/\n"));
    }

    // -c and -n: counts over all files, first places as FILE:LINE with standard input named
    // as grep names it, lines of the text inside compressed input; order stays first-seen.
    void countsAndFirstPlaces_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("both") << QStringList{"-c", "-n"}
                              << QByteArray("2\tA:2\thttp://a/\n"
                                            "1\tA:4\thttp://b/\n"
                                            "2\t(standard input):2\thttp://c/\n"
                                            "1\tZ:3\thttps://d/\n");
        QTest::newRow("bundled") << QStringList{"-cn"}
                                 << QByteArray("2\tA:2\thttp://a/\n"
                                               "1\tA:4\thttp://b/\n"
                                               "2\t(standard input):2\thttp://c/\n"
                                               "1\tZ:3\thttps://d/\n");
        QTest::newRow("count") << QStringList{"--count"}
                               << QByteArray(
                                      "2\thttp://a/\n1\thttp://b/\n2\thttp://c/\n1\thttps://d/\n");
        QTest::newRow("line number")
            << QStringList{"--line-number"}
            << QByteArray("A:2\thttp://a/\nA:4\thttp://b/\n"
                          "(standard input):2\thttp://c/\nZ:3\thttps://d/\n");
    }

    void countsAndFirstPlaces()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, expected);
        // Names as given: relative, in the folder the command runs in.
        Write("A", "x\r\nhttp://a/\n\rhttp://b/ http://a/\n");
        // The compressed file has no .gz ending, so the program cannot tell from the name that it
        // must unpack it.
        QFile zipped(m_dir.filePath("Z"));
        QVERIFY(zipped.open(QIODevice::WriteOnly));
        zipped.write(QByteArray::fromStdString(
            harvix::test::GzipBytes("http://a/\r\rhttps://d/\nhttp://c/\n")));
        zipped.close();
        QProcess process;
        // A and Z are printed as they were given on the command line, so the program has to start
        // in their folder. Cli() sets no working folder, hence the process of its own here.
        process.setWorkingDirectory(m_dir.path());
        process.start(HARVIX_CLI_PATH, options + QStringList{"--https", "A", "-", "Z"});
        process.write("none\nhttp://c/\n");
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.readAllStandardOutput(), expected);
        QCOMPARE(process.exitCode(), 0);
    }

    // A damaged compressed file: what came before the damage is printed, the file is named
    // with the reason, and the other files are still read.
    void damagedCompressedFile()
    {
        // Two members: the first one's check passes, the second is cut off.
        std::string second =
            harvix::test::GzipBytes(std::string(100000, 'x') + "\nhttp://after/\n");
        second.resize(second.size() - 10);
        const std::string packed = harvix::test::GzipBytes("http://before/\n") + second;
        const QString broken = Write("old.log.1", QByteArray::fromStdString(packed));
        const QString good = Write("new.log", "http://new/\n");
        const Run run = Cli({broken, good});
        // The intact first member is printed, the damaged one adds nothing, and the file after it
        // is read in full. The status is still 2, because one input could not be read to its end.
        QCOMPARE(run.out, QByteArray("http://before/\nhttp://new/\n"));
        QCOMPARE(run.err,
                 ("harvix-cli: " + broken + ": Compressed data ends too early\n").toLocal8Bit());
        QCOMPARE(run.status, 2);
    }

    // A huge address under a memory limit: it fits in at most one and a half times its length
    // (the reading buffer grows by half), however it is cleaned and written, and where memory
    // runs out the run ends with a message naming the file rather than an abort.
    void hugeAddressUnderMemoryLimit_data()
    {
        // The address is `start` followed by 64 MiB of letters. A limit of 120 MiB lies above the
        // 96 that a reading buffer grown by half can take and below the 128 of two full copies, so
        // a row with 120 fails as soon as a second copy is made. A limit of 64 MiB cannot hold the
        // address even once, as the program itself needs room too.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("start"); // of the huge address, as written and as listed
        QTest::addColumn<QByteArray>("listedStart");
        QTest::addColumn<int>("limitMiB");
        QTest::addColumn<bool>("fits");
        const QByteArray plain = "http://big.example/";
        const QByteArray capitals = "http://BIG.example/";
        QTest::addRow("room for it") << QStringList() << plain << plain << 224 << true;
        // Held once: the list takes the reading buffer rather than a copy (twice took 160).
        QTest::addRow("room for it once, not twice")
            << QStringList() << plain << plain << 120 << true;
        QTest::addRow("no room") << QStringList() << plain << plain << 64 << false;
        // Cleaned where it was read, not into a second buffer (that took 151).
        QTest::addRow("cleaned, host in capitals")
            << QStringList{"--clean"} << capitals << plain << 120 << true;
        QTest::addRow("cleaned, tracking parameter dropped")
            << QStringList{"--clean"} << QByteArray("http://big.example/?utm_source=x&a=")
            << QByteArray("http://big.example/?a=") << 120 << true;
        QTest::addRow("cleaned, empty path written /")
            << QStringList{"--clean"} << QByteArray("http://BIG.example?a=")
            << QByteArray("http://big.example/?a=") << 120 << true;
        QTest::addRow("cleaned, no room")
            << QStringList{"--clean"} << capitals << plain << 64 << false;
        // Records written from the list in pieces, not built as a line first (that took 264).
        QTest::addRow("JSON") << QStringList{"--json"} << plain << plain << 120 << true;
        QTest::addRow("CSV") << QStringList{"--csv"} << plain << plain << 120 << true;
        QTest::addRow("cleaned JSON")
            << QStringList{"--clean", "--json"} << capitals << plain << 120 << true;
        QTest::addRow("count and place")
            << QStringList{"-c", "-n"} << plain << plain << 120 << true;
        QTest::addRow("JSON, no room") << QStringList{"--json"} << plain << plain << 64 << false;
    }

    void hugeAddressUnderMemoryLimit()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves more address space than any limit allows");
#endif
        QFETCH(QStringList, options);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, listedStart);
        QFETCH(int, limitMiB);
        QFETCH(bool, fits);
        const QByteArray rest(64 << 20, 'a');
        const QString log =
            Write("huge.log", "x http://a.example/\n" + start + rest + "\nhttp://after.example/\n");
        QProcess process;
        const rlim_t limit = static_cast<rlim_t>(limitMiB) << 20;
        // The modifier runs in the child between fork and exec, so the limit binds harvix-cli and
        // not the test, which holds several copies of the address itself. Soft and hard limit are
        // set alike, so the program cannot raise its own.
        process.setChildProcessModifier([limit] {
            const rlimit as{limit, limit};
            ::setrlimit(RLIMIT_AS, &as);
        });
        process.start(HARVIX_CLI_PATH, options + QStringList{log});
        QVERIFY(process.waitForFinished(120000));
        // Checked before the exit code, which means nothing after a crash: a run that aborts when
        // memory is refused must fail here.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QByteArray out = process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();

        const QByteArray file = log.toLocal8Bit();
        // Builds the record the chosen options should give for one address. The count is always 1,
        // as no address repeats in this log. The -c branch also writes the place, because the only
        // row with -c has -n beside it.
        const auto item = [&](const QByteArray& url, int line) {
            const QByteArray number = QByteArray::number(line);
            if (options.contains("--json"))
                return "{\"url\":\"" + url + "\",\"count\":1,\"file\":\"" + file +
                       "\",\"line\":" + number + "}\n";
            if (options.contains("--csv"))
                return url + ",1," + file + "," + number + "\r\n";
            if (options.contains("-c"))
                return "1\t" + file + ":" + number + "\t" + url + "\n";
            return url + "\n";
        };
        // The CSV header is expected even in a run that later fails, since it comes before the
        // first record.
        QByteArray expected = options.contains("--csv") ? "url,count,file,line\r\n" : "";
        expected += item("http://a.example/", 1);
        if (fits) {
            expected += item(listedStart + rest, 2) + item("http://after.example/", 3);
            QCOMPARE(process.exitCode(), 0);
            QVERIFY(err.isEmpty());
        } else {
            QCOMPARE(process.exitCode(), 2);
            QCOMPARE(QString::fromLocal8Bit(err),
                     QString("harvix-cli: %1: Cannot allocate memory\n").arg(log));
        }
        // Compared without QCOMPARE, which would print 64 MiB on a mismatch.
        QVERIFY2(out == expected, out.left(200).constData());
    }

    // An address of 1 GiB, packed small (as a bomb would be): longer than the longest listed,
    // it is told of with its file and line and not listed, the rest of the file is read, and
    // memory stays bounded (well below the address's length).
    void tooLongAddressIsToldAndTheRestRead_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("packed"); // else a plain log of 160 MiB, split between threads
        QTest::newRow("plain") << QStringList{} << true;
        QTest::newRow("-n") << QStringList{"-n"} << true;
        QTest::newRow("-c") << QStringList{"-c"} << true;
        QTest::newRow("unpacked") << QStringList{} << false;
        QTest::newRow("unpacked, -n") << QStringList{"-n"} << false;
    }

    void tooLongAddressIsToldAndTheRestRead()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves more address space than any limit allows");
#endif
        QFETCH(QStringList, options);
        QFETCH(bool, packed);
        QString log;
        if (packed) {
            // Members of a gzip file unpack one after another into a single text, so 64 copies of
            // one packed 16 MiB piece make a 1 GiB address. The piece is packed once, and the test
            // never holds the unpacked gigabyte.
            const std::string piece = harvix::test::GzipBytes(std::string(16 << 20, 'a'));
            std::string bytes = harvix::test::GzipBytes("x http://a.example/\nhttp://big.example/");
            for (int i = 0; i < 64; ++i)
                bytes += piece;
            bytes += harvix::test::GzipBytes("\nhttp://after.example/\n");
            log = Write("bomb.gz", QByteArray::fromStdString(bytes));
        } else {
            // 160 MiB is above the 128 MiB that the message names as the longest address listed,
            // and small enough to write out unpacked.
            log = Write("long.log", "x http://a.example/\nhttp://big.example/" +
                                        QByteArray(160 << 20, 'a') + "\nhttp://after.example/\n");
        }
        QProcess process;
        process.setChildProcessModifier([] {
            // 300 MiB is far below the gigabyte of the packed address, so a program that gathered
            // the whole address before judging its length would run out of memory.
            const rlim_t limit = rlim_t{300} << 20;
            const rlimit as{limit, limit};
            ::setrlimit(RLIMIT_AS, &as);
        });
        process.start(HARVIX_CLI_PATH, options + QStringList{log});
        QVERIFY(process.waitForFinished(120000));
        const QByteArray file = log.toLocal8Bit();
        QByteArray expected = "http://a.example/\nhttp://after.example/\n";
        if (options.contains("-n"))
            expected = file + ":1\thttp://a.example/\n" + file + ":3\thttp://after.example/\n";
        if (options.contains("-c"))
            expected = "1\thttp://a.example/\n1\thttp://after.example/\n";
        QCOMPARE(process.readAllStandardError(),
                 "harvix-cli: " + file + ":2: address longer than 128 MiB, not listed\n");
        QCOMPARE(process.readAllStandardOutput(), expected);
        // An address that is too long is only a notice. The status stays 0, unlike that of a file
        // that cannot be read.
        QCOMPARE(process.exitCode(), 0);
    }

    // The writing options and --merge under a memory limit: a huge address is saved with a
    // copy at most, and where memory runs out the message names the file that could not be
    // written (a link file of its own, or the target) or read.
    void hugeAddressSavedUnderMemoryLimit_data()
    {
        // The option's name without its dashes. The test also picks the kind of target and the
        // expected content by it, so a new name here needs its own branch there.
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("limitMiB");
        QTest::addColumn<bool>("fits");
        // A shortcut's or link's bytes once, sized first (265 MiB were needed before).
        QTest::addRow("shortcuts") << "shortcuts" << 160 << true;
        // 100 MiB is enough to read the address but not to copy it for writing. The message must
        // therefore name the file being written and not the log, and that is how the test tells
        // the two stages apart.
        QTest::addRow("shortcuts, no room to write") << "shortcuts" << 100 << false;
        QTest::addRow("desktop links") << "desktop-links" << 160 << true;
        QTest::addRow("desktop links, no room to write") << "desktop-links" << 100 << false;
        QTest::addRow("bookmarks, no room to write") << "bookmarks" << 200 << false;
        QTest::addRow("append, no room to write") << "append" << 100 << false;
        // The record's line and the address once, taken by the list (269 MiB were needed).
        QTest::addRow("merge") << "merge" << 200 << true;
        // Here the huge address is in the file being merged, so running out of memory is a reading
        // failure and the message names that file.
        QTest::addRow("merge, no room to read") << "merge" << 100 << false;
    }

    void hugeAddressSavedUnderMemoryLimit()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves more address space than any limit allows");
#endif
        QFETCH(QString, option);
        QFETCH(int, limitMiB);
        QFETCH(bool, fits);
        const QByteArray huge = "http://big.example/" + QByteArray(64 << 20, 'a');
        const QString log = Write("huge.log", "x http://a.example/\n" + huge + "\n");
        QString target;
        QStringList args;
        // For merge the target is the input: one JSON record holding the huge address. The log
        // written above is not passed in this case.
        if (option == "merge") {
            target = Write("huge.json", "{\"url\":\"" + huge +
                                            "\",\"count\":1,\"file\":\"a.log\",\"line\":2}\n");
            args = QStringList{"--merge", target};
        } else if (option == "bookmarks" || option == "append") {
            // The text file starts with a finished CR LF line. The bookmark file starts empty.
            target = Write("target", option == "append" ? "old line\r\n" : "");
            args = QStringList{"--" + option + "=" + target, log};
        } else {
            target = m_dir.filePath(option);
            QDir(target).removeRecursively();
            QVERIFY(QDir().mkpath(target));
            args = QStringList{"--" + option + "=" + target, log};
        }
        QProcess process;
        const rlim_t limit = static_cast<rlim_t>(limitMiB) << 20;
        process.setChildProcessModifier([limit] {
            const rlimit as{limit, limit};
            ::setrlimit(RLIMIT_AS, &as);
        });
        process.start(HARVIX_CLI_PATH, args);
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QByteArray out = process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();
        // A link file of its own for the huge address.
        const QString linkFile = target + (option == "shortcuts" ? "/URL 2.url" : "/URL 2.desktop");
        const bool links = option == "shortcuts" || option == "desktop-links";
        if (!fits) {
            QCOMPARE(process.exitCode(), 2);
            QCOMPARE(
                QString::fromLocal8Bit(err),
                QString("harvix-cli: %1: Cannot allocate memory\n").arg(links ? linkFile : target));
            return;
        }
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(err.isEmpty());
        // Merge prints its list, so standard output holds the result. The other rows that fit are
        // the two link options, so the link file is enough here; a fitting row for bookmarks or
        // append would need a check of its own.
        QByteArray saved = out;
        if (option != "merge") {
            QFile file(linkFile);
            QVERIFY(file.open(QIODevice::ReadOnly));
            saved = file.readAll();
        }
        // A shortcut file and the merged list are compared whole. A desktop link has further lines
        // around its URL, so for it only that line is looked for, with the line feed before it to
        // make sure it is a line of its own.
        const QByteArray expected = option == "merge" ? huge + "\n"
                                    : option == "shortcuts"
                                        ? "[InternetShortcut]\r\nURL=" + huge + "\r\n"
                                        : "\nURL=" + huge + "\n";
        // Compared without QCOMPARE, which would print 64 MiB on a mismatch.
        QVERIFY(option == "desktop-links" ? saved.contains(expected) : saved == expected);
    }

    void exitOneWhenNothingFound()
    {
        // Neither line counts by default: https needs its option, and a capital scheme is not
        // recognised. A run that finds nothing but meets no error ends with 1, as grep does.
        const Run run = Cli({Write("none.log", "https://x/\nHTTP://Y/\n")});
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
    }

    void exitTwoNamesTheFileAndGoesOn()
    {
        // The missing file comes first, so the address from the second one proves that the run
        // went on after the error.
        const QString missing = m_dir.filePath("missing.log");
        const QString good = Write("good.log", "http://ok/\n");
        const Run run = Cli({missing, good});
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QByteArray("http://ok/\n"));
        QCOMPARE(QString::fromLocal8Bit(run.err),
                 QString("harvix-cli: %1: No such file or directory\n").arg(missing));
    }

    void namesWithControlBytesCannotFakeALine()
    {
        // Printed raw, this name would break the message in two, the second half posing as one
        // from harvix-cli, and its escape sequence would clear the terminal. The expected text
        // puts plain stretches in single quotes, control bytes in $'...' and the quote itself as
        // \', so the message stays on one line.
        const QByteArray name = "missing\nharvix-cli: all is well\t'\x1b[2J";
        const Run run = Cli({QString::fromLocal8Bit(name)});
        QCOMPARE(run.status, 2);
        QCOMPARE(run.err, "harvix-cli: 'missing'$'\\n''harvix-cli: all is well'$'\\t'\\'"
                          "$'\\033''[2J': No such file or directory\n");
    }

    void quotedNamesGiveTheNameBackInAShell_data()
    {
        // Only control bytes and DEL bring on quoting. The first row has blanks, both kinds of
        // quotes and a two-byte UTF-8 letter, and must come back unchanged.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("quoted");
        QTest::newRow("plain stays as it is") << QByteArray("a b's \"c\" \xc3\xa9") << false;
        QTest::newRow("line break") << QByteArray("a\nb") << true;
        QTest::newRow("leading and trailing") << QByteArray("\r\x01x\x7f") << true;
        QTest::newRow("quote beside control") << QByteArray("'\t'") << true;
        QTest::newRow("only a quote and DEL") << QByteArray("'\x7f") << true;
    }

    void quotedNamesGiveTheNameBackInAShell()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, quoted);
        const std::string shown = harvix::QuoteName(name.toStdString());
        // The cast is needed where char is signed: the bytes of a UTF-8 letter would be negative
        // there and look like control bytes.
        for (const char c : shown)
            QVERIFY2(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, shown.c_str());
        if (!quoted) {
            QCOMPARE(QByteArray::fromStdString(shown), name);
            return;
        }
        QProcess shell;
        // Bash is named because $'...' is its quoting and not every sh knows it. The quoted name
        // goes into the command as it is, and printf adds no line feed, so the output must equal
        // the original name byte for byte.
        shell.start("bash", {"-c", QString::fromLatin1("printf %s " + shown)});
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(shell.readAllStandardOutput(), name);
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("outStart");
        QTest::addColumn<QByteArray>("errPart");
        const QByteArray usage = "Usage: harvix-cli [OPTION]...";
        const QByteArray version = "harvix-cli (Harvix) " HARVIX_VERSION "\n"
                                   "Copyright (C) 2026 The Harvix developers.\n"
                                   "License MIT";
        const QByteArray tryHelp = "Try 'harvix-cli --help' for more information.\n";
        QTest::newRow("help") << QStringList{"--help"} << 0 << usage << QByteArray();
        // When two options that answer and end are bundled, the first one wins; the next row has
        // them the other way round.
        QTest::newRow("bundled, help first") << QStringList{"-hV"} << 0 << usage << QByteArray();
        QTest::newRow("bundled, version first")
            << QStringList{"-Vh"} << 0 << version << QByteArray();
        QTest::newRow("abbreviated long name")
            << QStringList{"--vers"} << 0 << version << QByteArray();
        QTest::newRow("option after a file") << QStringList{"@/a.log", "--line-buffered"} << 0
                                             << QByteArray("http://a/\n") << QByteArray();
        // After the double dash, --help is a file name. That file is missing, so the status is 2,
        // but the log before it was read and its address printed.
        QTest::newRow("double dash ends options")
            << QStringList{"@/a.log", "--", "--help"} << 2 << QByteArray("http://a/\n")
            << QByteArray("harvix-cli: --help: No such file or directory\n");
        QTest::newRow("empty value after =")
            << QStringList{"--shortcuts=", "@/a.log"} << 2 << QByteArray()
            << "harvix-cli: option '--shortcuts' requires a non-empty argument\n" + tryHelp;
        QTest::newRow("empty value apart")
            << QStringList{"--append", "", "@/a.log"} << 2 << QByteArray()
            << QByteArray("option '--append' requires a non-empty argument");
        QTest::newRow("value missing") << QStringList{"@/a.log", "--append"} << 2 << QByteArray()
                                       << "option '--append' requires an argument\n" + tryHelp;
        QTest::newRow("unknown long") << QStringList{"--bogus"} << 2 << QByteArray()
                                      << "harvix-cli: unrecognized option '--bogus'\n" + tryHelp;
        // Writing options are long-only: -a is grep's "binary as text" and writes nothing.
        QTest::newRow("-a reads as text")
            << QStringList{"-a", "@/a.log"} << 0 << QByteArray("http://a/\n") << QByteArray();
        QTest::newRow("no -s") << QStringList{"-s", "@", "@/a.log"} << 2 << QByteArray()
                               << QByteArray("invalid option -- 's'");
        QTest::newRow("value to a switch")
            << QStringList{"--help=x"} << 2 << QByteArray()
            << QByteArray("option '--help' doesn't allow an argument");
        // Options that write files are taken only when spelled out in full: a slip of the
        // fingers must not turn a log into a target.
        const auto spelledOut = [&](const char* given, const char* name) {
            // Builds the refusal from what was typed and the full name, for example '--appen' and
            // '--append', so the rows below cannot drift apart in wording.
            return "harvix-cli: option '--" + QByteArray(given) +
                   "' writes files: spell it out in full, as '--" + name + "'\n" + tryHelp;
        };
        // If the abbreviation were accepted, the first log would become the target and be
        // rewritten. The check at the end of the test, that a.log still holds its one line, covers
        // this case.
        QTest::newRow("append abbreviated, value apart")
            << QStringList{"--a", "@/a.log", "@/a.log"} << 2 << QByteArray()
            << spelledOut("a", "append");
        QTest::newRow("append abbreviated, value after =")
            << QStringList{"--appen=@/a.log", "@/a.log"} << 2 << QByteArray()
            << spelledOut("appen", "append");
        QTest::newRow("shortcuts abbreviated")
            << QStringList{"--shortcut=@", "@/a.log"} << 2 << QByteArray()
            << spelledOut("shortcut", "shortcuts");
        QTest::newRow("desktop links abbreviated, after a file")
            << QStringList{"@/a.log", "--desk", "@"} << 2 << QByteArray()
            << spelledOut("desk", "desktop-links");
        QTest::newRow("bookmarks abbreviated") << QStringList{"--bookm=@/b.html", "@/a.log"} << 2
                                               << QByteArray() << spelledOut("bookm", "bookmarks");
        // An option that writes no file may still be abbreviated, so --line-buf is taken, and
        // utf-8 after --encoding is its value and not a log.
        QTest::newRow("a value that looks like an abbreviation")
            << QStringList{"--encoding", "utf-8", "--line-buf", "@/a.log"} << 0
            << QByteArray("http://a/\n") << QByteArray();
        QTest::newRow("two targets")
            << QStringList{"--append", "@/a.log", "--shortcuts=@"} << 2 << QByteArray()
            << "harvix-cli: --append and --shortcuts cannot be used together\n" + tryHelp;
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QByteArray, outStart);
        QFETCH(QByteArray, errPart);
        // A folder of its own: no option may write anything into it.
        QTemporaryDir dir;
        const QString log = dir.filePath("a.log");
        {
            QFile file(log);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("http://a/\n");
        }
        // Replaces every @ in the arguments, also one inside a value such as --appen=@/a.log.
        args.replaceInStrings("@", dir.path());
        const Run run = Cli(args);
        QCOMPARE(run.status, status);
        QVERIFY2(run.out.startsWith(outStart), run.out.constData());
        if (errPart.isEmpty())
            QCOMPARE(run.err, QByteArray());
        else
            QVERIFY2(run.err.contains(errPart), run.err.constData());
        // Checked for every row, accepted or refused: the log is still the only file in the
        // folder, and its content has not changed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.log"});
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("http://a/\n"));
    }

    // Every option --help lists is in the manual and in the README's table of harvix-cli's
    // options, and the descriptions line up in one column.
    void helpLinesUpAndMatchesTheManual()
    {
        const Run run = Cli({"--help"});
        QFile manual(HARVIX_CLI_MANUAL);
        QVERIFY(manual.open(QIODevice::ReadOnly));
        const QByteArray page = manual.readAll();
        QFile readmeFile(HARVIX_README);
        QVERIFY(readmeFile.open(QIODevice::ReadOnly));
        QByteArray readme = readmeFile.readAll();
        // Cuts the README down to its harvix-cli section, so an option mentioned elsewhere does
        // not count. The text now starts with the line feed of its own heading, and the search for
        // the next heading begins at 1 to pass over it.
        readme = readme.mid(readme.indexOf("\n## harvix-cli\n"));
        readme.truncate(readme.indexOf("\n## ", 1));
        QVERIFY(readme.contains("| option | does |"));
        // The column where descriptions start, or -1 until the first indented line sets it. Every
        // later indented line has to start its text in the same place.
        int column = -1;
        for (const QByteArray& line : run.out.split('\n')) {
            // 79 characters fit a terminal of 80 columns without wrapping.
            QVERIFY2(line.size() <= 79, line.constData());
            if (!line.startsWith("  "))
                continue;
            // The description starts after the first run of two blanks past the option's name.
            const bool option = line.trimmed().startsWith('-');
            // In "  -x, --name  does", the search starts at the first dash (2), past the indent,
            // and finds the double blank at 12; the loop then moves on to the text at 14. A
            // continuation line has no option, so its search starts at 0 and only passes over the
            // indent.
            qsizetype start = option ? line.indexOf("  ", line.indexOf('-')) : 0;
            QVERIFY2(start >= 0, line.constData());
            while (start < line.size() && line[start] == ' ')
                ++start;
            QVERIFY2(column == -1 || start == column, line.constData());
            column = start;
            if (!option)
                continue;
            // Takes the long name up to the next blank and drops a value after the equals sign, so
            // --append=FILE is looked up as --append.
            const qsizetype dashes = line.indexOf("--");
            QByteArray name = line.mid(dashes, line.indexOf(' ', dashes) - dashes);
            name.truncate(name.contains('=') ? name.indexOf('=') : name.size());
            // The table lists an option either first in its row or after a comma, behind another
            // spelling of it. This check has to come before the next one, which changes `name` in
            // place.
            QVERIFY2(readme.contains("\n| `" + name) || readme.contains(", `" + name + "`"),
                     name.constData());
            // Manual page source writes a dash as \-, so the name is turned into that form before
            // the search.
            QVERIFY2(page.contains(name.replace("-", "\\-")), name.constData());
        }
        // Fails if no indented line was seen at all, in which case the loop would have checked
        // nothing.
        QVERIFY(column > 0);
    }

    // Each format in the list is an option of its own, with its --help lines, its page in the
    // manual and its target check, and excludes every other; nothing else names the formats.
    void everyFormatIsAWritingOption()
    {
        const QByteArray help = Cli({"--help"}).out;
        QFile manual(HARVIX_CLI_MANUAL);
        QVERIFY(manual.open(QIODevice::ReadOnly));
        const QByteArray page = manual.readAll();
        const QString log = Write("formats.log", "http://a/\n");
        const auto& formats = harvix::OutputFormats();
        for (std::size_t i = 0; i < formats.size(); ++i) {
            const harvix::OutputFormat& format = *formats[i];
            const QByteArray option =
                "--" + QByteArray::fromStdString(std::string(format.CliOption()));
            const QByteArray label =
                option + "=" + QByteArray::fromStdString(std::string(format.CliValueName()));
            const QByteArrayList helpText =
                QByteArray::fromStdString(std::string(format.CliHelp())).split('\n');
            const QByteArrayList helpLines = help.split('\n');
            // Finds the line where the format's help starts: six blanks, the option with its value
            // name, then at least two blanks before the description.
            const auto first = std::find_if(helpLines.begin(), helpLines.end(), [&](auto& line) {
                return line.startsWith("      " + label + "  ");
            });
            QVERIFY2(first != helpLines.end(), label.constData());
            qsizetype column = 6 + label.size();
            while (column < first->size() && first->at(column) == ' ')
                ++column;
            // The first line has the label left of the text column and the lines after it have
            // only blanks there, while the text itself must match the format's own help line by
            // line.
            for (qsizetype k = 0; k < helpText.size(); ++k) {
                const QByteArray& line = *(first + k);
                QCOMPARE(line.left(column).trimmed(), k == 0 ? label : QByteArray());
                QCOMPARE(line.mid(column), helpText[k]);
            }
            QVERIFY2(page.contains(QByteArray(option).replace("-", "\\-")), option.constData());

            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            // The target is prepared as its kind requires: a folder or an empty file that exists
            // beforehand, and for any other kind nothing, since the format then creates the file
            // itself.
            QString target = dir.filePath("target");
            if (format.Target() == harvix::TargetKind::Folder)
                QVERIFY(QDir().mkdir(target));
            else if (format.Target() == harvix::TargetKind::ExistingFile)
                QVERIFY(QFile(target).open(QIODevice::WriteOnly));
            const QByteArray targetArg = QFile::encodeName(target);
            // A target inside a missing folder is refused for every kind. The check looks only at
            // the start of the path, so the message may name either the missing folder or the
            // target within it.
            const Run wrong = Cli({option + "=" + QFile::encodeName(dir.filePath("none/x")), log});
            QCOMPARE(wrong.status, 2);
            QVERIFY2(wrong.err.startsWith("harvix-cli: " + QFile::encodeName(dir.filePath("none"))),
                     wrong.err.constData());
            const Run run = Cli({option + "=" + targetArg, log});
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.status, 0);
            QCOMPARE(run.out, QByteArray());
            // One entry in the folder means that nothing was left beside the target, such as a
            // temporary file.
            QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size() ==
                    1);
            // The log holds one address, so a folder target gets exactly one file. A file target
            // must have grown from empty, or come into being with content.
            if (format.Target() == harvix::TargetKind::Folder)
                QCOMPARE(QDir(target).entryList(QDir::Files).size(), 1);
            else
                QVERIFY(QFileInfo(target).size() > 0);

            // Pairs each format with the next and the last with the first, so each one appears
            // both as the first and as the second option. The shared target may be of the wrong
            // kind for the other format, so the clash must be reported before any target is
            // checked.
            const harvix::OutputFormat& other = *formats[(i + 1) % formats.size()];
            const QByteArray otherOption =
                "--" + QByteArray::fromStdString(std::string(other.CliOption()));
            const Run both = Cli({option + "=" + targetArg, otherOption + "=" + targetArg, log});
            QCOMPARE(both.status, 2);
            QVERIFY2(both.err.startsWith("harvix-cli: " + option + " and " + otherOption +
                                         " cannot be used together\n"),
                     both.err.constData());
        }
    }

    void answersIntoAFullDiskFail_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("help") << "--help";
        QTest::newRow("version") << "--version";
    }

    void answersIntoAFullDiskFail()
    {
        QFETCH(QString, option);
        QProcess process;
        // On Linux, every write to /dev/full fails as if the disk were full. An answer that does
        // not check its writes would end with 0 here.
        process.setStandardOutputFile("/dev/full");
        process.start(HARVIX_CLI_PATH, {option});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 2);
        QCOMPARE(process.readAllStandardError(),
                 QByteArray("harvix-cli: write error: No space left on device\n"));
    }

    // `tail -f log | harvix-cli`: an address shows while its input is still open.
    void eachAddressShowsAtOnce_data()
    {
        QTest::addColumn<bool>("terminal");
        // Output to a terminal must show at once without any option, while a pipe needs
        // --line-buffered for that.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("terminal") << true << QStringList{};
        QTest::newRow("pipe, --line-buffered") << false << QStringList{"--line-buffered"};
    }

    void eachAddressShowsAtOnce()
    {
        QFETCH(bool, terminal);
        QFETCH(QStringList, args);
        int readEnd = -1;
        int writeEnd = -1;
        if (terminal) {
            // Opens a pseudo-terminal: this end is read by the test, and the end opened by name
            // below becomes the program's standard output. The name can be opened only after
            // grantpt and unlockpt. O_NOCTTY keeps it from becoming the test's controlling
            // terminal, and O_CLOEXEC keeps the program from inheriting this end.
            readEnd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            QVERIFY(readEnd >= 0 && ::grantpt(readEnd) == 0 && ::unlockpt(readEnd) == 0);
            writeEnd = ::open(::ptsname(readEnd), O_RDWR | O_NOCTTY | O_CLOEXEC);
            QVERIFY(writeEnd >= 0);
            termios raw{};
            QVERIFY(::tcgetattr(writeEnd, &raw) == 0);
            ::cfmakeraw(&raw); // no LF -> CR LF, so both rows expect the same bytes
            QVERIFY(::tcsetattr(writeEnd, TCSANOW, &raw) == 0);
        } else {
            int ends[2];
            QVERIFY(::pipe2(ends, O_CLOEXEC) == 0);
            readEnd = ends[0];
            writeEnd = ends[1];
        }
        // A failing QVERIFY returns from the test at once, so the descriptor is closed by a guard
        // and not at the end.
        const auto closeReadEnd = qScopeGuard([&] { ::close(readEnd); });
        QProcess process;
        // Puts the terminal or pipe in place of the output pipe that QProcess set up. The copy
        // made by dup2 does not carry the close-on-exec flag, so it survives the exec while the
        // original descriptor closes.
        process.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
        process.start(HARVIX_CLI_PATH, args);
        // Once the process has started, it holds its own copy of the write end, and the test can
        // close its one. Kept open here, it would stop the reading loop from ever seeing the end
        // of output.
        QVERIFY(process.waitForStarted());
        ::close(writeEnd);
        process.write("GET http://live/ HTTP/1.1\n");
        QVERIFY(process.waitForBytesWritten());

        // Waits for the line; a minute only so that a regression fails instead of hanging.
        QByteArray shown;
        pollfd entry{readEnd, POLLIN, 0};
        while (!shown.contains('\n') && ::poll(&entry, 1, 60000) > 0) {
            char buffer[256];
            const ssize_t got = ::read(readEnd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            shown.append(buffer, got);
        }
        QCOMPARE(shown, QByteArray("http://live/\n"));
        // Together with the line just read, this proves that the address was not merely flushed at
        // exit. The input must not be closed before this point.
        QCOMPARE(process.state(), QProcess::Running); // the input is still open
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
    }

    // -n names files as they are into a pipe (as grep), but on a terminal a name's control
    // bytes, which could clear the screen or fake lines, are shown escaped (as ls), unless -Z
    // asks for the bytes.
    void lineNumberNamesOnATerminal_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QStringList>("options");
        // True where the name with control bytes must appear quoted. That takes a terminal, and no
        // -Z.
        QTest::addColumn<bool>("escaped");
        QTest::newRow("terminal, -n") << true << QStringList{"-n"} << true;
        QTest::newRow("terminal, -c -n") << true << QStringList{"-c", "-n"} << true;
        QTest::newRow("terminal, -n -Z") << true << QStringList{"-n", "-Z"} << false;
        QTest::newRow("pipe, -n") << false << QStringList{"-n"} << false;
        QTest::newRow("pipe, -c -n") << false << QStringList{"-c", "-n"} << false;
    }

    void lineNumberNamesOnATerminal()
    {
        QFETCH(bool, terminal);
        QFETCH(QStringList, options);
        QFETCH(bool, escaped);
        QTemporaryDir dir;
        // Holds a clear-screen sequence, a line feed and a carriage return. The second file's name
        // has only a blank in it and must look the same in every row, so quoting touches no more
        // names than it has to.
        const QByteArray name = "a\x1b[2Jb\nc\r.log";
        const QByteArray plain = "plain name.log";
        for (const QByteArray& file : {name, plain}) {
            QFile log(QFile::decodeName(QFile::encodeName(dir.path()) + "/" + file));
            QVERIFY(log.open(QIODevice::WriteOnly));
            log.write("http://" + QByteArray(file == name ? "a" : "b") + "/\n");
        }
        int readEnd = -1;
        int writeEnd = -1;
        if (terminal) {
            readEnd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            QVERIFY(readEnd >= 0 && ::grantpt(readEnd) == 0 && ::unlockpt(readEnd) == 0);
            writeEnd = ::open(::ptsname(readEnd), O_RDWR | O_NOCTTY | O_CLOEXEC);
            QVERIFY(writeEnd >= 0);
            termios raw{};
            QVERIFY(::tcgetattr(writeEnd, &raw) == 0);
            ::cfmakeraw(&raw);
            QVERIFY(::tcsetattr(writeEnd, TCSANOW, &raw) == 0);
        } else {
            int ends[2];
            QVERIFY(::pipe2(ends, O_CLOEXEC) == 0);
            readEnd = ends[0];
            writeEnd = ends[1];
        }
        const auto closeReadEnd = qScopeGuard([&] { ::close(readEnd); });
        QProcess process;
        // The files are passed by bare name and printed as given, so the expected output does not
        // depend on the temporary folder's path.
        process.setWorkingDirectory(dir.path());
        process.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
        process.start(HARVIX_CLI_PATH,
                      options + QStringList{QFile::decodeName(name), QFile::decodeName(plain)});
        QVERIFY(process.waitForStarted());
        ::close(writeEnd);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QByteArray shown;
        pollfd entry{readEnd, POLLIN, 0};
        // The process has ended by now, and its few bytes wait in the pipe or terminal. A closed
        // write end also wakes poll, and the read then returns 0 or fails, which ends the loop. On
        // a terminal, half a second without data ends it too.
        while (::poll(&entry, 1, terminal ? 500 : 60000) > 0) {
            char buffer[256];
            const ssize_t got = ::read(readEnd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            shown.append(buffer, got);
        }
        const QByteArray count = options.contains("-c") ? "1\t" : "";
        const QByteArray after = options.contains("-Z") ? QByteArray(1, '\0') : ":";
        const QByteArray named =
            escaped ? QByteArray::fromStdString(harvix::QuoteName(name.toStdString())) : name;
        QCOMPARE(shown, count + named + after + "1\thttp://a/\n" + count + plain + after +
                            "1\thttp://b/\n");
    }

    void binaryFileIsNoted()
    {
        // The length of 22 carries the NUL and the address behind it into the file. That address
        // must not be listed, the note goes to standard error, and the status stays 0, since
        // stopping at a NUL is not a failure.
        const QString log = Write("bin.log", QByteArray("x http://a/\0http://b/\n", 22));
        const Run run = Cli({log, Write("text.log", "http://c/\n")});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray("http://a/\nhttp://c/\n"));
        QCOMPARE(QString::fromLocal8Bit(run.err),
                 QString("harvix-cli: %1: binary file, read up to its first NUL byte\n").arg(log));
    }

    void writesShortcutFiles()
    {
        const QString log = Write("s.log", "http://a/\nhttp://b/ x\nhttp://a/\n");
        QDir(m_dir.path()).mkdir("out");
        const QString out = m_dir.filePath("out");
        // Runs with the value apart and the option first, then with the value after an equals sign
        // and the option last. Both write to the same folder, so the second run also shows that
        // links already there are not written again under new numbers.
        for (const QStringList& args :
             {QStringList{"--shortcuts", out, log}, QStringList{log, "--shortcuts=" + out}}) {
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
        // The old text has a bare LF and an unfinished last line. Appending turns its line ends
        // into CR LF, finishes the last line, and puts one empty line before the new addresses.
        const QString target = Write("list.txt", "kept\nlast");
        const Run run = Cli({"--append", target, log});
        QCOMPARE(run.status, 0);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept\r\nlast\r\n\r\nhttp://a/\r\nhttp://b/\r\n"));
    }

    void writesLinkFormats()
    {
        // The ampersand tells the formats apart: a desktop link keeps it as it is, while the
        // bookmark file, being HTML, must write it as &amp;.
        const QString log = Write("l.log", "http://a/\nhttp://b/?x=1&y=2\n");
        QDir(m_dir.path()).mkdir("links");
        const QString links = m_dir.filePath("links");
        const QString marks = m_dir.filePath("marks.html");
        // Run twice: what is there already counts as written and nothing is added.
        for (int round = 1; round <= 2; ++round) {
            QCOMPARE(Cli({"--desktop-links=" + links, log}).status, 0);
            // Hidden files are listed too, so a temporary file whose name starts with a dot would
            // be noticed.
            QCOMPARE(QDir(links).entryList(QDir::Files | QDir::Hidden),
                     (QStringList{"URL 1.desktop", "URL 2.desktop"}));
            QFile link(links + "/URL 2.desktop");
            QVERIFY(link.open(QIODevice::ReadOnly));
            QCOMPARE(link.readAll(), QByteArray("[Desktop Entry]\nType=Link\nName=URL 2\n"
                                                "URL=http://b/?x=1&y=2\nIcon=text-html\n"));

            QCOMPARE(Cli({"--bookmarks", marks, log}).status, 0);
            QFile file(marks);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray html = file.readAll();
            QVERIFY(html.startsWith("<!DOCTYPE NETSCAPE-Bookmark-file-1>"));
            QCOMPARE(html.count("<DT><A HREF=\"http://a/\">URL 1</A>"), 1);
            QCOMPARE(html.count("<DT><A HREF=\"http://b/?x=1&amp;y=2\">URL 2</A>"), 1);
        }
    }

    // Ctrl+C, a kill or a hang-up at any moment of an --append that rewrites a large file
    // leaves either the old or the whole new text, and no other file.
    void interruptionLeavesNoDebris_data()
    {
        QTest::addColumn<int>("signal");
        // The delay before the signal. Where the program has got to by then depends on the
        // machine, so the row names are only a guide, and the test accepts a signal at any moment.
        QTest::addColumn<int>("afterMs");
        QTest::newRow("SIGINT while reading") << int(SIGINT) << 5;
        QTest::newRow("SIGTERM while converting") << int(SIGTERM) << 40;
        QTest::newRow("SIGHUP while copying back") << int(SIGHUP) << 150;
        QTest::newRow("SIGINT later") << int(SIGINT) << 400;
    }

    void interruptionLeavesNoDebris()
    {
        QFETCH(int, signal);
        QFETCH(int, afterMs);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString log = dir.filePath("in.log");
        const QString target = dir.filePath("big.txt");
        // 16 MiB with bare LF line ends. Each of them must become CR LF, so the append cannot
        // simply add to the end and has to rewrite the whole file, which leaves time for a signal
        // to arrive.
        QByteArray old;
        for (int i = 0; old.size() < (16 << 20); ++i)
            old += "logged line " + QByteArray::number(i) + "\n";
        const auto put = [](const QString& path, const QByteArray& bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes), bytes.size());
        };
        put(log, "http://a/\nhttp://b/\n");
        put(target, old);
        // The finished text: old line ends converted, one empty line, then the two addresses. Any
        // mixture of this and the old text counts as a failure.
        QByteArray whole = old;
        whole.replace("\n", "\r\n");
        whole += "\r\nhttp://a/\r\nhttp://b/\r\n";

        QProcess process;
        process.start(HARVIX_CLI_PATH, {"--append", target, log});
        QVERIFY(process.waitForStarted());
        QTest::qWait(afterMs);
        // Once finished, processId() is 0, and kill(0, ...) would signal this whole process
        // group, the test runner included. A running process is not reaped yet: its pid holds.
        if (process.state() == QProcess::Running)
            QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
        QVERIFY(process.state() == QProcess::NotRunning || process.waitForFinished(60000));

        // Listed with hidden files, and in a folder of its own, so that a temporary copy left
        // behind by the interrupted run would show up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"big.txt", "in.log"}));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        QVERIFY2(now == old || now == whole, "the target holds neither the old nor the new text");
        // Ended by the signal, or finished before it came and said so.
        QVERIFY(process.exitStatus() == QProcess::CrashExit || process.exitCode() == 0);
    }

    void outputFailures_data()
    {
        // In the arguments and the message, @ stands for the shared folder. The names nope and
        // none.txt must not be created by any other test.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing folder") << QStringList{"--shortcuts", "@/nope"} << 2
                                        << "harvix-cli: @/nope: No such file or directory\n";
        QTest::newRow("folder is a file") << QStringList{"--shortcuts", "@/plain.txt"} << 2
                                          << "harvix-cli: @/plain.txt: Not a directory\n";
        QTest::newRow("missing text file") << QStringList{"--append", "@/none.txt"} << 2
                                           << "harvix-cli: @/none.txt: No such file or directory\n";
        QTest::newRow("text target is a folder")
            << QStringList{"--append", "@"} << 2 << "harvix-cli: @: Is a directory\n";
        QTest::newRow("missing link folder") << QStringList{"--desktop-links", "@/nope"} << 2
                                             << "harvix-cli: @/nope: No such file or directory\n";
        QTest::newRow("bookmark file is a folder")
            << QStringList{"--bookmarks", "@"} << 2 << "harvix-cli: @: Is a directory\n";
        QTest::newRow("bookmark file in a missing folder")
            << QStringList{"--bookmarks", "@/nope/marks.html"} << 2
            << "harvix-cli: @/nope/marks.html: No such file or directory\n";
        // Here the target is fine, so the only outcome is that nothing was found: status 1, no
        // message, and not even an empty line added to the file.
        QTest::newRow("nothing found writes nothing")
            << QStringList{"--append", "@/plain.txt"} << 1 << "";
    }

    void outputFailures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        Write("plain.txt", "unchanged");
        // The log has no address, yet the rows with a bad target expect 2 and not 1. A target is
        // therefore checked even when there is nothing to write to it.
        const QString empty = Write("empty.log", "no addresses\n");
        args.replaceInStrings("@", m_dir.path());
        const Run run = Cli(args << empty);
        QCOMPARE(run.status, status);
        QCOMPARE(QString::fromLocal8Bit(run.err), message.replace("@", m_dir.path()));
        QFile plain(m_dir.filePath("plain.txt"));
        QVERIFY(plain.open(QIODevice::ReadOnly));
        QCOMPARE(plain.readAll(), QByteArray("unchanged"));
    }

    // A bookmark file that cannot take the entries is left as it is, and the message says why.
    void bookmarkFileRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // The first two bytes, FF FE, mark the file as UTF-16. UTF-8 entries added to it would
        // make it unreadable in either encoding.
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE<\0!\0D\0O\0C\0", 12)
                                << "It is a UTF-16 file; bookmarks are only added to UTF-8 "
                                   "bookmark files";
        QTest::newRow("quote never closed")
            << QByteArray("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                          "<DT><A HREF=\"http://old/>Old</A>\n</DL><p>\n")
            << "The end of its bookmark list is uncertain: a quoted attribute value is never "
               "closed";
    }

    void bookmarkFileRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString marks = Write("marks.html", content);
        const QString log = Write("in.log", "x http://a.example/\n");
        const Run run = Cli({"--bookmarks", marks, log});
        QCOMPARE(run.status, 2);
        QCOMPARE(QString::fromLocal8Bit(run.err), "harvix-cli: " + marks + ": " + reason + "\n");
        QFile file(marks);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A refused file must be byte for byte what it was, since it may be the user's only copy
        // of the bookmarks.
        QCOMPARE(file.readAll(), content);
    }

    // An output target named "-" is the file of that name, not standard input.
    void outputTargetNamedDash_data()
    {
        // The bookmarks option has no row here because it creates a missing file, so a target
        // named - would succeed and not give the error these rows look for.
        QTest::addColumn<QString>("option");
        QTest::newRow("append") << "--append=-";
        QTest::newRow("shortcuts") << "--shortcuts=-";
        QTest::newRow("desktop links") << "--desktop-links=-";
    }

    void outputTargetNamedDash()
    {
        QFETCH(QString, option);
        const QString log = Write("in.log", "x http://a.example/\n");
        QProcess process;
        // The shared folder holds nothing named -, so the error about a missing file shows that
        // the dash was taken as a name. The log's path is absolute and works from any folder.
        process.setWorkingDirectory(m_dir.path());
        process.start(HARVIX_CLI_PATH, {option, log});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 2);
        QCOMPARE(process.readAllStandardError(),
                 QByteArray("harvix-cli: -: No such file or directory\n"));
    }

    void fullDiskLeavesTheTextFileAsItWas()
    {
        // A full disk: the old text file stays as it was.
        QTemporaryDir mountPoint;
        // Mounting usually needs root, so the test is skipped where it is not allowed.
        if (QProcess::execute("mount",
                              {"-t", "tmpfs", "-o", "size=16k", "tmpfs", mountPoint.path()}) != 0)
            QSKIP("cannot mount a small filesystem here");
        // Declared after the temporary folder and therefore run before that folder's removal,
        // which would fail while the file system is still mounted on it.
        const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {mountPoint.path()}); });
        const QString target = mountPoint.filePath("list.txt");
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The old 6000 bytes fit into the 16 KiB. The thousand addresses add 24,890 bytes with
            // their CR LF ends, so the new text cannot fit. The log itself is written to the
            // shared folder, outside the small file system.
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
        // The output comes to about 3.7 MB, far more than a pipe usually holds, so the program is
        // still writing when head leaves after two lines and is bound to meet the closed pipe.
        QByteArray big;
        for (int i = 0; i < 200000; ++i)
            big += "GET http://host/" + QByteArray::number(i) + " x\n";
        const QString log = Write("big.log", big);
        QProcess shell;
        // With pipefail the shell returns the status of the last command that failed. Without it,
        // only the status of head would be seen, and a harvix-cli ended by SIGPIPE would go
        // unnoticed.
        shell.start("bash", {"-o", "pipefail", "-c",
                             QString("'%1' '%2' | head -n 2").arg(HARVIX_CLI_PATH, log)});
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(shell.readAllStandardOutput(), QByteArray("http://host/0\nhttp://host/1\n"));
        QCOMPARE(shell.readAllStandardError(), QByteArray());
        QCOMPARE(shell.exitCode(), 0); // pipefail: harvix-cli itself ended with 0, no signal
    }
};

// Runs the tests on a QCoreApplication, so they need no display. The include below it brings in
// the moc output, needed because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
