// Harvix on a Linux desktop: files dropped onto the window, the command line without a display,
// the desktop entry, the AppStream data and the window icon.

#include "core/extract/UrlScanner.h"
#include "core/output/OutputFormat.h"
#include "support/MainFixture.h"
#include "ui/window/AboutBox.h"
#include "ui/window/AppMain.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTreeView>
#include <QtTest>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace harvix;

namespace {

// Sends synthetic drags to a real main window, runs the built harvix program as a child process,
// and checks the shipped guide, manual, licence texts and desktop data against what the code
// reports. The drop tests write files through MainFixture, open a window, send the events with
// DragAndDrop and then read the Found list, the fields and the error log. The command-line tests
// go through a child process with the environment from NoDisplay, so an answer that needed a
// display would show as a wrong status or output. The test class has no fields: what a slot needs,
// it builds itself.
QString Unescape(QString text)
{
    // The ampersand is decoded last. Done first, "&amp;lt;" would become "&lt;" and then "<",
    // though the guide means the literal text "&lt;".
    return text.replace("&lt;", "<")
        .replace("&gt;", ">")
        .replace("&quot;", "\"")
        .replace("&amp;", "&");
}

// The guide's words without its markup.
QString HelpText()
{
    QFile file(QString(HARVIX_SOURCE_DIR) + "/data/help.html");
    // A guide that cannot be opened gives an empty string, which the callers test for before they
    // search it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // Tags go before the entities are decoded; the other way round, a decoded "&lt;file&gt;" would
    // look like a tag and be deleted with its text.
    text.remove(QRegularExpression("<[^>]*>"));
    // Line breaks and runs of blanks collapse to one blank, so a phrase that wraps in the HTML
    // source is still found as one string.
    return Unescape(text.simplified());
}

// Keeps what the two events reported, since the events themselves end with DragAndDrop.
struct DropOutcome
{
    bool entered;
    Qt::DropAction proposed; // what the user asked for
    bool dropped;
    Qt::DropAction action; // what the window took
};

// Drags `mime` onto `target` and drops it there as a file manager would, with the user holding
// `modifiers` (Shift asks for a move), then lets the window do what it does after a drop and
// waits for the reading it starts.
DropOutcome DragAndDrop(QWidget* target, const QMimeData& mime, Qt::DropActions offered,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint at = target->rect().center();
    // The enter event has to come first: Qt hands a drop to the widget that accepted the drag.
    QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), offered, &mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &drop);
    // Work queued by the drop has to run before the wait below, which could otherwise find no
    // reading to wait for.
    QCoreApplication::processEvents();
    // The files are read in the background.
    if (auto* form = qobject_cast<MainWindow*>(target->window()))
        WaitForJobs(*form);
    // Until a handler sets another action, dropAction() equals the proposed one. A copy reported
    // while Shift proposes a move therefore shows that the window chose the copy itself.
    return {enter.isAccepted(), drop.proposedAction(), drop.isAccepted(), drop.dropAction()};
}

// Move has to be among the offered actions for Shift to propose it; with copy alone on offer the
// modifier would have no effect.
constexpr Qt::DropActions kFileManagerActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// Turns a row name of dropOpensFilesInDroppedOrder_data into the widget to drop on. A name without
// a branch here gives the window itself, so a new row for another widget needs its own branch.
QWidget* Target(MainWindow& form, const QString& name)
{
    if (name == "input field")
        return Child<QLineEdit>(form, "Edit1");
    if (name == "target field")
        return Child<QLineEdit>(form, "Edit2");
    // A scrolling view receives drag events on its viewport, not on its outer frame.
    if (name == "Found list")
        return Child<UrlListView>(form, "ListView")->viewport();
    return &form;
}

// What a child process left behind. Harvix gives status -1 for one that ended in a crash, a value
// no exit code can have; Tool merges both channels into out and leaves err empty.
struct Run
{
    int status;
    QByteArray out;
    QByteArray err;
};

