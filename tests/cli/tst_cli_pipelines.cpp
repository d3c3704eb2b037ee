// harvix-cli in pipelines: JSON Lines and CSV, merging partial runs, folders, following logs.

#include "support/CliRun.h"
#include "support/GzipBytes.h"
#include "support/ProcessState.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Run = harvix::test::CliRun;

Run Cli(const QList<QByteArray>& args, const QString& folder = {}, const QByteArray& input = {})
{
    return harvix::test::RunCli(args, folder, input);
}

// For arguments that are ordinary text. Calls with a bare braced list land here when an element is
// a QString; calls that need exact bytes name QList<QByteArray> to pick the overload above.
Run Cli(const QStringList& args, const QString& folder = {}, const QByteArray& input = {})
{
    QList<QByteArray> bytes;
    for (const QString& arg : args)
        bytes << QFile::encodeName(arg);
    return Cli(bytes, folder, input);
}

// A file named by bytes, in `folder`.
void Put(const QString& folder, const QByteArray& name, const QByteArray& bytes)
{
    // Goes through open() instead of QFile because QFile takes its name as a QString, and a byte
    // such as 0xE9 on its own would not survive that conversion.
    const QByteArray path = QFile::encodeName(folder) + "/" + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The check macros record a failure and return from this helper, not from the test that called
    // it, so the test goes on to its next statement.
    QVERIFY2(fd >= 0, path.constData());
    QCOMPARE(::write(fd, bytes.constData(), bytes.size()), bytes.size());
    ::close(fd);
}

// Truncates in place: an existing file stays the same file with new contents. The follow tests
// depend on this to show a log that starts over, as opposed to one that was renamed away.
void Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The file is closed when the helper returns, which flushes it, so the bytes are visible to a
// running harvix-cli before the test's next step.
void Append(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The next line a following harvix-cli prints (`shown` keeps what came after it); a minute at
// most, so that a regression fails instead of hanging.
QByteArray NextLine(QProcess& process, QByteArray& shown)
{
    QElapsedTimer timer;
    timer.start();
    // Looks at `shown` first, as one read may have brought several lines and the later ones must
    // be handed out without waiting. Each wait lasts a second at most, so the time limit is
    // checked regularly.
    while (!shown.contains('\n') && timer.elapsed() < 60000) {
        process.waitForReadyRead(1000);
        shown += process.readAllStandardOutput();
    }
    // With \"a\\nb\" in `shown`, end is 1, the line is \"a\\n\" and \"b\" stays for the next call.
    // Without a line break end is -1, so left(0) returns an empty line and remove(0, 0) keeps the
    // partial text.
    const qsizetype end = shown.indexOf('\n');
    const QByteArray line = shown.left(end + 1);
    shown.remove(0, end + 1);
    return line;
}

// A file that cannot be opened gives a marker instead of empty bytes, so it does not compare equal
// to a file that is really empty.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Reads --json or --csv output with Python's own modules and prints it as -c -n prints it,
// as bytes: JSON strings with "bytes":true as Latin-1, others as UTF-8; CSV fields as UTF-8
// with surrogate escapes, which gives back any byte.
const char* kPythonReader = R"(
import csv, json, sys
out = sys.stdout.buffer
def put(url, count, file, line):
    out.write(str(count).encode() + b'\t' + file + b':' + str(line).encode() + b'\t' + url + b'\n')
if sys.argv[1] == 'json':
    for text in open(sys.argv[2], 'rb'):
        o = json.loads(text)
        code = 'latin-1' if o.get('bytes') else 'utf-8'
        put(o['url'].encode(code), o['count'], o['file'].encode(code), o['line'])
else:
    with open(sys.argv[2], newline='', encoding='utf-8', errors='surrogateescape') as f:
        rows = list(csv.reader(f))
    assert rows[0] == ['url', 'count', 'file', 'line'], rows[0]
    for url, count, file, line in rows[1:]:
        e = lambda s: s.encode('utf-8', 'surrogateescape')
        put(e(url), int(count), e(file), int(line))
)";

