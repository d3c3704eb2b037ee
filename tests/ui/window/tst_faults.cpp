// Faults met through the window: input that cannot be read, pipes, damaged or unwritable
// settings. Each one is reported with the file and the reason, the window keeps running, and
// what the user had (the lists, the files) stays as it was.

#include "core/output/ShortcutWriter.h"
#include "core/output/TextAppender.h"
#include "core/settings/IniSettings.h"
#include "support/AppendText.h"
#include "support/ErrorMessage.h"
#include "support/FileBytes.h"
#include "support/MainFixture.h"
#include "support/PipeHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace harvix;
using harvix::test::PassingWriter;
using harvix::test::PipeWatchdog;
using harvix::test::ReadAll;

namespace {

QString Reason(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    // The Found list holds one earlier extraction; a failed or empty one must leave it.
    void inputThatGivesNothing_data()
    {
        // "@" stands for the fixture's folder, which holds the regular file "first.log".
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("error"); // "" for none
        QTest::newRow("folder") << "@"
                                << "Cannot open file \"@\". " + Reason(EISDIR);
        QTest::newRow("under a regular file")
            << "@/first.log/x.log"
            << "Cannot open file \"@/first.log/x.log\". " + Reason(ENOTDIR);
        const QString longName = "@/" + QString(NAME_MAX + 1, 'n');
        QTest::newRow("name too long")
            << longName << "Cannot open file \"" + longName + "\". " + Reason(ENAMETOOLONG);
        QTest::newRow("endless device") << "/dev/zero"
                                        << "";
        QTest::newRow("empty device") << "/dev/null"
                                      << "";
    }

    void inputThatGivesNothing()
    {
        QFETCH(QString, input);
        QFETCH(QString, error);
        MainFixture f;
        const QString first = f.Write("first.log", "http://a/\nhttp://b/\n");
        MainWindow& form = f.Open({first});
        form.show();
        input.replace("@", f.dir.path());
        error.replace("@", f.dir.path());

        f.log.openAnswers << input;
        Choose(form, "FileOpen");
        QCOMPARE(f.log.errors, error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(Child<QLineEdit>(form, "Edit1")->text(), input);
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://b/"}));
        QCOMPARE(form.Lists().ItemCounter(), 3);
        QVERIFY(form.isVisible());
        QCOMPARE(ReadAll(first), QByteArray("http://a/\nhttp://b/\n"));
    }

    void binaryInputIsReadUpToItsFirstNul()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        static const char png[] = "\x89PNG\r\n\x1a\nhttp://in.header/\xff\xd8\0http://after.nul/\n";
        const QByteArray bytes(png, sizeof png - 1);
        const QString path = f.Write("image.png", bytes);
        QVERIFY(f.Read(form, path));
        QVERIFY(f.log.errors.isEmpty());
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://in.header/"});
    }

    void pipeIsReadToItsEnd()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        const std::string pipe = f.Path("pipe").toStdString();
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
        // The writer's open waits for the window's reader, then it writes and closes.
        const PipeWatchdog watchdog([pipe] { PassingWriter(pipe); });
        std::thread writer([pipe] {
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            for (const char* piece : {"x http://one/ y\nhttp://t", "wo/\nhttp://one/\n"}) {
                if (::write(fd, piece, std::strlen(piece)) < 0)
                    break;
            }
            ::close(fd);
        });
        const bool read = f.Read(form, QString::fromStdString(pipe));
        writer.join();
        QVERIFY(read);
        QVERIFY(f.log.errors.isEmpty());
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://one/", "http://two/"}));
    }

    // Nobody writes: the window shows its progress box, whose Cancel ends the wait and leaves
    // everything as it was.
    void pipeWithoutWriterIsCancelled()
    {
        MainFixture f;
        const QString first = f.Write("first.log", "http://a/\n");
        MainWindow& form = f.Open({first});
        form.show();
        const std::string pipe = f.Path("pipe").toStdString();
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);