// Runs the built program to its end, keeping the two output channels apart because the tests
// require one of them to be empty.
Run Harvix(const QStringList& args, const QProcessEnvironment& environment)
{
    QProcess process;
    // This replaces the inherited environment as a whole, so callers pass a complete one, not just
    // the changes.
    process.setProcessEnvironment(environment);
    process.start(HARVIX_APP_PATH, args);
    if (!process.waitForFinished(60000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// The environment of a login without any display.
QProcessEnvironment NoDisplay()
{
    // Starts from the full environment so that paths and library settings survive. QT_QPA_PLATFORM
    // goes too: a test run that sets it to offscreen would pass it on and hide a program that
    // needs a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    return environment;
}

Run Tool(const QString& program, const QStringList& args)
{
    QProcess process;
    // One channel keeps the tool's messages together, so a failed check can print them all from
    // out.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAll(), {}};
}

} // namespace

// Qt Test runs the private slots as tests; a slot with a partner ending in _data runs once for
// each row the partner adds.
class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void dropOpensFilesInDroppedOrder_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("window") << "window";
        QTest::newRow("Found list") << "Found list";
        QTest::newRow("input field") << "input field";
        QTest::newRow("target field") << "target field";
    }

    void dropOpensFilesInDroppedOrder()
    {
        QFETCH(QString, target);
        MainFixture f;
        const QString a = f.Write("a.log", "x http://a1/ y\nhttp://shared/\n");
        const QString b = f.Write("b.log", "http://b1/\r\nhttp://shared/\nhttp://b2/\n");
        MainWindow& form = f.Open();
        QMimeData mime;
        // File managers offer the addresses as text too, which a field would take as typing.
        const QList<QUrl> urls{QUrl::fromLocalFile(b), QUrl::fromLocalFile(a)};
        mime.setUrls(urls);
        mime.setText(urls.at(0).toString() + "\r\n" + urls.at(1).toString());

        // A user holding Shift asks for a move; the files are copied all the same, so the file
        // manager keeps them.
        const DropOutcome outcome =
            DragAndDrop(Target(form, target), mime, kFileManagerActions, Qt::ShiftModifier);
        // Makes sure the Shift key took effect; without a proposed move, the copy checked below
        // would prove nothing.
        QCOMPARE(outcome.proposed, Qt::MoveAction);
        QVERIFY(outcome.entered);
        QVERIFY(outcome.dropped);
        QCOMPARE(outcome.action, Qt::CopyAction);

        // b.log was dropped first and gives b1, shared and b2; a.log then adds only a1, because
        // shared is already listed. The captions number the four entries without a gap.
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://b1/", "http://shared/", "http://b2/", "http://a1/"}));
        QCOMPARE(MainFixture::Captions(form.Lists().Found()),
                 (QStringList{"URL 1", "URL 2", "URL 3", "URL 4"}));
        // The input field names the last file read, here a.log, and shows that the dropped text
        // was not typed into it. The target field must stay empty even when it is the drop target.
        QCOMPARE(Child<QLineEdit>(form, "Edit1")->text(), a);
        QVERIFY(Child<QLineEdit>(form, "Edit2")->text().isEmpty());
        QCOMPARE(form.Lists().Save().Count(), 0);
        QVERIFY(f.log.errors.isEmpty());
        QVERIFY(QFile::exists(a) && QFile::exists(b));
    }

    void dropAddsToWhatIsListed()
    {
        MainFixture f;
        const QString first = f.Write("first.log", "http://one/\n");
        const QString second = f.Write("second.log", "http://two/\nhttp://one/\n");
        MainWindow& form = f.Open({first});
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(second)});
        DragAndDrop(&form, mime, kFileManagerActions);
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://one/", "http://two/"}));
        QCOMPARE(form.Lists().ItemCounter(), 3);
    }

    // A file manager drops a name that is not valid text as percent-encoded bytes; the file
    // is opened by those bytes.
    void droppedFileNameThatIsNotText()
    {
        MainFixture f;
        // The byte 0xFF never occurs in UTF-8, so the path stays in a std::string and the file is
        // made with fopen; a QString might not carry the byte unchanged.
        const std::string path = f.dir.path().toStdString() + "/bad\xff.log";
        {
            std::FILE* file = std::fopen(path.c_str(), "wb");
            QVERIFY(file);
            std::fputs("http://bytes/\n", file);
            std::fclose(file);
        }
        MainWindow& form = f.Open();
        QMimeData mime;
        // The list is written as raw bytes rather than through setUrls, to match what a file
        // manager sends. Slashes stay as they are and the odd byte becomes %FF, giving
        // "/bad%FF.log" at the end.
        mime.setData("text/uri-list",
                     "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n");
        DragAndDrop(&form, mime, kFileManagerActions);
        QVERIFY2(f.log.errors.isEmpty(), qPrintable(f.log.errors.join('\n')));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://bytes/"});
    }

    void unreadableDroppedFileIsReportedAndTheRestAreRead()
    {
        MainFixture f;
        const QString a = f.Write("a.log", "http://a/\n");
        // This path is only named, never written. It sits between two good files so that the test
        // shows reading goes on after the failure.
        const QString missing = f.Path("gone.log");
        const QString b = f.Write("b.log", "http://b/\n");
        MainWindow& form = f.Open();
        QMimeData mime;
        mime.setUrls(
            {QUrl::fromLocalFile(a), QUrl::fromLocalFile(missing), QUrl::fromLocalFile(b)});
        DragAndDrop(&form, mime, kFileManagerActions);

        QCOMPARE(f.log.errors.size(), 1);
        QCOMPARE(f.log.errors.at(0),
                 QString("Cannot open file \"%1\". No such file or directory").arg(missing));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://b/"}));
        // The field shows b.log, the last file of the drop, so the failure in the middle did not
        // stop it from moving on.
        QCOMPARE(Child<QLineEdit>(form, "Edit1")->text(), b);
    }

    // A folder, dropped or given on the command line, stands for the regular files below it in
    // byte order of their paths, as harvix-cli -r reads them; links below are not followed.
    void folderReadsTheFilesBelowIt_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("dropped") << true;
        QTest::newRow("command line") << false;
    }

    void folderReadsTheFilesBelowIt()
    {
        QFETCH(bool, dropped);
        MainFixture f;
        QDir root(f.dir.path());
        // mkdir makes a single level, so "logs" has to come before "logs/a".
        for (const char* folder : {"logs", "logs/a", "outside"})
            QVERIFY(root.mkdir(folder));
        // The names separate byte order from other orders. "B" (0x42) sorts before "a" (0x61), and
        // "a.log" before "a/b.log" because "." is 0x2E and "/" is 0x2F. An order that ignores
        // case, or one that puts folders first, would give another list.
        f.Write("logs/a.log", "http://a.log/\nhttp://shared/\n");
        f.Write("logs/a/b.log", "http://shared/\nhttp://a/b.log/\n");
        f.Write("logs/B", "http://B/\n");
        f.Write("outside/o.log", "http://outside/\n");
        QVERIFY(QFile::link("../outside", f.Path("logs/linked")));
        QVERIFY(QFile::link("../outside/o.log", f.Path("logs/a/link.log")));
        const QString after = f.Write("after.log", "http://after/\nhttp://B/\n");
        const QString folder = f.Path("logs");

        MainWindow& form = dropped ? f.Open() : f.Open({folder});
        if (dropped) {
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(after)});
            DragAndDrop(&form, mime, kFileManagerActions);
        }
        QVERIFY2(f.log.errors.isEmpty(), qPrintable(f.log.errors.join('\n')));
        QStringList expected{"http://B/", "http://a.log/", "http://shared/", "http://a/b.log/"};
        if (dropped)
            expected << "http://after/";
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), expected);
        // For a folder the field shows the folder itself, not the last file found in it. In the
        // drop, after.log came later and replaces it.
        QCOMPARE(Child<QLineEdit>(form, "Edit1")->text(), dropped ? after : folder);
    }

    // What cannot be read below a dropped folder is reported in one box; the rest is read.
    void folderWithUnreadableEntries()
    {
        if (::geteuid() == 0)
            QSKIP("root reads every file and folder, so nothing here is unreadable");
        MainFixture f;
        QDir root(f.dir.path());
        for (const char* folder : {"logs", "logs/locked"})
            QVERIFY(root.mkdir(folder));
        // Files go in before the modes change; once "locked" has mode 0, its owner can no longer
        // create anything in it.
        f.Write("logs/locked/hidden.log", "http://hidden/\n");
        f.Write("logs/secret.log", "http://secret/\n");
        f.Write("logs/z.log", "http://z/\n");
        QVERIFY(::chmod(QFile::encodeName(f.Path("logs/locked")).constData(), 0) == 0);
        QVERIFY(::chmod(QFile::encodeName(f.Path("logs/secret.log")).constData(), 0) == 0);
        // Restores the mode even when a check returns early, and before the fixture goes, since it
        // is declared after it. A folder with mode 0 cannot be listed or emptied; secret.log needs
        // no such step, because deleting a file depends on its folder.
        const auto unlock = qScopeGuard(
            [&] { ::chmod(QFile::encodeName(f.Path("logs/locked")).constData(), 0755); });
        MainWindow& form = f.Open();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(f.Path("logs"))});
        DragAndDrop(&form, mime, kFileManagerActions);
        QCOMPARE(f.log.errors.size(), 1);
        // Both problems share one box, a line each, in path order: "locked" before "secret.log".
        // The two-argument arg() fills both places in one pass, so a percent sign in a path is not
        // taken for a place marker.
        QCOMPARE(f.log.errors.at(0), QString("Cannot read folder \"%1\". Permission denied\n"
                                             "Cannot open file \"%2\". Permission denied")
                                         .arg(f.Path("logs/locked"), f.Path("logs/secret.log")));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://z/"});
    }

    void dropWithoutLocalFilesIsRefused_data()
    {
        QTest::addColumn<bool>("file");
        QTest::addColumn<QString>("webAddress");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offered");
        // The flags travel through the table as a plain int and are turned back with fromInt.
        const int all = kFileManagerActions.toInt();
        QTest::newRow("web address") << false << "http://example.com/a.log" << QString() << all;
        QTest::newRow("text") << false << QString() << "http://example.com/" << all;
        // Here the file itself would do, but the source does not offer a copy, the one action the
        // window takes.
        QTest::newRow("file offered for moving only")
            << true << QString() << QString() << int(Qt::MoveAction);
    }

    void dropWithoutLocalFilesIsRefused()
    {
        QFETCH(bool, file);
        QFETCH(QString, webAddress);
        QFETCH(QString, text);
        QFETCH(int, offered);
        MainFixture f;
        const QString log = f.Write("a.log", "http://a/\n");
        MainWindow& form = f.Open();
        QMimeData mime;
        // An empty column leaves that kind of data out, so each row carries just one kind.
        if (file)
            mime.setUrls({QUrl::fromLocalFile(log)});
        if (!webAddress.isEmpty())
            mime.setUrls({QUrl(webAddress)});
        if (!text.isEmpty())
            mime.setText(text);

        const DropOutcome outcome =
            DragAndDrop(&form, mime, Qt::DropActions::fromInt(offered), Qt::ShiftModifier);
        QVERIFY(!outcome.entered);
        QVERIFY(!outcome.dropped);
        // Besides the refusal, nothing may have been read, typed or reported.
        QCOMPARE(form.Lists().Found().Count(), 0);
        QVERIFY(Child<QLineEdit>(form, "Edit1")->text().isEmpty());
        QVERIFY(f.log.errors.isEmpty());
    }

    // A web address is passed over without a report when a local file comes with it; alone, as in
    // dropWithoutLocalFilesIsRefused, it makes the window refuse the drop.
    void webAddressesAmongFilesAreLeftOut()
    {
        MainFixture f;
        const QString log = f.Write("a.log", "http://a/\n");
        MainWindow& form = f.Open();
        QMimeData mime;
        mime.setUrls({QUrl("http://example.com/remote.log"), QUrl::fromLocalFile(log)});
        DragAndDrop(&form, mime, kFileManagerActions);
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://a/"});
        QVERIFY(f.log.errors.isEmpty());
    }

    // Text without a list of addresses is left to the field's own handling, while the window
    // refuses the same kind of drop on itself.
    void textDroppedOnAFieldIsStillTyped()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        QMimeData mime;
        mime.setText("/var/log/some.log");
        const DropOutcome outcome =
            DragAndDrop(Child<QLineEdit>(form, "Edit1"), mime, kFileManagerActions);
        QVERIFY(outcome.dropped);
        QCOMPARE(Child<QLineEdit>(form, "Edit1")->text(), QString("/var/log/some.log"));
        QVERIFY(f.log.errors.isEmpty());
    }

    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("start");
        const QByteArray version = "harvix (Harvix) " HARVIX_VERSION "\n";
        QTest::newRow("--help") << QStringList{"--help"} << QByteArray("Usage: harvix [OPTION]");
        QTest::newRow("-h with a file")
            << QStringList{"x.log", "-h"} << QByteArray("Usage: harvix");
        QTest::newRow("--version") << QStringList{"--version"} << version;
        QTest::newRow("-V") << QStringList{"-V"} << version;
        // In a bundle the first letter decides: -hV prints the help and -Vh the version.
        QTest::newRow("bundled, help first") << QStringList{"-hV"} << QByteArray("Usage: harvix");
        QTest::newRow("bundled, version first") << QStringList{"-Vh"} << version;
        // A Qt option word is not read as a bundle of letters (-stylesheet holds an h).
        QTest::newRow("after a Qt option")
            << QStringList{"-stylesheet", "my.qss", "--version"} << version;
        // "--style=fusion" carries its value after the equals sign, so the next word is not
        // skipped as a value the way "my.qss" is in the row above.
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
        // A toolkit that started and missed its display would complain here, even if the right
        // text reached standard output.
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        if (start.startsWith("Usage"))
            QVERIFY(run.out.contains("--version"));
        else
            QVERIFY2(run.out.contains("\nLicense MIT"), run.out.constData());
    }

    void unknownOptionIsRefusedWithAHint_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("long") << QStringList{"--bogus"} << "harvix: unrecognized option '--bogus'";
        QTest::newRow("short before a file")
            << QStringList{"-x", "a.log"} << "harvix: invalid option -- 'x'";
        // "offscreen" is the value of -platform, so the first word to be refused is --bogus.
        QTest::newRow("after Qt's own option") << QStringList{"-platform", "offscreen", "--bogus"}
                                               << "harvix: unrecognized option '--bogus'";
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
        // Status 2 marks a refused command line; answersIntoAFullDiskFail expects the same value
        // for output that cannot be written.
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(QString::fromLocal8Bit(run.err),
                 message + "\nTry 'harvix --help' for more information.\n");
    }

    void answersIntoAFullDiskFail()
    {
        for (const char* option : {"--help", "--version"}) {
            QProcess process;
            process.setProcessEnvironment(NoDisplay());
            // /dev/full can be opened, but writes to it fail with "no space left". The program has
            // to notice this and report it in its exit code.
            process.setStandardOutputFile("/dev/full");
            process.start(HARVIX_APP_PATH, {option});
            QVERIFY(process.waitForFinished(60000));
            QCOMPARE(process.exitCode(), 2);
            QCOMPARE(process.readAllStandardError(),
                     QByteArray("harvix: write error: No space left on device\n"));
        }
    }

    // The licence is stated wherever a user or a packager looks for it.
    void licenceIsStatedEverywhere()
    {
        const auto read = [](const QString& path) {
            QFile file(path);
            // An unreadable file gives empty bytes, so the check that uses it fails instead of
            // needing one of its own.
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QString source = HARVIX_SOURCE_DIR;
        const QByteArray licence = read(source + "/LICENSE");
        QVERIFY(licence.startsWith("MIT License\n\nCopyright (c) 2026 The Harvix developers\n"));
        QVERIFY(licence.contains("Permission is hereby granted, free of charge"));
        QVERIFY(read(HARVIX_METAINFO_FILE).contains("<project_license>MIT</project_license>"));
        const QByteArray copyright = read(source + "/packaging/debian/copyright");
        QVERIFY(
            copyright.contains("Files: *\nCopyright: 2026 The Harvix developers\nLicense: MIT\n"));
        // In this format the lines of the licence text are indented by one blank, hence the blank
        // before "Permission".
        QVERIFY(copyright.contains("\nLicense: MIT\n Permission is hereby granted"));
        AboutBox about;
        QCOMPARE(Child<QLabel>(about, "Label3")->text(),
                 QString("Copyright (C) 2026 The Harvix developers.\nMIT licence"));
        const Run run = Harvix({"--version"}, NoDisplay());
        QVERIFY(run.out.contains("\nCopyright (C) 2026 The Harvix developers.\nLicense MIT"));
        // A change of HARVIX_VERSION needs a matching NEWS entry, and metainfoValidates asks for a
        // release entry in the AppStream data as well.
        QVERIFY(read(source + "/NEWS").contains("* Harvix " HARVIX_VERSION " ("));
    }

    // Every option harvix --help lists is in its manual.
    void manualHasEveryOption()
    {
        const Run run = Harvix({"--help"}, NoDisplay());
        QFile manual(QString(HARVIX_SOURCE_DIR) + "/data/harvix.1.in");
        QVERIFY(manual.open(QIODevice::ReadOnly));
        const QByteArray page = manual.readAll();
        // Takes the long name from a help line indented by two blanks, with or without a short
        // form before it: "  -h, --help" gives "--help". An option listed with a short form only
        // would not be picked up.
        const QRegularExpression option("^  (?:-\\w, )?(--[\\w-]+)",
                                        QRegularExpression::MultilineOption);
        bool any = false;
        for (const QRegularExpressionMatch& match : option.globalMatch(run.out)) {
            any = true;
            QByteArray name = match.captured(1).toLatin1();
            // The manual source writes each hyphen as "\-", so "--help" is searched for as
            // "\-\-help".
            QVERIFY2(page.contains(name.replace("-", "\\-")), name.constData());
        }
        // Without this, a change in the layout of the help text could leave the loop with no
        // matches and the test would pass unnoticed.
        QVERIFY(any);
    }

    // The guide names every entry of the Option menu and every output style, as the window
    // shows them.
    void helpNamesEveryOptionAndStyle()
    {
        const QString help = HelpText();
        QVERIFY(!help.isEmpty());
        MainFixture f;
        MainWindow& form = f.Open();
        QStringList names;
        const auto entries = [](const QMenu& menu) {
            QStringList texts;
            for (const QAction* action : menu.actions()) {
                // Removes the mark of a menu shortcut: "&Open" becomes "Open". In "A && B" the
                // first ampersand is followed by another and stays while the second goes, leaving
                // "A & B" as the menu shows it.
                if (!action->isSeparator())
                    texts << action->text().remove(QRegularExpression("&(?!&)")).trimmed();
            }
            return texts;
        };
        names << entries(*Child<QMenu>(form, "N3")) << entries(*Child<QMenu>(form, "OptOutStyle"));
        // A known entry shows that the menu was filled and its texts were cleaned; the loop below
        // would pass on an empty list.
        QVERIFY(names.contains("Include https://"));
        // The names come from the formats themselves, so a new output style fails here until the
        // guide mentions it.
        for (const OutputFormat* format : OutputFormats())
            names << QString::fromStdString(std::string(format->Name()));
        for (const QString& name : names)
            QVERIFY2(help.contains(name), qPrintable("help.html does not name " + name));
    }

    // The guide lists exactly the characters besides letters and digits that an address is
    // made of, as the scanner takes them, and names the others as ends.
    void helpListsTheAddressCharacters()
    {
        // Reads the HTML itself, since HelpText drops the tags that mark the list and its
        // characters.
        QFile file(QString(HARVIX_SOURCE_DIR) + "/data/help.html");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        const QRegularExpressionMatch list =
            QRegularExpression("<span id=\"address-characters\">(.*?)</span>",
                               QRegularExpression::DotMatchesEverythingOption)
                .match(html);
        QVERIFY(list.hasMatch());
        QSet<QString> listed;
        for (const QRegularExpressionMatch& code :
             QRegularExpression("<code>(.*?)</code>").globalMatch(list.captured(1)))
            listed << Unescape(code.captured(1));
        QSet<QString> taken;
        QSet<QString> ends;
        // Runs over printable ASCII without the blank, 0x21 to 0x7E. Of these 94 characters 62 are
        // letters or digits, and the scanner divides the other 32 between the two sets.
        for (int c = 0x21; c < 0x7F; ++c) {
            if (QChar(c).isLetterOrNumber())
                continue;
            (IsUrlByte(static_cast<unsigned char>(c)) ? taken : ends) << QString(QChar(c));
        }
        // Comparing whole sets catches both a character the guide leaves out and one it lists
        // although the scanner stops there.
        QCOMPARE(listed, taken);
        // Every other printable character is named where the guide says what ends an address.
        const QString after =
            HelpText().section("Any other character ends it", 1).section("outside ASCII", 0, 0);
        QVERIFY(!after.isEmpty());
        for (const QString& end : ends)
            QVERIFY2(after.contains(end), qPrintable("not named as an end: " + end));
    }

    void desktopEntryValidates()
    {
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed (Debian package desktop-file-utils)");
        const Run run = Tool(validator, {HARVIX_DESKTOP_FILE});
        QVERIFY2(run.status == 0, run.out.constData());
        // The validator can print a warning and still exit with 0, so its output is searched as
        // well.
        QVERIFY2(!run.out.contains("error") && !run.out.contains("warning"), run.out.constData());
    }

    void metainfoValidates()
    {
        const QString validator = QStandardPaths::findExecutable("appstreamcli");
        if (validator.isEmpty())
            QSKIP("appstreamcli is not installed (Debian package appstream)");
        // Without network access the result does not depend on whether the linked pages can be
        // reached.
        const Run run = Tool(validator, {"validate", "--no-net", HARVIX_METAINFO_FILE});
        QVERIFY2(run.status == 0, run.out.constData());
        QFile metainfo(HARVIX_METAINFO_FILE);
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        QVERIFY(metainfo.readAll().contains("<release version=\"" HARVIX_VERSION "\""));
    }

    void windowIconIsBuiltIn()
    {
        const QIcon icon = AppIcon();
        QVERIFY(!icon.isNull());
        const QImage image = icon.pixmap(48, 48).toImage();
        QVERIFY2(!image.isNull(), "no SVG icon engine (Debian package libqt6svg6)");
        // An opaque centre and a clear corner show that the drawing was rendered with its
        // transparency, not as a blank or filled square. The centre comes from the image's own
        // size, which exceeds 48 pixels on a scaled display.
        QCOMPARE(image.pixelColor(image.rect().center()).alpha(), 255);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }
};

// With Qt Widgets this creates the QApplication that the windows and pixmaps above need, so the
// test itself needs a platform even though its child processes run without a display.
QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