// A temporary folder that also goes when it holds names that are not UTF-8, which
// QTemporaryDir cannot remove.
class TempDir
{
public:
    // The body of a destructor runs before the members are destroyed, so rm empties the place
    // first and QTemporaryDir finds nothing left that it would have to name.
    ~TempDir() { QProcess::execute("rm", {"-rf", "--", m_dir.path()}); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace

class TestCliPipelines : public QObject
{
    Q_OBJECT

    TempDir m_dir;

    // Returns the full path, so the file can be passed to harvix-cli whatever its working folder
    // is.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        Put(path, bytes);
        return path;
    }

    // Merges a first output whose second line is `bad`, and a good second output, printing
    // and writing each way: nothing comes out but the message.
    void Refused(const QByteArray& bad, const QByteArray& reason)
    {
        const QString first = Write("first.json", "{\"url\":\"http://a/\",\"count\":1,\"file\":"
                                                  "\"a\",\"line\":1}\n" +
                                                      bad +
                                                      "{\"url\":\"http://c/\",\"count\":1,"
                                                      "\"file\":\"a\",\"line\":3}\n");
        const QString second = Write("second.json", "{\"url\":\"http://d/\",\"count\":1,\"file\":"
                                                    "\"b\",\"line\":1}\n");
        const QString expected = "harvix-cli: " + first + ": line 2 " + reason + "\n";
        for (const QStringList& output : {QStringList{},
                                          {"-c", "-n"},
                                          {"--json"},
                                          {"--csv"},
                                          {"--append=@"},
                                          {"--bookmarks=@"},
                                          {"--shortcuts=#"}}) {
            TempDir target;
            const QString text = target.filePath("list.txt");
            Put(text, "kept\n");
            QStringList args = output;
            args.replaceInStrings("@", text);
            args.replaceInStrings("#", target.path());
            const Run run = Cli(args + QStringList{"--merge", first, second});
            QCOMPARE(run.out, QByteArray());
            QCOMPARE(QString::fromLocal8Bit(run.err), expected);
            QCOMPARE(run.status, 2);
            QCOMPARE(Read(text), QByteArray("kept\n"));
            QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{"list.txt"});
        }
    }

private slots:
    // The exact bytes: quotes, commas, tabs and bytes that are not UTF-8 in file names (an
    // address stops at all of them, so it carries none).
    void jsonAndCsvBytes_data()
    {
        // Every row runs over the same file contents, and only the name changes. The csv column
        // holds the record alone; the test puts the header line in front.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("csv");
        QTest::newRow("plain") << QByteArray("a.log")
                               << QByteArray("{\"url\":\"http://x/?a=1&b\",\"count\":2,\"file\":"
                                             "\"a.log\",\"line\":2}\n")
                               << QByteArray("http://x/?a=1&b,2,a.log,2\r\n");
        // JSON escapes the quote, the tab and the backslash one by one. CSV wraps the whole field
        // in quotes and doubles the quote inside, while the tab and the backslash go out
        // unchanged.
        QTest::newRow("quote, comma, tab, backslash")
            << QByteArray("q\"c,t\t\\.log")
            << QByteArray("{\"url\":\"http://x/?a=1&b\",\"count\":2,\"file\":"
                          "\"q\\\"c,t\\t\\\\.log\",\"line\":2}\n")
            << QByteArray("http://x/?a=1&b,2,\"q\"\"c,t\t\\.log\",2\r\n");
        // The line break is what makes CSV quote the field. It stays a real line break there, so
        // one record covers two lines of output, whereas a JSON record stays on one line.
        QTest::newRow("line break and control byte")
            << QByteArray("n\nl\x01.log")
            << QByteArray("{\"url\":\"http://x/?a=1&b\",\"count\":2,\"file\":"
                          "\"n\\nl\\u0001.log\",\"line\":2}\n")
            << QByteArray("http://x/?a=1&b,2,\"n\nl\x01.log\",2\r\n");
        QTest::newRow("UTF-8 stays as it is")
            << QByteArray("caf\xc3\xa9 \xe6\x97\xa5.log")
            << QByteArray("{\"url\":\"http://x/?a=1&b\",\"count\":2,\"file\":"
                          "\"caf\xc3\xa9 \xe6\x97\xa5.log\",\"line\":2}\n")
            << QByteArray("http://x/?a=1&b,2,caf\xc3\xa9 \xe6\x97\xa5.log,2\r\n");
        QTest::newRow("Latin-1 and Shift-JIS bytes")
            << QByteArray("caf\xe9 \x93\xfa.log")
            << QByteArray("{\"url\":\"http://x/?a=1&b\",\"count\":2,\"file\":"
                          "\"caf\\u00e9 \\u0093\\u00fa.log\",\"line\":2,\"bytes\":true}\n")
            << QByteArray("http://x/?a=1&b,2,caf\xe9 \x93\xfa.log,2\r\n");
        // C0 AF is a two-byte spelling of '/', and ED A0 80 spells the surrogate U+D800. Both have
        // the shape of UTF-8 but are not valid, so a check of lead and continuation bytes alone
        // would miss them.
        QTest::newRow("overlong and surrogate forms are bytes")
            << QByteArray("\xc0\xaf\xed\xa0\x80")
            << QByteArray("{\"url\":\"http://x/?a=1&b\",\"count\":2,\"file\":"
                          "\"\\u00c0\\u00af\\u00ed\\u00a0\\u0080\",\"line\":2,\"bytes\":true}\n")
            << QByteArray("http://x/?a=1&b,2,\xc0\xaf\xed\xa0\x80,2\r\n");
        // The blank at the end is enough to make CSV quote the field, while JSON needs nothing
        // special.
        QTest::newRow("blank at the end") << QByteArray("end ")
                                          << QByteArray("{\"url\":\"http://x/?a=1&b\",\"count\":2,"
                                                        "\"file\":\"end \",\"line\":2}\n")
                                          << QByteArray("http://x/?a=1&b,2,\"end \",2\r\n");
    }

