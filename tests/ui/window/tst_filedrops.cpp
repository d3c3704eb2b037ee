// Files dropped onto the window: read in the order dropped, folders for the files below them,
// anything else refused.

#include "support/MainFixture.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSemaphore>
#include <QtTest>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace harvix;

namespace {

// Copies of what the enter and drop events held once handled, so a test can check them after
// DragAndDrop's local events are gone. Qt creates both events ignored, so each flag is true only
// if something accepted the event.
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
    // The position is in the target's own coordinates, as the events are sent straight to it. The
    // enter event goes first because Qt hands a drop to the widget that accepted the enter before
    // it.
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), offered, &mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &drop);
    // Runs what the drop left in the event queue; a wait placed before this would find no job yet
    // if the reading is started from there.
    QCoreApplication::processEvents();
    // The files are read in the background.
    if (auto* form = qobject_cast<MainWindow*>(target->window()))
        WaitForJobs(*form);
    return {enter.isAccepted(), drop.proposedAction(), drop.isAccepted(), drop.dropAction()};
}

constexpr Qt::DropActions kFileManagerActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// Turns a target name from the test data into the widget to drop on. A name not listed here is no
// error: it gives the window itself, which is how the "window" row gets there.
QWidget* Target(MainWindow& form, const QString& name)
{
    if (name == "input field")
        return Child<QLineEdit>(form, "Edit1");
    if (name == "target field")
        return Child<QLineEdit>(form, "Edit2");
    // An item view receives drags through its viewport, the child widget covering the scrolled
    // area, so the drop is sent there and not to the view.
    if (name == "Found list")
        return Child<UrlListView>(form, "ListView")->viewport();
    return &form;
}

} // namespace

