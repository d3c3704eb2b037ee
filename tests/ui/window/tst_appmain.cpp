// The window program's command line, answered before the toolkit starts: --help, --version
// and unknown options without a display, and the manual naming every option.

#include "support/RunHarvix.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using harvix::test::Harvix;
using harvix::test::NoDisplay;
using harvix::test::Run;

// Runs the built program as a child process and checks its exit status, stdout and stderr
// separately. Qt Test calls each _data slot first and then runs the slot of the same name once per
// row, so a new command line needs only a new row. The last test compares the program's own help
// text with the manual source, so the list of options is not repeated here.
class TestAppMain : public QObject
{
    Q_OBJECT

private slots:
    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("start");
        const QByteArray version = "harvix (Harvix) " HARVIX_VERSION "\n";
        QTest::newRow("--help") << QStringList{"--help"} << QByteArray("Usage: harvix [OPTION]");
        // The option comes after a file name, so an answer here shows that the words behind a file
        // are still looked at.
        QTest::newRow("-h with a file")
            << QStringList{"x.log", "-h"} << QByteArray("Usage: harvix");
        QTest::newRow("--version") << QStringList{"--version"} << version;
        QTest::newRow("-V") << QStringList{"-V"} << version;
        // In a bundle the first letter decides: -hV gives the help and -Vh the version.
        QTest::newRow("bundled, help first") << QStringList{"-hV"} << QByteArray("Usage: harvix");
        QTest::newRow("bundled, version first") << QStringList{"-Vh"} << version;
        // A Qt option word is not read as a bundle of letters (-stylesheet holds an h).
        QTest::newRow("after a Qt option")
            << QStringList{"-stylesheet", "my.qss", "--version"} << version;
        QTest::newRow("after a Qt option with =")
            << QStringList{"--style=fusion", "-reverse", "-V"} << version;
    }

    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, start);
        const Run run = Harvix(args, NoDisplay());
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.startsWith(start), run.out.constData());
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        // The expected start also picks the second check: help must list --version, and version
        // output must go on to a licence line.
        if (start.startsWith("Usage"))
            QVERIFY(run.out.contains("--version"));
        else
            QVERIFY2(run.out.contains("\nLicense MIT"), run.out.constData());
    }

    void unknownOptionIsRefusedWithAHint_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // A long option is quoted whole, a short one by its letter alone, so "-x" is reported as
        // 'x'.
        QTest::newRow("long") << QStringList{"--bogus"} << "harvix: unrecognized option '--bogus'";
        QTest::newRow("short before a file")
            << QStringList{"-x", "a.log"} << "harvix: invalid option -- 'x'";
        QTest::newRow("after Qt's own option") << QStringList{"-platform", "offscreen", "--bogus"}
                                               << "harvix: unrecognized option '--bogus'";
        // The option is known, but its value makes it an error: the version must not be printed.
        QTest::newRow("value to a switch")
            << QStringList{"a.log", "--version=2"}
            << "harvix: option '--version' doesn't allow an argument";
    }

    // Checked before the toolkit starts: without a display, the answer is the message, never
    // a platform plugin's failure.
    void unknownOptionIsRefusedWithAHint()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run run = Harvix(args, NoDisplay());
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        // The whole of stderr is compared, so one extra line from the toolkit would fail the row.
        QCOMPARE(QString::fromLocal8Bit(run.err),
                 message + "\nTry 'harvix --help' for more information.\n");
    }

    void answersIntoAFullDiskFail()
    {
        // Every write to /dev/full fails with "No space left on device". Buffered output may meet
        // that only when it is flushed, so the program has to check the flush as well before it
        // reports success.
        for (const char* option : {"--help", "--version"}) {
            QProcess process;
            process.setProcessEnvironment(NoDisplay());
            process.setStandardOutputFile("/dev/full");
            process.start(HARVIX_APP_PATH, {option});
            QVERIFY(process.waitForFinished(60000));
            QCOMPARE(process.exitCode(), 2);
            QCOMPARE(process.readAllStandardError(),
                     QByteArray("harvix: write error: No space left on device\n"));
        }
    }

    // Every option harvix --help lists is in its manual.
    void manualHasEveryOption()
    {
        const Run run = Harvix({"--help"}, NoDisplay());
        QFile manual(QString(HARVIX_SOURCE_DIR) + "/data/harvix.1.in");
        QVERIFY(manual.open(QIODevice::ReadOnly));
        const QByteArray page = manual.readAll();
        // Takes the long name from lines indented by exactly two spaces, with or without a short
        // form: "  -h, --help" gives "--help". The multiline option lets ^ match at each line, and
        // names mentioned later in a line are not picked up.
        const QRegularExpression option("^  (?:-\\w, )?(--[\\w-]+)",
                                        QRegularExpression::MultilineOption);
        bool any = false;
        for (const QRegularExpressionMatch& match : option.globalMatch(run.out)) {
            any = true;
            QByteArray name = match.captured(1).toLatin1();
            // The manual source writes hyphens as \-, so "--help" is looked up as "\-\-help".
            // replace() changes name in place, so a failure prints the escaped form.
            QVERIFY2(page.contains(name.replace("-", "\\-")), name.constData());
        }
        // If the help layout changed and nothing matched, the loop would check nothing and the
        // test would pass; this makes it fail.
        QVERIFY(any);
    }
};

// No GUI application is created, so the test itself also runs without a display.
QTEST_GUILESS_MAIN(TestAppMain)
#include "tst_appmain.moc"