    void jsonAndCsvBytes()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, csv);
        // Also with an address longer than the output's buffer, whose record is written in
        // pieces rather than built as a line.
        for (const qsizetype tail : {0, 100000}) {
            const QByteArray url = "http://x/?a=1&b" + QByteArray(tail, 'a');
            TempDir dir;
            Put(dir.path(), name, "x\nGET " + url + "\"c,d\te\xff\n" + url + "\n");
            const Run runJson = Cli(QList<QByteArray>{"--json", name}, dir.path());
            QVERIFY(runJson.out == QByteArray(json).replace("http://x/?a=1&b", url));
            QCOMPARE(runJson.status, 0);
            const Run runCsv = Cli(QList<QByteArray>{"--csv", name}, dir.path());
            QVERIFY(runCsv.out ==
                    "url,count,file,line\r\n" + QByteArray(csv).replace("http://x/?a=1&b", url));
            QCOMPARE(runCsv.status, 0);
        }
    }

    // Python's json and csv read the records back to the bytes that -c -n prints, for names
    // and addresses with quotes, commas, tabs, line breaks, UTF-8 and other bytes.
    void pythonReadsTheRecordsBack()
    {
        if (QStandardPaths::findExecutable("python3").isEmpty())
            QSKIP("python3 is not installed");
        TempDir dir;
        // The last name, \"-\", stands for standard input, so that source is checked beside real
        // files.
        const QList<QByteArray> names = {
            "plain.log",   "q\"uote,comma.log", "t\tab\nline", "caf\xc3\xa9.log",
            "caf\xe9.log", "\x93\xfa\x96\x7b",  " lead",       "-"};
        QList<QByteArray> args;
        QByteArray input;
        for (int i = 0; i < names.size(); ++i) {
            // With --full-urls an address may hold commas, UTF-8 and other bytes of 0x80 up.
            const QByteArray body =
                "http://shared/\nhttp://only/" + QByteArray::number(i) +
                "\n\rhttp://shared/ x\nhttp://two/\"" + QByteArray::number(i % 2) +
                "\nGET http://full/a,b\xe9\xff/caf\xc3\xa9?q=" + QByteArray::number(i % 3) +
                " HTTP/1.1\n";
            if (names[i] == "-")
                input = body;
            else
                Put(dir.path(), names[i], body);
            args << names[i];
        }
        const Run reference =
            Cli(QList<QByteArray>{"--full-urls", "-c", "-n"} + args, dir.path(), input);
        QCOMPARE(reference.status, 0);
        // Makes sure the address with a comma and stray bytes was taken whole. If it had been cut,
        // all three outputs could still agree and the comparison below would prove nothing about
        // such bytes.
        QVERIFY(reference.out.contains("http://full/a,b\xe9\xff/caf\xc3\xa9?q=2"));
        for (const QString format : {"json", "csv"}) {
            // Standard input is handed over anew for each run, since \"-\" is among the arguments
            // and the reference run has used up its own.
            const Run run = Cli(QList<QByteArray>{"--full-urls", "--" + format.toUtf8()} + args,
                                dir.path(), input);
            QCOMPARE(run.status, 0);
            const QString saved = m_dir.filePath("records." + format);
            Put(saved, run.out);
            QProcess python;
            python.start("python3", {"-c", kPythonReader, format, saved});
            QVERIFY(python.waitForFinished(60000));
            // A failed parse or the header assertion ends Python with a non-zero code, and its
            // traceback becomes the message of the failed check.
            QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
            QCOMPARE(python.readAllStandardOutput(), reference.out);
        }
    }

    void jsonAndCsvTogetherAreRefused()
    {
        // The log exists and holds an address, so neither the status nor the empty output can come
        // from missing input.
        const Run run = Cli({"--json", "--csv", Write("x.log", "http://x/\n")});
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        // Compares the beginning only, so whatever follows the first line of the message is left
        // open here.
        QVERIFY2(run.err.startsWith("harvix-cli: --json and --csv cannot be used together\n"),
                 run.err.constData());
    }

    // Records from any JSON writer are taken: members in any order, blanks, escapes of every
    // kind, characters a writer did not escape, and members this version does not know, of
    // any kind. Each line is also read with a member of over 1 MiB in front, as a huge address
    // makes it, which is read another way.
    void mergeReadsAnyJsonSpelling_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("as written") << QByteArray("{\"url\":\"http://a/\",\"count\":3,\"file\":"
                                                  "\"x.log\",\"line\":7}\n")
                                    << QByteArray("3\tx.log:7\thttp://a/\n");
        QTest::newRow("nested values")
            << QByteArray(" { \"line\" : 7 , \"extra\": [1, {\"a\": [[]], \"b\": {}}], \"file\":"
                          "\"x.log\",\"o\":{\"url\":\"javascript:x\"},\"count\":3,"
                          "\"url\":\"http:\\/\\/a/\" }\r\n")
            << QByteArray("3\tx.log:7\thttp://a/\n");
        QTest::newRow("unknown members of simple kinds")
            << QByteArray("{\"n\":null,\"t\":true,\"f\":-1.5e3,\"s\":\"\\\"\",\"line\":7,"
                          "\"file\":\"x.log\",\"count\":3,\"url\":\"http:\\/\\/a/\"}\n\n")
            << QByteArray("3\tx.log:7\thttp://a/\n");
        QTest::newRow("bytes false and null are no flag")
            << QByteArray("{\"url\":\"http://a/\",\"count\":1,\"file\":\"caf\xc3\xa9\","
                          "\"line\":1,\"bytes\":false}\n{\"url\":\"http://b/\",\"count\":1,"
                          "\"file\":\"caf\xc3\xa9\",\"line\":2,\"bytes\":null}\n")
            << QByteArray("1\tcaf\xc3\xa9:1\thttp://a/\n1\tcaf\xc3\xa9:2\thttp://b/\n");
        QTest::newRow("bytes as characters jq writes")
            << QByteArray("{\"url\":\"http://a/\",\"count\":1,\"file\":\"caf\xc3\xa9\","
                          "\"line\":1,\"bytes\":true}\n")
            << QByteArray("1\tcaf\xe9:1\thttp://a/\n");
        QTest::newRow("address as characters jq writes, bytes")
            << QByteArray("{\"bytes\":true,\"url\":\"http://a/caf\xc3\xa9\",\"count\":1,"
                          "\"file\":\"x\",\"line\":1}\n")
            << QByteArray("1\tx:1\thttp://a/caf\xe9\n");
        QTest::newRow("UTF-16 escapes of a UTF-8 name")
            << QByteArray("{\"url\":\"http://a/\",\"count\":1,\"file\":\"\\ud83d\\ude00\\u00e9\","
                          "\"line\":1}\n")
            << QByteArray("1\t\xf0\x9f\x98\x80\xc3\xa9:1\thttp://a/\n");
    }

    void mergeReadsAnyJsonSpelling()
    {
        QFETCH(QByteArray, records);
        QFETCH(QByteArray, expected);
        for (const bool huge : {false, true}) {
            QByteArray input;
            for (QByteArray line : records.split('\n')) {
                const qsizetype brace = line.indexOf('{');
                if (huge && brace >= 0)
                    line.insert(brace + 1, "\"pad\":\"" + QByteArray(1 << 20, 'p') + "\",");
                input += line + '\n';
            }
            input.chop(1);
            const Run run = Cli(QStringList{"--merge", "-c", "-n"}, {}, input);
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.out, expected);
            QCOMPARE(run.status, 0);
        }
    }

    // Inputs compressed as logs are: each format, and members of gzip one after another.
    void mergeReadsCompressedOutputs_data()
    {
        QTest::addColumn<QString>("compressor");
        QTest::newRow("gzip") << "gzip";
        QTest::newRow("xz") << "xz";
        QTest::newRow("zstd") << "zstd";
        QTest::newRow("bzip2") << "bzip2";
    }

    void mergeReadsCompressedOutputs()
    {
        QFETCH(QString, compressor);
        QVERIFY2(!QStandardPaths::findExecutable(compressor).isEmpty(),
                 "scripts/test.sh installs every compressor");
        TempDir dir;
        QByteArray records;
        for (int i = 1; i <= 3000; ++i)
            records += "{\"url\":\"http://h/" + QByteArray::number(i) +
                       "\",\"count\":2,\"file\":"
                       "\"a.log\",\"line\":" +
                       QByteArray::number(i) + "}\n";
        Put(dir.filePath("part.json"), records);
        QCOMPARE(QProcess::execute(compressor, {"-k", "-q", dir.filePath("part.json")}), 0);
        const QString packed = QDir(dir.path()).entryList({"part.json.*"}, QDir::Files).value(0);
        QVERIFY(!packed.isEmpty());
        QCOMPARE(Read(dir.filePath(packed)).left(2) == records.left(2), false);
        const Run plain = Cli({"--merge", "-c", "-n", dir.filePath("part.json")});
        const Run run = Cli({"--merge", "-c", "-n", dir.filePath(packed)});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, plain.out);
        QCOMPARE(run.out.count('\n'), 3000);
        QCOMPARE(run.status, 0);
        // Damage is a failure of that file, and nothing is printed.
        QByteArray bytes = Read(dir.filePath(packed));
        bytes.chop(4);
        Put(dir.filePath(packed), bytes);
        const Run cut = Cli({"--merge", dir.filePath(packed)});
        QCOMPARE(cut.out, QByteArray());
        QVERIFY2(
            cut.err.startsWith("harvix-cli: " + QFile::encodeName(dir.filePath(packed)) + ": "),
            cut.err.constData());
        QCOMPARE(cut.status, 2);
    }

    // A pretty-printed document (jq without -c) or an array of records is not JSON Lines: it
    // is named as such, not as a broken record.
    void mergeRefusesPrettyPrintedDocuments_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("line");
        const QByteArray record = "{\"url\":\"http://a/\",\"count\":1,\"file\":\"f\",\"line\":1}";
        QTest::newRow("jq's default") << QByteArray("{\n  \"url\": \"http://a/\",\n  \"count\": 1,"
                                                    "\n  \"file\": \"f\",\n  \"line\": 1\n}\n")
                                      << 1;
        QTest::newRow("brace on a line of its own")
            << record + "\n{\n\"url\":\"http://b/{\",\"count\":1,\"file\":\"f\",\"line\":2}\n"
            << 2;
        QTest::newRow("array over lines") << "[\n" + record + "\n]\n" << 1;
        QTest::newRow("two objects on one line") << record + " " + record + "\n" << 1;
        QTest::newRow("array on one line") << "[" + record + "]\n" << 1;
    }

    void mergeRefusesPrettyPrintedDocuments()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, line);
        const Run run = Cli(QStringList{"--merge"}, {}, document);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, "harvix-cli: (standard input): line " + QByteArray::number(line) +
                              " is not one JSON object per line\n");
        QCOMPARE(run.status, 2);
    }

    // The options that choose addresses belong to the runs that made the outputs.
    void mergeRefusesOptionsOfTheRuns_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("https") << "--https";
        QTest::newRow("full-urls") << "--full-urls";
        QTest::newRow("clean") << "--clean";
    }

    void mergeRefusesOptionsOfTheRuns()
    {
        QFETCH(QString, option);
        const QByteArray record = "{\"url\":\"http://a/\",\"count\":1,\"file\":\"f\",\"line\":1}\n";
        const Run run = Cli(QStringList{option, "--merge"}, {}, record);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, "harvix-cli: --merge and " + option.toUtf8() +
                              " cannot be used together (give " + option.toUtf8() +
                              " to the runs that write the outputs)\nTry 'harvix-cli --help' "
                              "for more information.\n");
        QCOMPARE(run.status, 2);
    }

    // Merged outputs come from other machines: a line that is not a record, or a record that
    // no run could have printed, is named with its file and line, and nothing is printed or
    // written, whatever the other lines and files hold.
    void mergeRefusesWhatIsNotARecord_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::addColumn<QByteArray>("reason");
        const auto record = [](const QByteArray& url, const QByteArray& count = "1",
                               const QByteArray& line = "1") {
            return "{\"url\":\"" + url + "\",\"count\":" + count +
                   ",\"file\":\"f\",\"line\":" + line + "}\n";
        };
        const QByteArray notARecord = "is not a record of harvix-cli --json";
        const QByteArray badAddress = "has an address no run of harvix-cli can list";
        QTest::newRow("plain output") << QByteArray("http://b/\n") << notARecord;
        QTest::newRow("missing line") << QByteArray("{\"url\":\"http://b/\",\"count\":1,"
                                                    "\"file\":\"f\"}\n")
                                      << notARecord;
        QTest::newRow("negative count") << record("http://b/", "-1") << notARecord;
        QTest::newRow("character beyond a byte")
            << QByteArray("{\"url\":\"http://b/\",\"count\":1,\"file\":\"\\u0100\",\"line\":1,"
                          "\"bytes\":true}\n")
            << notARecord;
        QTest::newRow("lone surrogate") << QByteArray("{\"url\":\"http://b/\",\"count\":1,"
                                                      "\"file\":\"\\ud800\",\"line\":1}\n")
                                        << notARecord;
        QTest::newRow("cut off") << QByteArray("{\"url\":\"http://b/\",\"count\":1,\"file\":\"f")
                                 << notARecord;
        QTest::newRow("trailing text")
            << QByteArray("{\"url\":\"http://b/\",\"count\":1,\"file\":\"f\",\"line\":1} x\n")
            << notARecord;
        QTest::newRow("javascript") << record("javascript:alert(document.cookie)") << badAddress;
        QTest::newRow("file") << record("file:///etc/passwd") << badAddress;
        QTest::newRow("empty") << record("") << badAddress;
        QTest::newRow("empty, as bytes")
            << QByteArray("{\"url\":\"\",\"count\":1,\"file\":\"f\",\"line\":1,\"bytes\":true}\n")
            << badAddress;
        QTest::newRow("line break")
            << record("http://b/\\n[Desktop Entry]\\nExec=sh") << badAddress;
        QTest::newRow("carriage return") << record("http://b/\\rx") << badAddress;
        QTest::newRow("escape") << record("http://b/\\u001b[2J") << badAddress;
        QTest::newRow("NUL") << record("http://b/\\u0000x") << badAddress;
        QTest::newRow("space") << record("http://b/ x") << badAddress;
        QTest::newRow("upper-case scheme and a space") << record("HTTP://b/ x") << badAddress;
        QTest::newRow("count 0") << record("http://b/", "0") << QByteArray("has a count below 1");
        QTest::newRow("line 0") << record("http://b/", "1", "0")
                                << QByteArray("has a line below 1");
        QTest::newRow("count that wraps")
            << record("http://a/", "18446744073709551615")
            << QByteArray("brings the counts above 18446744073709551615");
        QTest::newRow("count past 64 bits")
            << record("http://b/", "18446744073709551616") << notARecord;
        QTest::newRow("NUL in the file name")
            << QByteArray("{\"url\":\"http://b/\",\"count\":1,\"file\":\"a\\u0000b\",\"line\":1}\n")
            << QByteArray("has a file name no run can give");
    }

    void mergeRefusesWhatIsNotARecord()
    {
        QFETCH(QByteArray, bad);
        QFETCH(QByteArray, reason);
        for (const bool huge : {false, true}) {
            if (huge && bad.startsWith('{'))
                bad.replace(0, 1, "{\"pad\":\"" + QByteArray(1 << 20, 'p') + "\",");
            else if (huge)
                break;
            Refused(bad, reason);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Addresses whole (--full-urls), cleaned or with "https://" are what some run lists: they
    // are merged; so are counts that add up to the most a count can be.
    void mergeTakesEveryRulesAddresses_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::newRow("plain") << QByteArray("http://a/b?c=d");
        QTest::newRow("scheme alone") << QByteArray("http://");
        QTest::newRow("https") << QByteArray("https://a/b");
        QTest::newRow("full, upper-case scheme") << QByteArray("HTTP://a/(b)");
        QTest::newRow("full, non-ASCII") << QByteArray("http://a/caf\xc3\xa9");
        QTest::newRow("full, apostrophe inside") << QByteArray("http://a/it's/x");
        QTest::newRow("cleaned, plain bytes") << QByteArray("http://a/");
    }

    void mergeTakesEveryRulesAddresses()
    {
        QFETCH(QByteArray, url);
        const QByteArray records =
            "{\"url\":\"" + url + "\",\"count\":18446744073709551614,\"file\":\"f\",\"line\":1}\n" +
            "{\"url\":\"" + url + "\",\"count\":1,\"file\":\"g\",\"line\":2}\n";
        const Run run = Cli(QStringList{"--merge", "-c", "-n"}, {}, records);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, "18446744073709551615\tf:1\t" + url + "\n");
        QCOMPARE(run.status, 0);
    }

    // Addresses with commas and bytes that are not UTF-8 (taken whole with --full-urls) and
    // such file names come back from --json through --merge as they were.
    void mergeGivesBackBytes()
    {
        TempDir dir;
        const QByteArray name = "caf\xe9,\t\"x\".log";
        Put(dir.path(), name,
            "GET http://full/a,b\xe9\xff/caf\xc3\xa9?q=1 x\nhttp://plain/\n"
            "GET http://full/a,b\xe9\xff/caf\xc3\xa9?q=1 x\n");
        const QList<QByteArray> options = {"--full-urls", "-c", "-n"};
        const Run reference = Cli(options + QList<QByteArray>{name}, dir.path());
        QCOMPARE(reference.out, "2\t" + name + ":1\thttp://full/a,b\xe9\xff/caf\xc3\xa9?q=1\n1\t" +
                                    name + ":2\thttp://plain/\n");
        const Run json = Cli(QList<QByteArray>{"--full-urls", "--json", name}, dir.path());
        // Confirms that the records really took the byte form; otherwise the round trip would not
        // exercise its decoding.
        QVERIFY(json.out.contains("\"bytes\":true"));
        // --full-urls is not repeated here, since the merge takes addresses from finished records
        // and does not search text for them.
        const Run merged = Cli(QStringList{"--merge", "-c", "-n"}, dir.path(), json.out);
        QCOMPARE(merged.out, reference.out);
        QCOMPARE(merged.status, 0);
    }

    // The property: for random file sets, split at random into parts (each part keeps its
    // files' order), merging the parts' --json outputs prints what one run over the parts'
    // files one after another prints, with every output option.
    void mergeEqualsOneRun()
    {
        // A new seed each time covers new cases over time. It is part of the failure messages, so
        // a failing case can be repeated by setting this constant to the number shown.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        const QByteArray seedText = "seed " + QByteArray::number(seed);
        // Eight hosts with four paths each make at most 32 addresses, few enough that the same one
        // often turns up in several files and parts. Those repeats are what a merge has to add up.
        const QList<QByteArray> hosts = {"a", "b", "c", "d", "e", "f", "g", "h"};
        const QList<QByteArray> names = {"x.log", "q\"c,t\tn.log", "caf\xe9.log", "\xe6\x97\xa5",
                                         "y.log", "z.log.1",       "sub/w.log",   "-"};
        // \"@\" stands for a place to write to. It is filled in for each run, so that the two runs
        // compared do not write to the same target.
        const QList<QStringList> outputs = {
            {},         {"-c"},    {"-n"},         {"-c", "-n"},
            {"--json"}, {"--csv"}, {"--append=@"}, {"--shortcuts=@"}};
        for (int round = 0; round < 10; ++round) {
            TempDir dir;
            QDir(dir.path()).mkdir("sub");
            // A random file set, in random order.
            QList<QByteArray> files = names;
            std::shuffle(files.begin(), files.end(), random);
            // Keeps between one and all eight of the shuffled names, so there is at least one
            // file.
            files.resize(1 + random.bounded(files.size()));
            QByteArray input;
            for (const QByteArray& name : files) {
                QByteArray body;
                // Zero to eleven lines; with zero the file is empty, a source that yields no
                // records.
                const int lines = random.bounded(12);
                for (int i = 0; i < lines; ++i) {
                    body += random.bounded(4) == 0
                                ? "no address"
                                : "GET http://" + hosts[random.bounded(8)] + "/" +
                                      QByteArray::number(random.bounded(4));
                    // Line ends are mixed within a file, so neither the addresses nor the line
                    // numbers may depend on them.
                    body += random.bounded(2) ? "\n" : "\r\n";
                }
                if (name == "-")
                    input = body;
                else
                    Put(dir.path(), name, body);
            }
            // Random parts; standard input can only be read once, by one part.
            const int partCount = 1 + random.bounded(qMin<int>(4, files.size()));
            QList<QList<QByteArray>> parts(partCount);
            // Walking `files` in order keeps each part in that order. A part may end up with no
            // file at all.
            for (const QByteArray& name : files)
                parts[random.bounded(partCount)] << name;
            QList<QByteArray> all;
            QList<QByteArray> jsons;
            for (int p = 0; p < partCount; ++p) {
                // An empty part is left out, because harvix-cli would then be started without any
                // file to read.
                if (parts[p].isEmpty())
                    continue;
                // The single run must read the files in the order of the parts, not in that of
                // `files`. With a, b, c split into [b] and [a, c] it reads b, a, c, and this order
                // decides which place counts as the first.
                all += parts[p];
                const Run part = Cli(QList<QByteArray>{"--json"} + parts[p], dir.path(),
                                     parts[p].contains("-") ? input : QByteArray());
                // Bodies can be empty or hold just \"no address\", so a part without any address
                // is an ordinary case and status 1 is accepted beside 0.
                QVERIFY2(part.status == 0 || part.status == 1, seedText);
                const QByteArray json = "part" + QByteArray::number(p) + ".json";
                Put(dir.path(), json, part.out);
                jsons << json;
            }
            for (QStringList options : outputs) {
                const bool writes = !options.isEmpty() && options[0].contains('@');
                QByteArray results[2];
                int statuses[2];
                // Way 0 is the single run over the logs and way 1 the merge of the parts; the same
                // options apply to both.
                for (int way = 0; way < 2; ++way) {
                    TempDir target;
                    const QString text = target.filePath("list.txt");
                    // The list starts with a line of its own, so the comparison also covers what
                    // happens to text that was there before --append.
                    Put(text, "kept\n");
                    QStringList named = options;
                    named.replaceInStrings("--append=@", "--append=" + text);
                    named.replaceInStrings("--shortcuts=@", "--shortcuts=" + target.path());
                    QList<QByteArray> args;
                    for (const QString& option : named)
                        args << option.toUtf8();
                    // The merge reads one output from standard input, as a pipe would.
                    QByteArray stdinBytes = input;
                    if (way == 1) {
                        args << "--merge";
                        // Works on a copy, as one name may be replaced by \"-\" and the next
                        // options need the full list again.
                        QList<QByteArray> from = jsons;
                        if (!from.isEmpty() && random.bounded(2)) {
                            stdinBytes = Read(dir.filePath(QString::fromUtf8(from.back())));
                            // \"-\" takes the place of the last name instead of being added, so
                            // the order of the parts stays the same.
                            from.back() = "-";
                        }
                        args += from;
                    } else {
                        args += all;
                    }
                    const Run run = Cli(args, dir.path(), stdinBytes);
                    statuses[way] = run.status;
                    results[way] = run.out;
                    if (writes) {
                        // entryList sorts by name, so both ways list their files in the same
                        // order. Names are joined with contents, which makes a file that is
                        // missing or named differently show up as well as different text.
                        for (const QString& entry : QDir(target.path()).entryList(QDir::Files))
                            results[way] += entry.toUtf8() + "=" + Read(target.filePath(entry));
                    }
                }
                QVERIFY2(results[0] == results[1], seedText + " " + options.join(' ').toUtf8() +
                                                       "\n" + results[0] + "---\n" + results[1]);
                QVERIFY2(statuses[0] == statuses[1], seedText);
            }
        }
    }

    // The README's recipes with GNU parallel give what one run gives: files written beside
    // the logs and merged by their names, and one stream through a pipe.
    void gnuParallelRecipes_data()
    {
        QTest::addColumn<QString>("pipeline");
        QTest::addColumn<QString>("oneRun");
        // The quoted '>' reaches parallel as a word, so each job redirects into its own file
        // instead of the outer shell redirecting everything at once. The glob for the merge is
        // expanded after parallel has ended, when the .json files exist.
        QTest::newRow("outputs beside the logs")
            << "parallel -k harvix-cli --json {} '>' {}.json ::: logs/*; "
               "harvix-cli --merge -c -n logs/*.json"
            << "harvix-cli -c -n logs/*";
        // -k prints the jobs' output in the order of the arguments, not in the order they finish.
        // Without it the merge could meet the records of a later log first.
        QTest::newRow("one stream") << "parallel -k harvix-cli --json ::: logs/* | "
                                       "harvix-cli --merge --csv"
                                    << "harvix-cli --csv logs/*";
    }

    void gnuParallelRecipes()
    {
        QFETCH(QString, pipeline);
        QFETCH(QString, oneRun);
        if (QStandardPaths::findExecutable("parallel").isEmpty())
            QSKIP("GNU parallel is not installed (Debian package parallel)");
        TempDir dir;
        QVERIFY(QDir(dir.path()).mkdir("logs"));
        for (int i = 0; i < 7; ++i) {
            QByteArray body;
            for (int j = 0; j < 50 + 30 * i; ++j)
                body += "GET http://host" + QByteArray::number((i * j) % 23) + "/p" +
                        QByteArray::number(j % 5) + " x\n";
            Put(dir.filePath("logs/access" + QString::number(i) + ".log"), body);
        }
        const auto shell = [&](const QString& command) {
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("PATH", QFileInfo(HARVIX_CLI_PATH).absolutePath() + ":" +
                                           environment.value("PATH"));
            environment.insert("LC_ALL", "C");
            // parallel's notes go beside the logs, not into the user's home, where another
            // test's check of what parallel leaves on a host would meet them.
            environment.insert("PARALLEL_HOME", dir.filePath("parallel-home"));
            process.setProcessEnvironment(environment);
            process.setWorkingDirectory(dir.path());
            process.start("bash", {"-c", command});
            process.closeWriteChannel();
            process.waitForFinished(120000);
            return Run{process.exitCode(), process.readAllStandardOutput(),
                       process.readAllStandardError()};
        };
        QVERIFY(QDir(dir.path()).mkdir("parallel-home"));
        Put(dir.filePath("parallel-home/will-cite"), QByteArray());
        const Run expected = shell(oneRun);
        QCOMPARE(expected.status, 0);
        QVERIFY(expected.out.count('\n') > 20);
        const Run merged = shell(pipeline);
        QCOMPARE(merged.out, expected.out);
        QCOMPARE(merged.status, 0);
    }

    // -r: regular files below, in byte order of the whole paths ('.' sorts before '/', capitals
    // before small letters), compressed ones unpacked; links inside and other special files are
    // not read, but a folder named on the command line may be a link.
    void recursiveReadsFilesInPathOrder()
    {
        TempDir dir;
        QDir root(dir.path());
        // Parents come before children in the list, since mkdir does not create missing parents.
        for (const char* folder : {"logs", "logs/a", "logs/a/c", "outside"})
            QVERIFY(root.mkdir(folder));
        const auto log = [&](const char* name) {
            Put(dir.filePath(name), QByteArray("x\nhttp://") + name + "/\n");
        };
        for (const char* name :
             {"logs/a.log", "logs/a/b.log", "logs/a/c/d", "logs/B", "outside/o.log", "target.log"})
            log(name);
        QFile zipped(dir.filePath("logs/b.gz"));
        QVERIFY(zipped.open(QIODevice::WriteOnly));
        zipped.write(QByteArray::fromStdString(harvix::test::GzipBytes("http://zipped/\n")));
        zipped.close();
        QVERIFY(QFile::link("../target.log", dir.filePath("logs/a/link.log")));
        QVERIFY(QFile::link("../outside", dir.filePath("logs/linked")));
        // Opening a FIFO that has no writer blocks, so a program that tried to read this entry
        // would hang instead of printing an extra line.
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("logs/fifo")).constData(), 0644) == 0);
        QVERIFY(QFile::link("logs", dir.filePath("via-link")));

        // Sorting folder by folder would put the folder \"a\" before \"a.log\"; sorting whole
        // paths compares \"a.\" with \"a/\" and puts a.log first. The links and the FIFO have no
        // line here.
        const QByteArray expected = "logs/B:2\thttp://logs/B/\n"
                                    "logs/a.log:2\thttp://logs/a.log/\n"
                                    "logs/a/b.log:2\thttp://logs/a/b.log/\n"
                                    "logs/a/c/d:2\thttp://logs/a/c/d/\n"
                                    "logs/b.gz:1\thttp://zipped/\n";
        for (const QString option : {"-r", "--recursive"}) {
            const Run run = Cli(QStringList{option, "-n", "logs"}, dir.path());
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.out, expected);
            QCOMPARE(run.status, 0);
        }
        // A trailing slash is not doubled; the named link is followed.
        Run run = Cli(QStringList{"-rn", "logs/", "target.log"}, dir.path());
        QCOMPARE(run.out, expected + "target.log:2\thttp://target.log/\n");
        run = Cli(QStringList{"-rn", "via-link"}, dir.path());
        QCOMPARE(run.out, QByteArray(expected)
                              .replace("logs/", "via-link/")
                              .replace("http://via-link/", "http://logs/"));
        // Without -r a folder is an error, as before.
        run = Cli(QStringList{"-n", "logs", "target.log"}, dir.path());
        // The folder gives an error, but the file named after it is still read.
        QCOMPARE(run.out, QByteArray("target.log:2\thttp://target.log/\n"));
        QCOMPARE(run.err, QByteArray("harvix-cli: logs: Is a directory\n"));
        QCOMPARE(run.status, 2);
    }

    // A tree deeper than the process may open files (as find walks it): the walk does not hold
    // a descriptor for every level above it, and goes on beside the tree once back up.
    void recursiveWalksDeeperThanTheOpenFilesLimit()
    {
        TempDir dir;
        constexpr int kDepth = 1500;
        QString folder = dir.filePath("deep");
        QVERIFY(QDir().mkdir(folder));
        QByteArray expected;
        for (int level = 1; level <= kDepth; ++level) {
            folder += "/d";
            QVERIFY2(::mkdir(QFile::encodeName(folder).constData(), 0755) == 0,
                     qPrintable(QString::number(level) + ": " + std::strerror(errno)));
            if (level == 1 || level == kDepth / 2 || level == kDepth) {
                const QByteArray url = "http://level-" + QByteArray::number(level) + "/\n";
                Put(folder + "/a.log", url);
                expected += url;
            }
        }
        Put(dir.filePath("deep/z.log"), "http://beside/\n");
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.setChildProcessModifier([] {
            const rlimit limit{1024, 1024};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
        process.start(HARVIX_CLI_PATH, {"-r", "deep"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(process.readAllStandardOutput(), expected + "http://beside/\n");
        QCOMPARE(process.exitCode(), 0);
    }

    // A folder or file below that cannot be read is named with the reason and skipped; the
    // rest is read and the status is 2. Root reads anything, so as root the run is made as
    // the user nobody.
    void recursiveSkipsUnreadableEntries()
    {
        TempDir dir;
        QDir root(dir.path());
        for (const char* folder : {"logs", "logs/locked", "logs/open"})
            QVERIFY(root.mkdir(folder));
        // The files are written before the permissions are taken away, since nothing can be
        // created in a locked folder without being root.
        Put(dir.filePath("logs/locked/hidden.log"), "http://hidden/\n");
        Put(dir.filePath("logs/open/seen.log"), "http://seen/\n");
        Put(dir.filePath("logs/secret.log"), "http://secret/\n");
        Put(dir.filePath("logs/z.log"), "http://z/\n");
        QVERIFY(::chmod(QFile::encodeName(dir.filePath("logs/locked")).constData(), 0) == 0);
        QVERIFY(::chmod(QFile::encodeName(dir.filePath("logs/secret.log")).constData(), 0) == 0);
        // Runs on every way out of the test, early returns of the check macros included. It is
        // declared after `dir` and so destroyed before it, which means that rm can enter the
        // folder again when TempDir cleans up. The locked file needs no such step, as deleting
        // depends on the folder's permissions.
        const auto unlock = qScopeGuard(
            [&] { ::chmod(QFile::encodeName(dir.filePath("logs/locked")).constData(), 0755); });
        QProcess process;
        process.setWorkingDirectory(dir.path());
        if (::geteuid() == 0) {
            if (QStandardPaths::findExecutable("setpriv").isEmpty())
                QSKIP("root reads every file, and setpriv is not there to run as nobody");
            // A QTemporaryDir can be entered by its owner alone, so nobody would fail at the top
            // folder before reaching the entries under test.
            QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
            process.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                      HARVIX_CLI_PATH, "-r", "logs"});
        } else {
            process.start(HARVIX_CLI_PATH, {"-r", "logs"});
        }
        QVERIFY(process.waitForFinished(60000));
        // The file next to the locked folder and the one after the secret file both appear, so
        // neither error ends the walk.
        QCOMPARE(process.readAllStandardOutput(), QByteArray("http://seen/\nhttp://z/\n"));
        QCOMPARE(process.readAllStandardError(),
                 QByteArray("harvix-cli: logs/locked: Permission denied\n"
                            "harvix-cli: logs/secret.log: Permission denied\n"));
        QCOMPARE(process.exitCode(), 2);
    }

    // -F cannot be combined with what waits for the end or writes files.
    void followRefusesWhatWaitsForTheEnd_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("-c") << QStringList{"-F", "-c"}
                            << QByteArray("--follow and --count cannot be used together");
        QTest::newRow("--json") << QStringList{"--json", "--follow"}
                                << QByteArray("--follow and --json cannot be used together");
        QTest::newRow("--csv") << QStringList{"-F", "--csv"}
                               << QByteArray("--follow and --csv cannot be used together");
        QTest::newRow("--merge") << QStringList{"-F", "--merge"}
                                 << QByteArray("--follow and --merge cannot be used together");
        QTest::newRow("--append") << QStringList{"-F", "--append=@"}
                                  << QByteArray("--follow and --append cannot be used together");
        QTest::newRow("--shortcuts")
            << QStringList{"--shortcuts=@", "-F"}
            << QByteArray("--follow and --shortcuts cannot be used together");
    }

    void followRefusesWhatWaitsForTheEnd()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        TempDir dir;
        const QString log = dir.filePath("a.log");
        Put(log, "http://a/\n");
        // \"@\" becomes the temporary folder, which gives --append and --shortcuts a target whose
        // contents can be checked afterwards.
        args.replaceInStrings("@", dir.path());
        const Run run = Cli(args << log);
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err,
                 "harvix-cli: " + message + "\nTry 'harvix-cli --help' for more information.\n");
        // The log is still the only file, so the refusal came before anything was written.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.log"});
    }

    // A UTF-16 log is followed as its text: with a mark in either order, or named by
    // --encoding; a code unit cut between two writes waits for its second byte, and a log that
    // starts over is decoded afresh.
    void followsUtf16Text_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<bool>("mark");
        QTest::newRow("LE, marked") << QStringList{} << false << true;
        QTest::newRow("BE, marked") << QStringList{} << true << true;
        // There is no mark in this row, so the byte order can only come from the option.
        QTest::newRow("LE, --encoding") << QStringList{"--encoding=utf-16le"} << false << false;
    }

    void followsUtf16Text()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, bigEndian);
        QFETCH(bool, mark);
        const auto utf16 = [&](const QString& text, bool withMark) {
            QByteArray bytes;
            for (const QChar c : (withMark ? QString(QChar(0xFEFF)) : QString()) + text) {
                const char high = static_cast<char>(c.unicode() >> 8);
                const char low = static_cast<char>(c.unicode() & 0xFF);
                bytes += bigEndian ? QByteArray{&high, 1} + low : QByteArray{&low, 1} + high;
            }
            return bytes;
        };
        TempDir dir;
        const QString live = dir.filePath("live.log");
        Put(live, utf16("http://old/\n", mark));
        QProcess process;
        process.start(HARVIX_CLI_PATH, options + QStringList{"-F", live});
        QVERIFY(process.waitForStarted());
        QByteArray shown;
        QCOMPARE(NextLine(process, shown), QByteArray("http://old/\n"));
        const QByteArray more = utf16("GET http://appended/ x\n", false);
        Append(live, more.left(9)); // half a code unit at the end, read before the rest comes
        const qint64 half = QFileInfo(live).size();
        QVERIFY(QTest::qWaitFor(
            [&] { return harvix::test::ReadOffset(process.processId(), live) >= half; }, 60000));
        Append(live, more.mid(9));
        QCOMPARE(NextLine(process, shown), QByteArray("http://appended/\n"));
        Put(live, utf16("http://again/\n", mark));
        QCOMPARE(NextLine(process, shown), QByteArray("http://again/\n"));
        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(shown + process.readAllStandardOutput(), QByteArray());
    }

    // -F as tail -F: the text so far, then appends (also an address cut between two writes),
    // a rotation by rename, a truncation and a file that appears later; each address once, as
    // soon as it is complete; SIGTERM ends with status 0.
    void followReadsOnAsTheLogChanges()
    {
        TempDir dir;
        const QString live = dir.filePath("live.log");
        const QString later = dir.filePath("later.log");
        Put(live, "http://old/\n");
        QProcess process;
        process.start(HARVIX_CLI_PATH, {"-F", live, later});
        QVERIFY(process.waitForStarted());
        QByteArray shown;
        const auto next = [&] { return NextLine(process, shown); };
        QCOMPARE(next(), QByteArray("http://old/\n"));
        QByteArray errors;
        // Each read empties the channel, so the pieces are collected until the whole message is
        // there. Passing this point also shows that a missing file is reported without ending the
        // run.
        QVERIFY(QTest::qWaitFor(
            [&] {
                errors += process.readAllStandardError();
                return errors.contains("later.log: No such file or directory");
            },
            60000));

        Append(live, "GET http://appended/ x\nhttp://old/\nGET http://cut");
        QCOMPARE(next(), QByteArray("http://appended/\n"));
        Append(live, "-here/ x\n");
        QCOMPARE(next(), QByteArray("http://cut-here/\n"));

        QVERIFY(QFile::rename(live, live + ".1"));
        Put(live + ".new", "http://old/\nhttp://rotated/\n" + QByteArray(200, 'x') + "\n");
        // The new log is filled under another name and then moved into place, so the program
        // cannot catch it half written.
        QVERIFY(QFile::rename(live + ".new", live));
        QCOMPARE(next(), QByteArray("http://rotated/\n"));

        // Same file, but 18 bytes instead of 229, so reading on from the old position would find
        // nothing.
        Put(live, "http://truncated/\n");
        QCOMPARE(next(), QByteArray("http://truncated/\n"));

        Put(later, "http://appeared/\n");
        QCOMPARE(next(), QByteArray("http://appeared/\n"));

        // What was written before the stop is read, and an address still open at the end counts.
        Append(later, "http://at-the-end/");
        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        QVERIFY(process.waitForFinished(60000));
        shown += process.readAllStandardOutput();
        QCOMPARE(shown, QByteArray("http://at-the-end/\n"));
        // A process killed by the signal would be reported as a crash. A normal exit shows that
        // the program handled SIGTERM and finished by itself.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // A log cut short and written again past where it was read to, before the follower looked
    // (here: while it was stopped), is a new text: read from its start and numbered from 1,
    // not taken on from the old place.
    void followSeesALogWrittenAgainPastWhereItWasRead()
    {
        TempDir dir;
        const QString live = dir.filePath("live.log");
        Put(live, "http://old/\n");
        QProcess process;
        process.start(HARVIX_CLI_PATH, {"-F", "-n", live});
        QVERIFY(process.waitForStarted());
        QByteArray shown;
        QCOMPARE(NextLine(process, shown), live.toUtf8() + ":1\thttp://old/\n");
        QCOMPARE(::kill(pid_t(process.processId()), SIGSTOP), 0);
        Put(live, "x\nGET http://new-and-longer/ x\n");
        QCOMPARE(::kill(pid_t(process.processId()), SIGCONT), 0);
        QCOMPARE(NextLine(process, shown), live.toUtf8() + ":2\thttp://new-and-longer/\n");
        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
    }

    // A stop is seen in the middle of a first read that would never end (a device) or would
    // take minutes (8 TiB of a sparse file, even at the speed of /dev/zero); a minute stands
    // for "never" here. The stop comes once the follower takes it itself and is reading.
    void followStopsInTheMiddleOfARead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("signal");
        QTest::newRow("/dev/zero, SIGINT") << "/dev/zero" << SIGINT;
        QTest::newRow("/dev/zero, SIGTERM") << "/dev/zero" << SIGTERM;
        QTest::newRow("a sparse 8 TiB, SIGTERM") << "sparse" << SIGTERM;
    }

    void followStopsInTheMiddleOfARead()
    {
        QFETCH(QString, file);
        QFETCH(int, signal);
        TempDir dir;
        if (file == "sparse") {
            file = dir.filePath("sparse.log");
            QFile sparse(file);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            QVERIFY(sparse.resize(qint64{1} << 43));
        }
        QProcess process;
        process.start(HARVIX_CLI_PATH, {"-F", file});
        QVERIFY(process.waitForStarted());
        const qint64 pid = process.processId();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return harvix::test::TakesSignal(pid, signal) &&
                       harvix::test::BytesRead(pid) > 64 * 1024 * 1024;
            },
            60000));
        QCOMPARE(process.state(), QProcess::Running);
        QCOMPARE(::kill(pid_t(pid), signal), 0);
        const bool ended = process.waitForFinished(60000);
        if (!ended)
            process.kill();
        QVERIFY(ended);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // A stop is seen while the output waits on a reader that does not read (a full pipe).
    void followStopsWhileItsOutputWaits()
    {
        TempDir dir;
        const QString log = dir.filePath("a.log");
        QByteArray text;
        for (int i = 0; i < 20000; ++i)
            text += "http://a.example/" + QByteArray::number(i) + "\n";
        Put(log, text);
        int out[2];
        QVERIFY(::pipe2(out, O_CLOEXEC) == 0);
        const QByteArray program = HARVIX_CLI_PATH;
        const QByteArray path = QFile::encodeName(log);
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::execl(program.constData(), program.constData(), "-F", path.constData(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The stop comes once the follower takes it itself and its output has filled the pipe
        // (the write end, kept here, takes no more).
        const bool waiting = QTest::qWaitFor(
            [&] {
                return harvix::test::TakesSignal(child, SIGTERM) && harvix::test::PipeFull(out[1]);
            },
            60000);
        QCOMPARE(::kill(child, SIGTERM), 0);
        int status = 0;
        pid_t ended = 0;
        // Had it missed the stop, it would wait on the pipe for good.
        QElapsedTimer clock;
        clock.start();
        while (ended == 0 && clock.elapsed() < 60000) {
            ended = ::waitpid(child, &status, WNOHANG);
            if (ended == 0)
                QTest::qWait(20);
        }
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        ::close(out[0]);
        ::close(out[1]);
        QVERIFY2(waiting, "the output never filled the pipe");
        QVERIFY2(ended == child, "still running a minute after SIGTERM");
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // A folder without -r holds nothing to follow: refused at once, as a folder is by a read.
    void followRefusesAFolder()
    {
        TempDir dir;
        const QString log = dir.filePath("a.log");
        Put(log, "http://a/\n");
        QProcess process;
        process.start(HARVIX_CLI_PATH, {"-F", log, dir.path()});
        const bool ended = process.waitForFinished(60000);
        if (!ended)
            process.kill();
        QVERIFY(ended);
        QCOMPARE(process.readAllStandardError(),
                 ("harvix-cli: " + dir.path() + ": Is a directory\n").toUtf8());
        QCOMPARE(process.exitCode(), 2);
    }

    void followEndsWithZeroOnInterrupt()
    {
        TempDir dir;
        const QString live = dir.filePath("live.log");
        Put(live, "http://a/\n");
        QProcess process;
        process.start(HARVIX_CLI_PATH, {"--follow", live});
        QVERIFY(process.waitForStarted());
        // Output has arrived, so the program is past its start-up and the interrupt does not hit
        // it before it has read the log. The bytes stay buffered for the check below.
        QVERIFY(process.waitForReadyRead(60000));
        QCOMPARE(::kill(pid_t(process.processId()), SIGINT), 0);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.readAllStandardOutput(), QByteArray("http://a/\n"));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCliPipelines)
#include "tst_cli_pipelines.moc"
