// Saving from the window: the exact bytes written, the messages, the failures, and the rules
// that offer the Save button.

#include "core/output/OutputFormat.h"
#include "support/MainFixture.h"
#include "support/SmallDisk.h"
#include "support/ThreadHold.h"
#include "ui/output/SaveCommand.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <set>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace harvix;

namespace {

// A file that cannot be opened gives "<missing>", so a comparison can tell it from a file that
// exists but is empty.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A window whose Save list holds the addresses of `log`, on the Save List page.
MainWindow& WithSaveList(MainFixture& f, const QByteArray& log)
{
    // The window belongs to the fixture, so the returned reference must not outlive `f`.
    MainWindow& form = f.Open({f.Write("in.log", log)});
    // This has to run before the page changes: on the Found List page ItemAll fills the Save list,
    // while on the Save List page the same command deletes everything in it.
    Choose(form, "ItemAll");
    Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
    return form;
}

} // namespace

class TestSave : public QObject
{
    Q_OBJECT

private slots:
    void shortcutsIntoFolder()
    {
        MainFixture f;
        MainWindow& form = WithSaveList(f, "http://a/1\nhttp://b/2\nhttp://c/3\n");
        QDir(f.dir.path()).mkdir("out");
        const QString out = f.Path("out");
        Child<QLineEdit>(form, "Edit2")->setText(out);
        QVERIFY(Child<QPushButton>(form, "SaveBtn")->isEnabled());
        Child<QPushButton>(form, "SaveBtn")->click();
        // The job has to be running as soon as click() returns. Reading the files is only
        // meaningful after WaitForJobs().
        QVERIFY(Jobs(form).Running()); // in the background
        QVERIFY(WaitForJobs(form));
        QCOMPARE(Read(out + "/URL 1.url"), QByteArray("[InternetShortcut]\r\nURL=http://a/1\r\n"));
        QCOMPARE(Read(out + "/URL 2.url"), QByteArray("[InternetShortcut]\r\nURL=http://b/2\r\n"));
        QCOMPARE(Read(out + "/URL 3.url"), QByteArray("[InternetShortcut]\r\nURL=http://c/3\r\n"));
        // Hidden files are counted too, so a leftover temporary file would make the number differ
        // from 3.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 3);
        QCOMPARE(f.log.informations,
                 QStringList{
                     QString("Save URL to File. Complete!\r\rYou Get 3 URL\r\r\"%1\"").arg(out)});
        QCOMPARE(form.Lists().Save().Count(), 3); // saving leaves the list as it was
        QVERIFY(f.log.errors.isEmpty());
    }