// The tests write logs through a MainFixture, open its window, drop QMimeData on it with
// DragAndDrop and then compare the Found list, the path shown in Edit1 and the errors gathered in
// f.log. Because DragAndDrop waits for the reading, the checks can follow it directly.
class TestFileDrops : public QObject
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
        // Dropped as b then a, these list b1, shared and b2 as URL 1 to 3, then a1 as URL 4. The
        // second "shared" is a duplicate, so it adds no row and uses up no number.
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
        // Shows that the Shift key reached the event; without a proposed move, the check for a
        // copy below would prove nothing.
        QCOMPARE(outcome.proposed, Qt::MoveAction);
        QVERIFY(outcome.entered);
        QVERIFY(outcome.dropped);
        QCOMPARE(outcome.action, Qt::CopyAction);

        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://b1/", "http://shared/", "http://b2/", "http://a1/"}));
        QCOMPARE(MainFixture::Captions(form.Lists().Found()),
                 (QStringList{"URL 1", "URL 2", "URL 3", "URL 4"}));
        // Edit1 names the file read last, which is the second one dropped. Edit2 stays empty even
        // when it was the target, so the text form of the drop was not typed into it.
        QCOMPARE(Child<QLineEdit>(form, "Edit1")->text(), a);
        QVERIFY(Child<QLineEdit>(form, "Edit2")->text().isEmpty());
        QCOMPARE(form.Lists().Save().Count(), 0);
        QVERIFY(f.log.errors.isEmpty());
        QVERIFY(QFile::exists(a) && QFile::exists(b));
    }

    // The lists must not change under a running read or save: a drop then is refused, and
    // nothing of it is read afterwards either.
    void dropWhileAJobRunsIsRefused()
    {
        MainFixture f;
        const QString log = f.Write("a.log", "http://a/\n");
        MainWindow& form = f.Open();
        // Starts without a permit, so the job blocks in acquire() until the test releases one. The
        // job's lambda holds its own reference, which keeps the semaphore alive for as long as the
        // job needs it. `releaseAtEnd` frees nothing: its deleter only hands out a permit, and
        // being declared after `f` it runs before the fixture goes.
        auto release = std::make_shared<QSemaphore>();
        // A failed check must not leave the job waiting: the window waits for it as it goes.
        const std::unique_ptr<QSemaphore, void (*)(QSemaphore*)> releaseAtEnd(
            release.get(), [](QSemaphore* s) { s->release(); });
        JobRunner::Job job;
        job.work = [release](JobRunner::Control&) { release->acquire(); };
        QVERIFY(Jobs(form).Start(std::move(job)));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(log)});
        const QPoint at = form.rect().center();
        // The events are sent by hand here, since DragAndDrop would wait for the very job this
        // test is still holding.
        QDragEnterEvent enter(at, kFileManagerActions, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        QDropEvent drop(QPointF(at), kFileManagerActions, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &drop);
        QVERIFY(!enter.isAccepted());
        QVERIFY(!drop.isAccepted());
        release->release();
        QVERIFY(WaitForJobs(form));
        // A drop that had been put off instead of refused would start its reading here; the second
        // wait lets such a reading end before the list is checked.
        QCoreApplication::processEvents();
        QVERIFY(WaitForJobs(form));
        QVERIFY(form.Lists().Found().Empty());

        DragAndDrop(&form, mime, kFileManagerActions); // and once it has ended, taken
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://a/"});
    }

    // The first log gives "one" as URL 1. The second adds "two" as URL 2, and its "one" is already
    // listed, so the counter, which holds the next number to give, ends at 3.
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
        // The byte 0xff cannot occur in UTF-8, so the path is kept as a std::string; a QString
        // could not carry that byte through unchanged.
        const std::string path = f.dir.path().toStdString() + "/bad\xff.log";
        {
            std::FILE* file = std::fopen(path.c_str(), "wb");
            QVERIFY(file);
            std::fputs("http://bytes/\n", file);
            std::fclose(file);
        }
        MainWindow& form = f.Open();
        QMimeData mime;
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
        // Never created, and dropped between two readable files to show that a failure does not
        // end the reading of those after it.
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
        // Parents come before their children in this list, as QDir::mkdir makes one level only.
        for (const char* folder : {"logs", "logs/a", "outside"})
            QVERIFY(root.mkdir(folder));
        // Byte order puts "B" (0x42) before "a" (0x61), and "a.log" before "a/b.log", because '.'
        // (0x2e) sorts before '/' (0x2f). The files are therefore read as B, a.log, a/b.log, and
        // "shared" is listed where a.log has it.
        f.Write("logs/a.log", "http://a.log/\nhttp://shared/\n");
        f.Write("logs/a/b.log", "http://shared/\nhttp://a/b.log/\n");
        f.Write("logs/B", "http://B/\n");
        f.Write("outside/o.log", "http://outside/\n");
        // A relative link target is resolved from the folder that holds the link, so this one
        // leads to the "outside" folder, whose address must not turn up in the list.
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
        // Edit1 shows what was handed to the window and not the files found below it: the folder
        // itself, or the last of the dropped entries.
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
        f.Write("logs/locked/hidden.log", "http://hidden/\n");
        f.Write("logs/secret.log", "http://secret/\n");
        f.Write("logs/z.log", "http://z/\n");
        QVERIFY(::chmod(QFile::encodeName(f.Path("logs/locked")).constData(), 0) == 0);
        QVERIFY(::chmod(QFile::encodeName(f.Path("logs/secret.log")).constData(), 0) == 0);
        // Gives the folder its permissions back even when a check fails, since hidden.log cannot
        // be deleted while its folder is locked. It is declared after `f` and so runs before the
        // fixture goes. secret.log needs no such step: deleting a file depends on the rights of
        // its folder.
        const auto unlock = qScopeGuard(
            [&] { ::chmod(QFile::encodeName(f.Path("logs/locked")).constData(), 0755); });
        MainWindow& form = f.Open();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(f.Path("logs"))});
        DragAndDrop(&form, mime, kFileManagerActions);
        // One message carries both failures, a line each, in path order: "locked" before
        // "secret.log". hidden.log is not named, because its folder could not be listed. z.log
        // comes after both and is still read.
        QCOMPARE(f.log.errors.size(), 1);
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
        // The actions travel through the data table as an int; the test turns them back into flags
        // with fromInt.
        const int all = kFileManagerActions.toInt();
        QTest::newRow("web address") << false << "http://example.com/a.log" << QString() << all;
        QTest::newRow("text") << false << QString() << "http://example.com/" << all;
        // The window takes files by copying, so a source that allows nothing but a move is refused
        // although the file is local and readable.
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
        QCOMPARE(form.Lists().Found().Count(), 0);
        QVERIFY(Child<QLineEdit>(form, "Edit1")->text().isEmpty());
        // A refused drop is silent: it neither reads anything nor reports an error.
        QVERIFY(f.log.errors.isEmpty());
    }

    void webAddressesAmongFilesAreLeftOut()
    {
        MainFixture f;
        const QString log = f.Write("a.log", "http://a/\n");
        MainWindow& form = f.Open();
        QMimeData mime;
        // One local file is enough for the drop to be taken; the web address beside it is passed
        // over without an error.
        mime.setUrls({QUrl("http://example.com/remote.log"), QUrl::fromLocalFile(log)});
        DragAndDrop(&form, mime, kFileManagerActions);
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://a/"});
        QVERIFY(f.log.errors.isEmpty());
    }

    void textDroppedOnAFieldIsStillTyped()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        QMimeData mime;
        // A path sent as plain text counts as typing, not as a file to open, so the field's own
        // handling of text drops has to keep working beside the window's handling of files.
        mime.setText("/var/log/some.log");
        const DropOutcome outcome =
            DragAndDrop(Child<QLineEdit>(form, "Edit1"), mime, kFileManagerActions);
        QVERIFY(outcome.dropped);
        QCOMPARE(Child<QLineEdit>(form, "Edit1")->text(), QString("/var/log/some.log"));
        QVERIFY(f.log.errors.isEmpty());
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it;
// without that its Q_OBJECT code would be missing at link time.
QTEST_MAIN(TestFileDrops)
#include "tst_filedrops.moc"
