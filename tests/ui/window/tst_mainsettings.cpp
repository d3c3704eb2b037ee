// The window's settings: what start-up applies and what closing writes.

#include "core/settings/IniSettings.h"
#include "support/FileBytes.h"
#include "support/MainFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace harvix;
using harvix::test::ReadAll;

namespace {

// A file that cannot be opened and an empty one both give an empty array. The callers compare with
// text that is not empty, so a missing file still fails their checks.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The system's own text for an errno value, which can vary with the platform and the locale. The
// expected message is therefore built while the test runs instead of being spelled out in it.
QString Reason(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

} // namespace

// Each test has its own temporary folder, so no HX.ini passes from one to the next. The usual
// course is to write HX.ini, open a window, change something through its widgets or actions, close
// it, and then read the file back or open a second window. The order matters: the file has to be
// there before the window is opened, and the results are on disk only after close().
class TestMainSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the function ending in _data first, then runs the test of the same name once
    // for each row. Column names and types must match the QFETCH lines there, or the test aborts.
    void startUpAppliesSavedValues_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        // QRect takes left, top, width, height, while the file lists width and height first:
        // Left=10, Top=20, Width=700, Height=500 becomes (10, 20, 700, 500).
        QTest::newRow("all given")
            << QByteArray("[Form]\nWidth=700\nHeight=500\nLeft=10\nTop=20\n"
                          "[Font]\nName=Liberation Serif\nSize=14\nCharset=128\nStyle=BoldItalic\n")
            << QRect(10, 20, 700, 500) << true << true;
        // 0x258 is 2*256 + 5*16 + 8 = 600 and $190 is 256 + 9*16 = 400. Left=abc is no number and
        // Top is missing, so both are expected at 50. Style=bold in small letters is expected not
        // to count as bold.
        QTest::newRow("hex forms and junk")
            << QByteArray("[form]\nwidth=0x258\nHEIGHT=$190\nLeft=abc\n[Font]\nStyle=bold\n")
            << QRect(50, 50, 600, 400) << false << false;
        // Without a [Form] section the window takes its default place and size, 50, 50, 600 by
        // 400.
        QTest::newRow("italic") << QByteArray("[Font]\nStyle=Italic\n") << QRect(50, 50, 600, 400)
                                << false << true;
    }

    void startUpAppliesSavedValues()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QRect, frame);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        MainFixture f;
        f.Write("HX.ini", ini);
        MainWindow& form = f.Open();
        form.show();
        // The saved numbers are compared with frameGeometry(), which includes the window's frame,
        // so Width and Height mean the outer size and not the inner area.
        QCOMPARE(form.frameGeometry(), frame);
        QCOMPARE(Child<UrlListView>(form, "ListView")->font().bold(), bold);
        QCOMPARE(Child<UrlListView>(form, "ListView")->font().italic(), italic);
        // Both lists must show the one saved font; comparing whole QFont values covers family and
        // size as well as style.
        QCOMPARE(Child<UrlListView>(form, "SaveListView")->font(),
                 Child<UrlListView>(form, "ListView")->font());
    }

    void closeAndRestartGiveTheSameWindow()
    {
        MainFixture f;
        f.Write("HX.ini", "[Font]\nName=Liberation Serif\nSize=14\nCharset=128\n");
        QRect before;
        {
            // form is a reference, so leaving this block destroys nothing. What ends the first run
            // is close(), which is also what writes the settings.
            MainWindow& form = f.Open();
            form.show();
            form.move(123, 77);
            // resize() sets the size without the frame, while move() places the frame's corner.
            // The outer size thus depends on the platform's frame, which is why it is taken from
            // frameGeometry() below and not written as 640 by 480.
            form.resize(640, 480);
            QFont font = Child<UrlListView>(form, "ListView")->font();
            font.setBold(true);
            // The font is set on the list itself, without the font dialog. For "Bold" to reach the
            // file, the close has to take the style from what the list shows at that moment.
            Child<UrlListView>(form, "ListView")->setFont(font);
            before = form.frameGeometry();
            QVERIFY(form.close());
        }
        const IniSettings ini(f.IniPath());
        // The fallback 0 differs from the expected number, so a key that was never written fails
        // the check instead of passing by chance.
        QCOMPARE(ini.ReadInteger("Form", "Left", 0), 123);
        QCOMPARE(ini.ReadInteger("Form", "Top", 0), 77);
        QCOMPARE(ini.ReadInteger("Font", "Charset", 0),
                 128); // carried, though Qt has no use for it
        QCOMPARE(ini.ReadText("Font", "Style", ""), std::string("Bold"));

        MainWindow& again = f.Open();
        again.show();
        QCOMPARE(again.frameGeometry(), before);
        QCOMPARE(before.topLeft(), QPoint(123, 77));
        QCOMPARE(Child<UrlListView>(again, "ListView")->font().family(),
                 QString("Liberation Serif"));
        QCOMPARE(Child<UrlListView>(again, "ListView")->font().pointSize(), 14);
        QVERIFY(Child<UrlListView>(again, "ListView")->font().bold());
        QCOMPARE(again.FontCharset(), 128);
    }

    // The default family is not installed; the lists show a substitute. The font dialog must
    // open on that substitute, and OK without a change must leave the name as it was.
    void fontDialogOkWithoutChangeKeepsTheFont()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        UrlListView* list = Child<UrlListView>(form, "ListView");
        // QFont::family() gives the name asked for, QFontInfo the family really used to draw. The
        // test needs both: the dialog gets the second, the settings keep the first.
        const QString shown = QFontInfo(list->font()).family();
        QVERIFY(shown != "Courier New"); // the premise: a substitute is what shows
        f.log.fontUnchanged = true;
        Choose(form, "OptFont");
        QCOMPARE(f.log.fontPresets.size(), 1);
        QCOMPARE(f.log.fontPresets.at(0).family(), shown);
        QCOMPARE(f.log.fontPresets.at(0).pointSize(), 11);
        // The dialog's answer carries the substitute's name. Taking it over as a new choice would
        // lose "Courier New" here and then in the file, so an answer equal to the preset must
        // count as no change.
        QCOMPARE(list->font().family(), QString("Courier New"));
        QVERIFY(form.close());
        QCOMPARE(IniSettings(f.IniPath()).ReadText("Font", "Name", ""), std::string("Courier New"));
    }

    // A regular font chosen over a stored bold one is stored as regular.
    void regularFontComesBack()
    {
        MainFixture f;
        f.Write("HX.ini", "[Font]\nName=Liberation Serif\nStyle=Bold\n");
        {
            MainWindow& form = f.Open();
            QVERIFY(Child<UrlListView>(form, "ListView")->font().bold());
            f.log.fontAnswer = QFont("Liberation Serif", 12);
            Choose(form, "OptFont");
            QVERIFY(form.close());
        }
        // The fallback "unset" tells a missing key from an empty one. Style has to be present and
        // empty: if the close skipped it, the old Bold would stay in the file and come back at the
        // next start.
        QCOMPARE(IniSettings(f.IniPath()).ReadText("Font", "Style", "unset"), std::string());
        MainWindow& again = f.Open();
        QVERIFY(!Child<UrlListView>(again, "ListView")->font().bold());
        QVERIFY(!Child<UrlListView>(again, "ListView")->font().italic());
    }

    // Whatever HX.ini says, the window opens on the screen, no larger than it, and the numbers
    // never overflow (the sanitizer build stops on that).
    void geometryIsKeptWithinReason_data()
    {
        QTest::addColumn<QByteArray>("form");
        QTest::newRow("far right") << QByteArray("Left=2147483000\nTop=2147483000\n");
        QTest::newRow("far left") << QByteArray("Left=-2147483000\nTop=-2147483000\n");
        QTest::newRow("huge") << QByteArray("Width=99999999\nHeight=99999999\n");
        // Left plus Width would be 4294967294, twice the largest int, so adding them in int to
        // find the right edge would overflow.
        QTest::newRow("huge and far")
            << QByteArray("Left=2147483647\nWidth=2147483647\nHeight=2147483647\n");
        // Zero and negative sizes must still give a usable window, at least 200 by 150 as the test
        // checks.
        QTest::newRow("nothing") << QByteArray("Width=0\nHeight=-20\n");
    }

    void geometryIsKeptWithinReason()
    {
        QFETCH(QByteArray, form);
        MainFixture f;
        f.Write("HX.ini", "[Form]\n" + form);
        MainWindow& window = f.Open();
        window.show();
        // The available geometry leaves out areas such as task bars, so the size limit below is
        // stricter than the full screen.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = window.frameGeometry();
        QVERIFY2(screen.contains(frame.topLeft()) || screen.intersects(frame),
                 qPrintable(QString("frame %1,%2 %3x%4")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())));
        QVERIFY(frame.width() <= screen.width() && frame.height() <= screen.height());
        QVERIFY(frame.width() >= 200 && frame.height() >= 150);
        // The frame's top row must touch the screen, since that is where a window is normally
        // dragged. This asks more than the first check: a frame 400 high at y = -100 overlaps the
        // screen but has its top row out of reach.
        QVERIFY(screen.contains(QPoint(frame.center().x(), frame.top())) ||
                screen.intersects(QRect(frame.left(), frame.top(), frame.width(), 1)));
    }

    // Numbers out of any sensible range are not used as they are: the defaults stand in.
    void outOfRangeValuesGiveDefaults_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<int>("pointSize");
        // -2147483648 is the lowest int, and its negation does not fit in an int. The default
        // height of 400 is expected.
        QTest::newRow("height at the bottom of int")
            << QByteArray("[Form]\nHeight=-2147483648\n") << QRect(50, 50, 600, 400) << 11;
        QTest::newRow("font size at the top of int")
            << QByteArray("[Font]\nSize=2147483647\n") << QRect(50, 50, 600, 400) << 11;
        // Each value is judged by itself: the width of 40000 gives way to the default 600, not to
        // the nearest allowed number, while the height of 300 beside it is used.
        QTest::newRow("width past a window system's")
            << QByteArray("[Form]\nWidth=40000\nHeight=300\n") << QRect(50, 50, 600, 300) << 11;
        QTest::newRow("place past a window system's")
            << QByteArray("[Form]\nLeft=-40000\nTop=2147483647\n") << QRect(50, 50, 600, 400) << 11;
        // The counterpart to the rows above: a sensible size must be used, so falling back to 11
        // every time would fail here.
        QTest::newRow("font size in range kept")
            << QByteArray("[Font]\nSize=16\n") << QRect(50, 50, 600, 400) << 16;
    }

    void outOfRangeValuesGiveDefaults()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QRect, frame);
        QFETCH(int, pointSize);
        MainFixture f;
        f.Write("HX.ini", ini);
        {
            MainWindow& form = f.Open();
            form.show();
            QCOMPARE(form.frameGeometry(), frame);
            QCOMPARE(Child<UrlListView>(form, "ListView")->font().pointSize(), pointSize);
            QVERIFY(form.close());
        }
        // The close leaves values it did not change as the file has them; the next start
        // again does not use them.
        MainWindow& again = f.Open();
        again.show();
        QCOMPARE(again.frameGeometry(), frame);
        QCOMPARE(Child<UrlListView>(again, "ListView")->font().pointSize(), pointSize);
    }

    // The text file and the output folder have separate keys, File and Path. With the text style
    // chosen, the close must store Edit2 under File and leave the folder in Path alone; otherwise
    // going back to a folder style would find a file's name there.
    void closeWritesTheTargetOfTheStyleInForce()
    {
        MainFixture f;
        QDir(f.dir.path()).mkdir("old");
        const QString oldFolder = f.Path("old");
        f.Write("HX.ini", QString("[Output]\nPath=%1\n").arg(oldFolder).toUtf8());
        const QString text = f.Write("list.txt", "x\n");
        MainWindow& form = f.Open();
        Choose(form, "opsText");
        Child<QLineEdit>(form, "Edit2")->setText(text);
        QVERIFY(form.close());
        const IniSettings ini(f.IniPath());
        QCOMPARE(QString::fromStdString(ini.ReadText("Output", "File", "")), text);
        QCOMPARE(QString::fromStdString(ini.ReadText("Output", "Path", "")), oldFolder);
    }

    void invalidTargetIsNotWritten()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        // Nothing creates this folder, so the target is invalid. The close still succeeds, and the
        // "unset" fallback shows that the key was left out and not written empty.
        Child<QLineEdit>(form, "Edit2")->setText(f.Path("no-such-folder"));
        QVERIFY(form.close());
        QCOMPARE(IniSettings(f.IniPath()).ReadText("Output", "Path", "unset"),
                 std::string("unset"));
    }

    void handEditedFileKeepsCommentsAndUnknownKeys()
    {
        MainFixture f;
        f.Write("HX.ini",
                "; my settings\n[Form]\nWidth=600\n; keep me\nColour=blue\n\n[Mine]\nx=1\n");
        MainWindow& form = f.Open();
        QVERIFY(form.close());
        // The raw bytes are needed because comments and the order of lines are part of what must
        // survive, and reading single keys would not show them.
        const QByteArray after = Read(f.Path("HX.ini"));
        QVERIFY(after.startsWith("; my settings\n"));
        QVERIFY(after.contains("; keep me\nColour=blue\n"));
        QVERIFY(after.contains("[Mine]\nx=1\n"));
        // Name was not in the file at first, so the close adds missing keys while keeping the
        // existing lines.
        QVERIFY(after.contains("Name=Courier New\n"));
    }

    void unwritableSettingsKeepTheWindowOpen()
    {
        MainFixture f;
        // A regular file where the path needs a folder stops the write for every user, whereas
        // permission bits would not stop root.
        const QString blocker = f.Write("blocker", "not a folder");
        const std::string iniPath = (blocker + "/HX.ini").toStdString();
        // Built directly so that it gets this path. The fake dialogs belong to the window but
        // write into f.log, so f has to be declared first and outlive the window.
        MainWindow form(iniPath, {}, std::make_unique<FakeDialogs>(&f.log));
        form.show();
        QVERIFY(!form.close()); // No: the window stays
        QVERIFY(form.isVisible());
        QCOMPARE(f.log.errors.size(), 1);
        QVERIFY(f.log.errors.at(0).contains(blocker + "/HX.ini"));
        QCOMPARE(f.log.questions, QStringList{"Close without saving the settings?"});
        // One Yes is queued for the next question. The close tries to write again before asking,
        // hence the second error below.
        f.log.yesAnswers << true;
        QVERIFY(form.close()); // Yes: it closes, without the settings
        QVERIFY(!form.isVisible());
        QCOMPARE(f.log.errors.size(), 2);
        QCOMPARE(Read(blocker), QByteArray("not a folder"));
    }

    // Each kept under [Extract] as 1 when on; a user who never switched one on finds no new
    // key, and switching it off again writes 0.
    void entriesAreKeptInTheSettings_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("key");
        QTest::newRow("https") << "OptHttps"
                               << "Https";
        QTest::newRow("full addresses") << "OptFullUrls"
                                        << "FullUrls";
        QTest::newRow("clean addresses") << "OptCleanUrls"
                                         << "CleanUrls";
        QTest::newRow("every address") << "OptEveryAddress"
                                       << "EveryAddress";
        QTest::newRow("binary as text") << "OptBinaryAsText"
                                        << "BinaryAsText";
        QTest::newRow("hosts panel") << "OptHosts"
                                     << "HostsPanel";
    }

    // Three runs over the same file: untouched, switched on, switched off again. The fallbacks are
    // the opposite of what is expected (0 where 1 should be, 1 where 0 should be), so a missing
    // key cannot pass.
    void entriesAreKeptInTheSettings()
    {
        QFETCH(QString, action);
        QFETCH(QString, key);
        const std::string name = key.toStdString();
        MainFixture f;
        {
            MainWindow& form = f.Open();
            QVERIFY(form.close());
            QCOMPARE(IniSettings(f.IniPath()).ReadText("Extract", name, "unset"),
                     std::string("unset"));
        }
        {
            MainWindow& form = f.Open();
            Child<QAction>(form, action)->trigger();
            QVERIFY(form.close());
            QCOMPARE(IniSettings(f.IniPath()).ReadInteger("Extract", name, 0), 1);
        }
        {
            MainWindow& form = f.Open();
            QVERIFY(Child<QAction>(form, action)->isChecked());
            Child<QAction>(form, action)->trigger();
            QVERIFY(form.close());
            QCOMPARE(IniSettings(f.IniPath()).ReadInteger("Extract", name, 1), 0);
        }
    }

    // Two windows at once: closing one writes only what it changed, so the other's choices,
    // written before, stay.
    void twoWindowsKeepEachOthersChoices()
    {
        MainFixture f;
        MainWindow first(f.IniPath(), {}, std::make_unique<FakeDialogs>(&f.log));
        // Both windows are opened before either closes, so the second starts without the first
        // one's later changes. If it wrote everything it holds, it would put Https and the width
        // back to the old values.
        MainWindow second(f.IniPath(), {}, std::make_unique<FakeDialogs>(&f.log));
        second.show();
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        Child<QAction>(first, "OptHttps")->trigger();
        first.setGeometry(QRect(first.geometry().topLeft(), QSize(640, 420)));
        QVERIFY(first.close());
        const int width = IniSettings(f.IniPath()).ReadInteger("Form", "Width", 0);
        // The geometry set above excludes the frame and the stored width includes it, so 640 is
        // only a lower bound. The exact stored number is kept to compare after the second close.
        QVERIFY(width >= 640);
        Child<QAction>(second, "OptCleanUrls")->trigger();
        QVERIFY(second.close());
        const IniSettings ini(f.IniPath());
        QCOMPARE(ini.ReadInteger("Extract", "Https", 0), 1);
        QCOMPARE(ini.ReadInteger("Extract", "CleanUrls", 0), 1);
        QCOMPARE(ini.ReadInteger("Form", "Width", 0), width);
    }

    // File > Open Recent: the files and folders read, most recent first, ten at most, kept
    // across starts and between windows; one that is gone is left out. The open dialog starts
    // in the folder of the last file read, after a restart too.
    void openRecentKeepsWhatWasRead()
    {
        MainFixture f;
        QDir(f.dir.path()).mkpath("logs/older");
        QStringList logs;
        // logs.at(i - 1) is i.log, and each file has an address of its own, so the Found list
        // later tells which file was read. Reading them in order makes 12.log the most recent and
        // pushes 1.log and 2.log out of the ten.
        for (int i = 1; i <= 12; ++i)
            logs << f.Write(QString("logs/%1.log").arg(i),
                            "http://a" + QByteArray::number(i) + "/\n");
        {
            MainWindow& form = f.Open();
            QVERIFY(!Child<QMenu>(form, "FileOpenRecent")->menuAction()->isVisible());
            for (const QString& log : logs)
                QVERIFY(f.Read(form, log));
            QVERIFY(form.close());
        }
        // Index 10 is 11.log. It is removed after the close, so the stored list still names it and
        // the next start has to leave it out.
        QVERIFY(QFile::remove(logs.at(10)));
        const QString older = f.Write("logs/older/old.log", "http://old/\n");
        {
            MainWindow& form = f.Open();
            QCOMPARE(f.OpenDialogFolder(form), f.Path("logs"));
            QMenu* menu = Child<QMenu>(form, "FileOpenRecent");
            QVERIFY(menu->menuAction()->isVisible());
            // Qt sends this signal just before a menu opens. Emitting it by hand lets the window
            // bring the entries up to date without a popup on the screen.
            emit menu->aboutToShow();
            QStringList entries;
            for (QAction* action : menu->actions())
                entries << action->text();
            // 12 first, 11 gone, then 10 down to 3.
            QStringList expected{"&1 " + logs.at(11)};
            // i is the file's number and n its place in the menu: 10.log is entry 2 and 3.log
            // entry 9. With 12.log that makes nine entries, as the removed file's place is not
            // refilled by an older one.
            for (int i = 10, n = 2; i >= 3; --i, ++n)
                expected << QString(n < 10 ? "&%1 %2" : "%1 %2").arg(n).arg(logs.at(i - 1));
            QCOMPARE(entries, expected);
            Child<QAction>(form, "FileClear")->trigger();
            Child<QAction>(form, "FileRecent2")->trigger();
            QVERIFY(WaitForJobs(form));
            QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://a10/"});
            QCOMPARE(Child<QLineEdit>(form, "Edit1")->text(), logs.at(9));
            QVERIFY(f.Read(form, older));
            QCOMPARE(f.OpenDialogFolder(form), f.Path("logs/older"));
            QVERIFY(form.close());
        }
        const IniSettings ini(f.IniPath());
        QCOMPARE(QString::fromStdString(ini.ReadText("Recent", "File1", "")), older);
        // Opening 10.log from the menu made it the most recent, ahead of 12.log; reading old.log
        // afterwards moved it to second place.
        QCOMPARE(QString::fromStdString(ini.ReadText("Recent", "File2", "")), logs.at(9));
        QCOMPARE(QString::fromStdString(ini.ReadText("Recent", "File3", "")), logs.at(11));
    }

    // A damaged settings file gives the defaults, and the window closes normally over it.
    void damagedSettingsGiveDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cut inside a section name") << QByteArray("[Form]\nWidth=700\n[Fo");
        QTest::newRow("cut inside a key") << QByteArray("[Font]\nNa");
        // Without the closing bracket neither line opens a section, so Width=800 or Size=30 must
        // not be applied as if they stood under [Form] or [Font].
        QTest::newRow("unterminated section heads")
            << QByteArray("[Form\nWidth=800\nHeight=700\n[Font\nName=Sans\nSize=30\n");
        QByteArray garbage;
        quint32 state = 7;
        for (int i = 0; i < 4096; ++i) {
            // A fixed seed gives the same bytes in every run, so a failure can be repeated. The
            // unsigned product wraps at 32 bits, and the top byte is used because the low bits of
            // such a generator repeat quickly. The first step gives 7 * 1664525 + 1013904223 =
            // 1025555898, whose top byte is 61.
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
        // Damage is not reported to the user, neither at start nor, as checked again below, at the
        // close.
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
        // The rows differ in which obstacle the path meets: opening a folder for writing fails
        // with EISDIR, passing through a regular file as if it were a folder with ENOTDIR. The
        // test creates both obstacles for each row.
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
            // The block closes the file, so its content is on disk before the window starts.
            QFile plain(dir.filePath("plain"));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            plain.write("not a folder\n");
        }
        // Declared before the window, which is destroyed first; its fake dialogs hold a pointer to
        // this log.
        DialogLog log;
        const QString path = dir.filePath(settings);
        MainWindow form(path.toStdString(), {}, std::make_unique<FakeDialogs>(&log));
        form.show();
        QCOMPARE(form.frameGeometry(), QRect(50, 50, 600, 400));
        QVERIFY(log.errors.isEmpty());

        // A refused close must leave the window able to try again: the second attempt fails the
        // same way and adds exactly one more error.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QVERIFY(!form.close());
            QVERIFY(form.isVisible());
            QCOMPARE(log.errors.size(), attempt);
            QCOMPARE(log.errors.last(),
                     QString("Cannot open file \"%1\". %2").arg(path, Reason(errorNumber)));
        }
        QVERIFY(QFileInfo(dir.filePath("HX.ini")).isDir());
        // Nothing may be left inside the folder either, such as a temporary file from the failed
        // write.
        QVERIFY(QDir(dir.filePath("HX.ini")).isEmpty());
        QCOMPARE(ReadAll(dir.filePath("plain")), QByteArray("not a folder\n"));
    }

    // A FIFO in the settings file's place: the window starts with the defaults and its close
    // is refused with the reason at once, never waiting for a writer that does not come; the
    // FIFO stays.
    void fifoInPlaceOfTheSettings()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("HX.ini");
        // Opening a FIFO normally blocks until the other end is opened too. No one opens it here,
        // so a plain open, at start or at close, would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        DialogLog log;
        MainWindow form(path.toStdString(), {}, std::make_unique<FakeDialogs>(&log));
        form.show();
        QCOMPARE(form.frameGeometry(), QRect(50, 50, 600, 400));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!form.close());
        // Ten seconds is a generous limit for slow machines; the point is that the close returns
        // by itself.
        QVERIFY(timer.elapsed() < 10000);
        QCOMPARE(log.errors.size(), 1);
        QCOMPARE(log.errors.last(),
                 QString("Cannot open file \"%1\". Not a regular file").arg(path));
        // The word struct is needed because the function stat hides the type of the same name. The
        // empty braces set all fields to zero.
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Still a FIFO: saving by renaming a new file over the path would have replaced it with a
        // regular one.
        QVERIFY(S_ISFIFO(st.st_mode));
    }
};

// Supplies main(), with the application object that widgets need, and runs the private slots as
// tests. The .moc file is included after it because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestMainSettings)
#include "tst_mainsettings.moc"