    // Existing lines are rewritten with CR LF, then come an empty line and the addresses.
    // "first\nlast" gains a line end after "last" before the empty line is added, while an empty
    // file starts directly with the empty line.
    void appendToTextFile_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("last line without end")
            << QByteArray("first\nlast")
            << QByteArray("first\r\nlast\r\n\r\nhttp://a/\r\nhttp://b/\r\n");
        QTest::newRow("empty file") << QByteArray() << QByteArray("\r\nhttp://a/\r\nhttp://b/\r\n");
        QTest::newRow("LF ends come back as CR LF")
            << QByteArray("x\ny\n") << QByteArray("x\r\ny\r\n\r\nhttp://a/\r\nhttp://b/\r\n");
        // The lengths are given because QByteArray would otherwise stop at the NUL. Before: 2 + 5
        // = 7 bytes. After: 3 for "x", 2 for the empty line, 11 for each address with its line end
        // and 5 for the tail, 32 in total. The addresses go in front of the NUL, not at the end of
        // the file.
        QTest::newRow("bytes after a NUL are kept")
            << QByteArray("x\n\0tail", 7)
            << QByteArray("x\r\n\r\nhttp://a/\r\nhttp://b/\r\n\0tail", 32);
    }

    void appendToTextFile()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        MainFixture f;
        MainWindow& form = WithSaveList(f, "http://a/\nhttp://b/\n");
        Choose(form, "opsText");
        const QString target = f.Write("list.txt", before);
        Child<QLineEdit>(form, "Edit2")->setText(target);
        QVERIFY(Child<QPushButton>(form, "SaveBtn")->isEnabled());
        Choose(form, "FileSave");
        QCOMPARE(Read(target), after);
        // In the text style the message gives the bare file name, unlike the folder message, which
        // quotes the full path.
        QCOMPARE(f.log.informations,
                 QStringList{"Save URL to File. Complete!\r\r2 URL Saved to \"list.txt\""});
    }

    // With nothing to save, neither the button nor File > Save (so Ctrl+S) does anything; the
    // design's message stays for the command itself.
    void emptySaveListSaysSo()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        // The target is a valid folder, so the empty list alone is what keeps both commands off.
        Child<QLineEdit>(form, "Edit2")->setText(f.dir.path());
        QVERIFY(!Child<QPushButton>(form, "SaveBtn")->isEnabled());
        QVERIFY(!Child<QAction>(form, "FileSave")->isEnabled());
        // The disabled commands cannot lead to this report, so it is requested directly from
        // SaveTask.
        QCOMPARE(SaveTask::NothingToSave().kind, SaveReport::Kind::NothingToSave);
        QCOMPARE(SaveTask::NothingToSave().text, QString("File Not Exist!"));
        QVERIFY(f.log.informations.isEmpty());
    }

    void invalidFolderWritesNothingSilently()
    {
        MainFixture f;
        MainWindow& form = WithSaveList(f, "http://a/\n");
        // Valid when chosen, removed before Save.
        QVERIFY(QDir(f.dir.path()).mkdir("no-such-folder"));
        Child<QLineEdit>(form, "Edit2")->setText(f.Path("no-such-folder"));
        QVERIFY(Child<QAction>(form, "FileSave")->isEnabled());
        QVERIFY(QDir(f.dir.path()).rmdir("no-such-folder"));
        Choose(form, "FileSave");
        QVERIFY(f.log.informations.isEmpty());
        QVERIFY(f.log.errors.isEmpty());
        // Only the status bar says why nothing happened.
        QCOMPARE(
            form.statusBar()->currentMessage(),
            QString("Not saved: \"%1\" is not an existing folder.").arg(f.Path("no-such-folder")));
        QVERIFY(!QFileInfo::exists(f.Path("no-such-folder")));
    }

    void refusedNameStopsTheRun()
    {
        MainFixture f;
        MainWindow& form = WithSaveList(f, "http://a/\nhttp://b/\nhttp://c/\n");
        QDir(f.dir.path()).mkpath("deep/out");
        const QString out = f.Path("deep/out");
        ListItem evil = form.Lists().Save().Item(1);
        evil.caption = "../../escaped";
        form.Lists().Save().SetItem(1, evil);
        Child<QLineEdit>(form, "Edit2")->setText(out);
        Choose(form, "FileSave");
        QCOMPARE(f.log.errors.size(), 1);
        QVERIFY(f.log.errors.at(0).contains(out + "/../../escaped.url"));
        QVERIFY(f.log.errors.at(0).endsWith("\nFiles written before the error: 1 of 3"));
        QVERIFY(f.log.informations.isEmpty());
        QVERIFY(QFileInfo::exists(out + "/URL 1.url"));  // written before it: kept
        QVERIFY(!QFileInfo::exists(out + "/URL 3.url")); // after it: not written
        QVERIFY(!QFileInfo::exists(f.Path("escaped.url")));
        QVERIFY(!QFileInfo::exists(f.Path("deep/escaped.url")));
    }

    // A full disk stops the run; the message says how far it got.
    void fullDiskSaysHowManyWereWritten()
    {
        MainFixture f;
        MainWindow& form = WithSaveList(f, "http://a/\nhttp://b/\nhttp://c/\n");
        QDir(f.dir.path()).mkdir("out");
        const QString out = f.Path("out");
        test::SmallDisk disk(out);
        if (!disk.Mounted())
            QSKIP(qPrintable(QString("cannot mount a small file system: ") + disk.Reason()));
        // Full but for room for one file.
        f.Write("out/spare", "x");
        {
            QFile filler(out + "/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(512, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        QVERIFY(QFile::remove(out + "/spare"));
        Child<QLineEdit>(form, "Edit2")->setText(out);
        Choose(form, "FileSave");
        QCOMPARE(f.log.errors.size(), 1);
        QVERIFY2(f.log.errors.at(0).contains(std::strerror(ENOSPC)),
                 qPrintable(f.log.errors.at(0)));
        QVERIFY(f.log.errors.at(0).endsWith("\nFiles written before the error: 1 of 3"));
        QVERIFY(QFileInfo::exists(out + "/URL 1.url"));
        QVERIFY(f.log.informations.isEmpty());
    }

    // A long save shows its progress with Cancel; Cancel stops it between two files and the
    // message counts what was saved. (Shown at once here, as after half a second in use.) The
    // save's threads (the job's QThread and those it starts, which take its name) are held once
    // its first file is in the folder, so that the Cancel comes part-way through on any
    // machine, however fast or loaded. The window's own helpers are left running: its thread
    // may wait for them.
    void cancelStopsBetweenFiles()
    {
        MainFixture f;
        QByteArray log;
        for (int i = 1; i <= 5000; ++i)
            log += "http://a/" + QByteArray::number(i) + "\n";
        MainWindow& form = WithSaveList(f, log);
        QDir(f.dir.path()).mkdir("out");
        const QString out = f.Path("out");
        Child<QLineEdit>(form, "Edit2")->setText(out);
        Jobs(form).SetShowAfterMs(0);

        const int watch = ::inotify_init1(IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(out).constData(),
                                    IN_CREATE | IN_MOVED_TO) >= 0);
        test::ThreadHold hold;
        const std::set<pid_t> before = test::ThreadIds();
        std::atomic<bool> held{false};
        std::thread holder([&] {
            pollfd entry{watch, POLLIN, 0};
            if (::poll(&entry, 1, 60000) != 1)
                return;
            std::vector<pid_t> started;
            for (const pid_t tid : test::ThreadIds()) {
                if (before.count(tid) == 0 && test::ThreadName(tid) == "QThread")
                    started.push_back(tid);
            }
            held = !started.empty() && hold.Hold(started);
        });
        const auto joinHolder = qScopeGuard([&] {
            hold.Release();
            holder.join();
        });

        OpenMenu(form, "MenuFile");
        Child<QAction>(form, "FileSave")->trigger();
        QVERIFY(Jobs(form).Running());
        QTRY_VERIFY_WITH_TIMEOUT(held, 60000);
        const qsizetype savedBefore = QDir(out).entryList(QDir::Files | QDir::Hidden).size();
        QVERIFY(savedBefore >= 1);
        auto* box = form.findChild<QProgressDialog*>();
        QVERIFY(box);
        QCOMPARE(box->labelText(), QString("Saving to \"%1\"...").arg(out));
        box->cancel();
        QCoreApplication::sendPostedEvents(); // the box, gone, asks the save to stop
        hold.Release();
        QVERIFY(WaitForJobs(form));

        // The file being written when the Cancel came is finished; no other is begun.
        const QStringList saved = QDir(out).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(saved.size() <= savedBefore + 1,
                 qPrintable(QString("%1 files at the cancel, %2 at the end")
                                .arg(savedBefore)
                                .arg(saved.size())));
        QCOMPARE(f.log.informations,
                 QStringList{QString("Save URL to File. Cancelled!\r\rYou Get %1 URL\r\r\"%2\"")
                                 .arg(saved.size())
                                 .arg(out)});
        QVERIFY(!form.findChild<QProgressDialog*>());              // gone with the save
        QVERIFY(Child<QPushButton>(form, "SaveBtn")->isEnabled()); // and the window's commands back
    }

    void missingTextTargetIsReported()
    {
        MainFixture f;
        MainWindow& form = WithSaveList(f, "http://a/\n");
        Choose(form, "opsText");
        // Valid when chosen, removed before Save.
        const QString missing = f.Write("gone.txt", "x\n");
        Child<QLineEdit>(form, "Edit2")->setText(missing);
        QVERIFY(QFile::remove(missing));
        Choose(form, "FileSave");
        // A text file that has disappeared is reported with its path and the reason, whereas a
        // missing folder in the shortcut style passes without any message. The append must not
        // create the file anew either.
        QCOMPARE(f.log.errors,
                 QStringList{
                     QString("Cannot open file \"%1\". No such file or directory").arg(missing)});
        QVERIFY(f.log.informations.isEmpty());
        QVERIFY(!QFileInfo::exists(missing));
    }

    // A bookmark file that cannot take the entries is named with the reason and kept as it was.
    void refusedBookmarkFileIsReported()
    {
        MainFixture f;
        MainWindow& form = WithSaveList(f, "http://a/\n");
        Choose(form, "opsBookmarks");
        // The explicit length of 8 keeps the NUL bytes: two bytes of byte order mark followed by
        // three characters of two bytes each.
        const QByteArray utf16("\xFF\xFE<\0!\0D\0", 8);
        const QString marks = f.Write("marks.html", utf16);
        Child<QLineEdit>(form, "Edit2")->setText(marks);
        Choose(form, "FileSave");
        QVERIFY(WaitForJobs(form));
        QCOMPARE(f.log.errors,
                 QStringList{QString("Cannot write file \"%1\". It is a UTF-16 file; "
                                     "bookmarks are only added to UTF-8 bookmark files")
                                 .arg(marks)});
        QVERIFY(f.log.informations.isEmpty());
        // The comparison is byte for byte, so even a rewrite with converted encoding or line ends
        // would count as a change.
        QCOMPARE(Read(marks), utf16);
    }

    // Saving again: what the target held already is not written again, and a name taken by
    // another file moves the item to "NAME (2)"; the message counts what was really written
    // and says what became of the rest.
    void messageCountsWhatWasWritten_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("message"); // %1: the target
        QTest::newRow("ShortCutFile")
            << "opsShortCut"
            << "Save URL to File. Complete!\r\rYou Get 2 URL\r\r\"%1\"\r\rAlready there, not "
               "written again: 1\r\rSaved under a new name, as theirs was taken: 1 (the first "
               "as \"URL 2 (2).url\")";
        QTest::newRow("Bookmarks") << "opsBookmarks"
                                   << "Save URL to File. Complete!\r\r2 URL Saved to "
                                      "\"marks.html\"\r\rAlready there, not written again: 1";
    }

    void messageCountsWhatWasWritten()
    {
        QFETCH(QString, style);
        QFETCH(QString, message);
        MainFixture f;
        MainWindow& form = WithSaveList(f, "http://a/\nhttp://b/\nhttp://c/\n");
        Choose(form, style);
        QString target;
        if (style == "opsBookmarks") {
            target = f.Path("marks.html");
            Child<QLineEdit>(form, "Edit2")->setText(target);
            // The file holds http://a/ after a first save of it alone.
            form.Lists().ClearSave();
            form.Lists().AddToSave(0);
            Choose(form, "FileSave");
            form.Lists().ClearSave();
            form.Lists().AddAllToSave();
            f.log.informations.clear();
        } else {
            QDir(f.dir.path()).mkdir("out");
            target = f.Path("out");
            f.Write("out/URL 1.url", "[InternetShortcut]\r\nURL=http://a/\r\n");
            f.Write("out/URL 2.url", "the user's own");
            Child<QLineEdit>(form, "Edit2")->setText(target);
        }
        QCOMPARE(form.Lists().Save().Count(), 3);
        Choose(form, "FileSave");
        QCOMPARE(f.log.errors, QStringList());
        QCOMPARE(f.log.informations, QStringList{message.arg(target)});
        if (style != "opsBookmarks") {
            QCOMPARE(Read(target + "/URL 2.url"), QByteArray("the user's own"));
            QCOMPARE(Read(target + "/URL 2 (2).url"),
                     QByteArray("[InternetShortcut]\r\nURL=http://b/\r\n"));
        }
    }

    void renamedItemSavesUnderItsNewName()
    {
        MainFixture f;
        MainWindow& form = WithSaveList(f, "http://a/\n");
        // The item's first part is its caption, which names the file; the second is the address
        // written into it. Only the caption changes here.
        form.Lists().Save().SetItem(0, {"My Site", "http://a/"});
        Child<QLineEdit>(form, "Edit2")->setText(f.dir.path());
        Choose(form, "FileSave");
        QCOMPARE(Read(f.Path("My Site.url")),
                 QByteArray("[InternetShortcut]\r\nURL=http://a/\r\n"));
    }

    // The Save button follows the target, the Save list and the style.
    void saveButtonRules_data()
    {
        QTest::addColumn<bool>("textStyle");
        QTest::addColumn<QString>("target"); // "folder", "file", "missing" or ""
        QTest::addColumn<bool>("withItems");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("folder + items") << false << "folder" << true << true;
        QTest::newRow("folder, no items") << false << "folder" << false << false;
        QTest::newRow("file in shortcut style") << false << "file" << true << false;
        QTest::newRow("empty target") << false << "" << true << false;
        QTest::newRow("text file + items") << true << "file" << true << true;
        QTest::newRow("folder in text style") << true << "folder" << true << false;
        QTest::newRow("missing file in text style") << true << "missing" << true << false;
    }

    void saveButtonRules()
    {
        QFETCH(bool, textStyle);
        QFETCH(QString, target);
        QFETCH(bool, withItems);
        QFETCH(bool, enabled);
        MainFixture f;
        MainWindow& form = f.Open({f.Write("in.log", "http://a/\n")});
        if (textStyle)
            Choose(form, "opsText");
        // The window opens with one address in the Found list in every row. Only ItemAll carries
        // it over, so without it the Save list stays empty.
        if (withItems)
            Choose(form, "ItemAll");
        const QString file = f.Write("t.txt", "x\n");
        // The words in the target column become real paths here; whatever is none of the three,
        // the empty word included, gives an empty target.
        const QString path = target == "folder"    ? f.dir.path()
                             : target == "file"    ? file
                             : target == "missing" ? f.Path("none.txt")
                                                   : QString();
        Child<QLineEdit>(form, "Edit2")->setText(path);
        QCOMPARE(Child<QPushButton>(form, "SaveBtn")->isEnabled(), enabled);
        OpenMenu(form, "MenuFile");
        // The action is compared after its menu has been opened, and has to agree with the button
        // in every row.
        QCOMPARE(Child<QAction>(form, "FileSave")->isEnabled(), enabled);
    }

    // File > Save, and so Ctrl+S, follows the Save button whenever it changes, not only when
    // the File menu opens: a menu opened while Save was off leaves it dead otherwise.
    void ctrlSFollowsTheSaveButton()
    {
        MainFixture f;
        MainWindow& form = WithSaveList(f, "http://a/\nhttp://b/\n");
        form.show();
        form.activateWindow();
        // Qt delivers a shortcut only in the active window, so the key presses below would do
        // nothing before this.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QDir(f.dir.path()).mkdir("out");
        auto* button = Child<QPushButton>(form, "SaveBtn");
        auto* save = Child<QAction>(form, "FileSave");
        QVERIFY(!button->isEnabled());
        OpenMenu(form, "MenuFile"); // opened while Save is off, then closed
        // This is the state that must not stick: the menu has just set the action to disabled, and
        // the next change of the target has to enable it without the menu being opened again.
        QVERIFY(!save->isEnabled());
        Child<QLineEdit>(form, "Edit2")->setText(f.Path("out"));
        QVERIFY(button->isEnabled());
        QVERIFY(save->isEnabled());
        QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(WaitForJobs(form));
        QCOMPARE(QDir(f.Path("out")).entryList(QDir::Files).size(), 2);
        QCOMPARE(f.log.informations.size(), 1);

        // And off again with the target, without the menu.
        Child<QLineEdit>(form, "Edit2")->clear();
        QVERIFY(!save->isEnabled());
        QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(WaitForJobs(form));
        // The count is still 1, so the second Ctrl+S started no save, and no other message
        // appeared in its place.
        QCOMPARE(f.log.informations.size(), 1);
        QVERIFY(f.log.messages.isEmpty());
    }

    void saveButtonFollowsListAndTarget()
    {
        MainFixture f;
        MainWindow& form = f.Open({f.Write("in.log", "http://a/\nhttp://b/\n")});
        Child<QLineEdit>(form, "Edit2")->setText(f.dir.path());
        QVERIFY(!Child<QPushButton>(form, "SaveBtn")->isEnabled()); // valid target, empty list
        Child<UrlListView>(form, "ListView")
            ->setCurrentIndex(Child<UrlListView>(form, "ListView")->model()->index(0, 0));
        Choose(form, "ItemSingle"); // one item added
        QVERIFY(Child<QPushButton>(form, "SaveBtn")->isEnabled());
        Child<QLineEdit>(form, "Edit2")->clear(); // target emptied
        QVERIFY(!Child<QPushButton>(form, "SaveBtn")->isEnabled());

        // A folder made outside the program is noticed on the next click in the Save list.
        const QString later = f.Path("later");
        Child<QLineEdit>(form, "Edit2")->setText(later);
        QVERIFY(!Child<QPushButton>(form, "SaveBtn")->isEnabled());
        QDir(f.dir.path()).mkdir("later");
        Child<UrlListView>(form, "SaveListView")
            ->setCurrentIndex(Child<UrlListView>(form, "SaveListView")->model()->index(0, 0));
        QVERIFY(Child<QPushButton>(form, "SaveBtn")->isEnabled());

        Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
        Choose(form, "ItemAll"); // Delete All
        QVERIFY(!Child<QPushButton>(form, "SaveBtn")->isEnabled());
    }

    void openingAnInputKeepsAValidTextTarget()
    {
        MainFixture f;
        MainWindow& form = f.Open({f.Write("in.log", "http://a/\n")});
        Choose(form, "opsText");
        Choose(form, "ItemAll");
        // An empty file is a valid text target: it only has to exist.
        Child<QLineEdit>(form, "Edit2")->setText(f.Write("t.txt", ""));
        QVERIFY(Child<QPushButton>(form, "SaveBtn")->isEnabled());
        // Reading another input fills the Found list again, but neither the Save list nor the
        // target depends on it, so the button has to remain enabled.
        QVERIFY(f.Read(form, f.Write("more.log", "http://b/\n")));
        QVERIFY(Child<QPushButton>(form, "SaveBtn")->isEnabled());
    }
};

QTEST_MAIN(TestSave)
#include "tst_save.moc"