        QString label;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* box = form.findChild<QProgressDialog*>(); box && box->isVisible()) {
                label = box->labelText();
                box->cancel();
                timer.stop();
            }
        });
        timer.start();
        bool read = true;
        {
            const PipeWatchdog watchdog([pipe] { PassingWriter(pipe); });
            read = f.Read(form, QString::fromStdString(pipe));
        }
        QVERIFY(!read);
        QCOMPARE(label, QString("Reading \"%1\"...").arg(QString::fromStdString(pipe)));
        QVERIFY(f.log.errors.isEmpty());
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://a/"});
        QVERIFY(form.isVisible());
    }

    // Closing the window while it reads (the progress box is up) stops the read and then
    // closes as File > Exit would, settings written.
    void closeDuringAReadCancelsAndCloses()
    {
        MainFixture f;
        const QString first = f.Write("first.log", "http://a/\n");
        MainWindow& form = f.Open({first});
        form.show();
        const std::string pipe = f.Path("pipe").toStdString();
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);

        QTimer timer;
        timer.setInterval(20);
        bool closedWhileReading = false;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* box = form.findChild<QProgressDialog*>(); box && box->isVisible()) {
                timer.stop();
                closedWhileReading = !form.close(); // refused for now: the read must stop first
            }
        });
        timer.start();
        bool read = true;
        {
            const PipeWatchdog watchdog([pipe] { PassingWriter(pipe); });
            read = f.Read(form, QString::fromStdString(pipe));
        }
        QVERIFY(closedWhileReading);
        QVERIFY(!read);
        QTRY_VERIFY(!form.isVisible());
        QVERIFY(f.log.errors.isEmpty());
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://a/"});
        QCOMPARE(IniSettings(f.IniPath()).ReadInteger("Form", "Width", 0), 600);
    }

    // A damaged settings file gives the defaults, and the window closes normally over it.
    void damagedSettingsGiveDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cut inside a section name") << QByteArray("[Form]\nWidth=700\n[Fo");
        QTest::newRow("cut inside a key") << QByteArray("[Font]\nNa");
        QTest::newRow("unterminated section heads")
            << QByteArray("[Form\nWidth=800\nHeight=700\n[Font\nName=Sans\nSize=30\n");
        QByteArray garbage;
        quint32 state = 7;
        for (int i = 0; i < 4096; ++i) {
            state = state * 1664525u + 1013904223u;
            garbage += char(state >> 24);
        }
        QTest::newRow("binary") << garbage;
    }

    void damagedSettingsGiveDefaults()
    {
        QFETCH(QByteArray, content);
        MainFixture f;
        // The cut file still holds one good value before the damage.
        const int width = content.startsWith("[Form]\nWidth=700") ? 700 : 600;
        f.Write("HX.ini", content);
        MainWindow& form = f.Open();
        form.show();
        QCOMPARE(form.frameGeometry(), QRect(50, 50, width, 400));
        QCOMPARE(Child<UrlListView>(form, "ListView")->font().family(), QString("Courier New"));
        QCOMPARE(Child<UrlListView>(form, "ListView")->font().pointSize(), 11);
        QVERIFY(f.log.errors.isEmpty());

        QVERIFY(form.close());
        QVERIFY(f.log.errors.isEmpty());
        MainWindow& again = f.Open();
        QCOMPARE(again.frameGeometry(), QRect(50, 50, width, 400));
    }

    // Settings that cannot be written: the close is refused with the file and the reason, the
    // window stays, and what is in the way is left alone.
    void settingsThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("settings"); // relative to the fixture's folder
        QTest::addColumn<int>("errorNumber");
        QTest::newRow("settings file is a folder") << "HX.ini" << EISDIR;
        QTest::newRow("settings folder is a regular file") << "plain/HX.ini" << ENOTDIR;
    }

    void settingsThatCannotBeWritten()
    {
        QFETCH(QString, settings);
        QFETCH(int, errorNumber);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir("HX.ini"));
        {
            QFile plain(dir.filePath("plain"));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            plain.write("not a folder\n");
        }
        DialogLog log;
        const QString path = dir.filePath(settings);
        MainWindow form(path.toStdString(), {}, std::make_unique<FakeDialogs>(&log));
        form.show();
        QCOMPARE(form.frameGeometry(), QRect(50, 50, 600, 400));
        QVERIFY(log.errors.isEmpty());

        for (int attempt = 1; attempt <= 2; ++attempt) {
            QVERIFY(!form.close());
            QVERIFY(form.isVisible());
            QCOMPARE(log.errors.size(), attempt);
            QCOMPARE(log.errors.last(),
                     QString("Cannot open file \"%1\". %2").arg(path, Reason(errorNumber)));
        }
        QVERIFY(QFileInfo(dir.filePath("HX.ini")).isDir());
        QVERIFY(QDir(dir.filePath("HX.ini")).isEmpty());
        QCOMPARE(ReadAll(dir.filePath("plain")), QByteArray("not a folder\n"));
    }

    // Settings files that the reader takes apart oddly keep their values through a write, and
    // the written file reads back the same.
    void damagedSettingsSurviveAWrite_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QByteArrayList>("reads"); // section, key, value, in turn
        // Its keys belong to the section before it, and the line itself stays.
        QTest::newRow("section head without bracket")
            << QByteArray("[Form]\nWidth=1\n[Fo\nHeight=2\n; note\n[Font]\nName=X\n")
            << QByteArray("[Form]\nWidth=1\n[Fo\nHeight=2\nLeft=3\n; note\n[Font]\nName=X\n")
            << QByteArrayList{"Form", "Height", "2", "Font", "Name", "X"};
        // Moved to the start of the file, the key would lose those bytes as a signature.
        QTest::newRow("first key starts with signature bytes")
            << QByteArray("\n\xEF\xBB\xBFkey=v\n[Form]\nWidth=1\n")
            << QByteArray("\n\xEF\xBB\xBFkey=v\n[Form]\nWidth=1\nLeft=3\n")
            << QByteArrayList{"", "\xEF\xBB\xBFkey", "v"};
    }

    void damagedSettingsSurviveAWrite()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QByteArrayList, reads);
        MainFixture f;
        const QString path = f.Write("HX.ini", before);
        IniSettings ini(path.toStdString());
        auto checkReads = [&] {
            for (qsizetype i = 0; i + 2 < reads.size(); i += 3)
                QCOMPARE(ini.ReadText(reads[i].toStdString(), reads[i + 1].toStdString(), "-"),
                         reads[i + 2].toStdString());
        };
        checkReads();
        QCOMPARE(MessageOf(ini.WriteText("Form", "Left", "3")), std::string());
        QCOMPARE(ReadAll(path), after);
        checkReads();
        QCOMPARE(ini.ReadText("Form", "Left", "-"), std::string("3"));
    }

    // A name the reader would give back otherwise (trimmed, or taken for a comment or a section
    // head) is refused instead of written as if it had worked.
    void namesThatWouldNotReadBack_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("blank before the section") << QByteArray(" Form") << QByteArray("Width");
        QTest::newRow("tab after the section") << QByteArray("Form\t") << QByteArray("Width");
        QTest::newRow("blank after the key") << QByteArray("Form") << QByteArray("Width ");
        QTest::newRow("key like a comment") << QByteArray("Form") << QByteArray(";Width");
        QTest::newRow("key like another comment") << QByteArray("Form") << QByteArray("#Width");
        QTest::newRow("key like a section head") << QByteArray("Form") << QByteArray("[Width]");
    }

    void namesThatWouldNotReadBack()
    {
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        MainFixture f;
        const QByteArray old = "[Form]\nWidth=640\n";
        const QString path = f.Write("HX.ini", old);
        IniSettings ini(path.toStdString());
        QCOMPARE(MessageOf(ini.WriteText(section.toStdString(), key.toStdString(), "800")),
                 "Cannot write file \"" + path.toStdString() + "\". Invalid section or key name");
        QCOMPARE(ReadAll(path), old);
    }

    // Output targets the window can be pointed at but that cannot take a file. Checked on the
    // writers the Save command uses.
    void targetsThatCannotBeWritten()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A device passes as an existing file in the target field; it is refused, not opened.
        QCOMPARE(AppendText("/dev/full", {"http://u/"}),
                 std::string("Cannot open file \"/dev/full\". Not a regular file"));

        // A folder path beyond what the system takes: the name is refused before any write.
        const std::string deep =
            dir.path().toStdString() + QString("/d").repeated(PATH_MAX / 2).toStdString();
        const SaveStatus result = SaveShortcuts(deep, {{"URL 1", "http://one/"}});
        QCOMPARE(result.saved, std::size_t(0));
        QCOMPARE(result.Message(),
                 "Cannot create file \"" + deep + "/URL 1.url\". " + std::strerror(ENAMETOOLONG));
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
