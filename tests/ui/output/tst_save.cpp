// Saving from the window: the exact bytes written, the messages, the failures, and the rules
// that offer the Save button.

#include "core/output/OutputFormat.h"
#include "support/MainFixture.h"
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

using namespace harvix;

namespace {

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A window whose Save list holds the addresses of `log`, on the Save List page.
MainWindow& WithSaveList(MainFixture& f, const QByteArray& log)
{
    MainWindow& form = f.Open({f.Write("in.log", log)});
    form.ItemAllClick();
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
        QCOMPARE(Read(out + "/URL 1.url"), QByteArray("[InternetShortcut]\r\nURL=http://a/1\r\n"));
        QCOMPARE(Read(out + "/URL 2.url"), QByteArray("[InternetShortcut]\r\nURL=http://b/2\r\n"));
        QCOMPARE(Read(out + "/URL 3.url"), QByteArray("[InternetShortcut]\r\nURL=http://c/3\r\n"));
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 3);
        QCOMPARE(f.log.informations,
                 QStringList{
                     QString("Save URL to File. Complete!\r\rYou Get 3 URL\r\r\"%1\"").arg(out)});
        QCOMPARE(form.Lists().Save().Count(), 3); // saving leaves the list as it was
        QVERIFY(f.log.errors.isEmpty());
    }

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
        form.opsTextClick();
        const QString target = f.Write("list.txt", before);
        Child<QLineEdit>(form, "Edit2")->setText(target);
        QVERIFY(Child<QPushButton>(form, "SaveBtn")->isEnabled());
        form.FileSaveClick();
        QCOMPARE(Read(target), after);
        QCOMPARE(f.log.informations,
                 QStringList{"Save URL to File. Complete!\r\r2 URL Saved to \"list.txt\""});
    }

    void emptySaveListSaysSo()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        Child<QLineEdit>(form, "Edit2")->setText(f.dir.path());
        form.FileSaveClick();
        QCOMPARE(f.log.messages, QStringList{"File Not Exist!"});
        QVERIFY(f.log.informations.isEmpty());
    }

    void invalidFolderWritesNothingSilently()
    {
        MainFixture f;
        MainWindow& form = WithSaveList(f, "http://a/\n");
        Child<QLineEdit>(form, "Edit2")->setText(f.Path("no-such-folder"));
        form.FileSaveClick();
        QVERIFY(f.log.informations.isEmpty());
        QVERIFY(f.log.errors.isEmpty());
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
        form.FileSaveClick();
        QCOMPARE(f.log.errors.size(), 1);
        QVERIFY(f.log.errors.at(0).contains(out + "/../../escaped.url"));
        QVERIFY(f.log.informations.isEmpty());
        QVERIFY(QFileInfo::exists(out + "/URL 1.url"));  // written before it: kept
        QVERIFY(!QFileInfo::exists(out + "/URL 3.url")); // after it: not written
        QVERIFY(!QFileInfo::exists(f.Path("escaped.url")));
        QVERIFY(!QFileInfo::exists(f.Path("deep/escaped.url")));
    }

    // A long save shows its progress with Cancel; Cancel stops it between two files and the
    // message counts what was saved. (Shown at once here, as after half a second in use.)
    void cancelStopsBetweenFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        UrlListModel list;
        std::vector<ListItem> items;
        for (int i = 1; i <= 50; ++i)
            items.push_back({"URL " + std::to_string(i), "http://a/" + std::to_string(i)});
        list.Reset({"FileName", "Save URL"}, true, std::move(items));
        QWidget parent;
        parent.show();
        QString shownText;
        QTimer::singleShot(0, &parent, [&] {
            auto* box = parent.findChild<QProgressDialog*>();
            QVERIFY(box);
            shownText = box->labelText();
            box->cancel();
        });
        const SaveReport report =
            SaveList(*FindOutputFormat("ShortCutFile"), dir.path().toStdString(), list, &parent, 0);
        QCOMPARE(shownText, QString("Saving to \"%1\"...").arg(dir.path()));
        QCOMPARE(report.kind, SaveReport::Kind::Saved);
        const QStringList saved = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(saved.size() < 50);
        QCOMPARE(report.text, QString("Save URL to File. Cancelled!\r\rYou Get %1 URL\r\r\"%2\"")
                                  .arg(saved.size())
                                  .arg(dir.path()));
        QVERIFY(!parent.findChild<QProgressDialog*>()); // gone with the save
    }

    void missingTextTargetIsReported()
    {
        MainFixture f;
        MainWindow& form = WithSaveList(f, "http://a/\n");
        form.opsTextClick();
        const QString missing = f.Path("gone.txt");
        Child<QLineEdit>(form, "Edit2")->setText(missing);
        form.FileSaveClick();
        QCOMPARE(f.log.errors,
                 QStringList{
                     QString("Cannot open file \"%1\". No such file or directory").arg(missing)});
        QVERIFY(f.log.informations.isEmpty());
        QVERIFY(!QFileInfo::exists(missing));
    }

    void renamedItemSavesUnderItsNewName()
    {
        MainFixture f;
        MainWindow& form = WithSaveList(f, "http://a/\n");
        form.Lists().Save().SetItem(0, {"My Site", "http://a/"});
        Child<QLineEdit>(form, "Edit2")->setText(f.dir.path());
        form.FileSaveClick();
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
            form.opsTextClick();
        if (withItems)
            form.ItemAllClick();
        const QString file = f.Write("t.txt", "x\n");
        const QString path = target == "folder"    ? f.dir.path()
                             : target == "file"    ? file
                             : target == "missing" ? f.Path("none.txt")
                                                   : QString();
        Child<QLineEdit>(form, "Edit2")->setText(path);
        QCOMPARE(Child<QPushButton>(form, "SaveBtn")->isEnabled(), enabled);
        form.MenuFileClick();
        QCOMPARE(Child<QAction>(form, "FileSave")->isEnabled(), enabled);
    }

    void saveButtonFollowsListAndTarget()
    {
        MainFixture f;
        MainWindow& form = f.Open({f.Write("in.log", "http://a/\nhttp://b/\n")});
        Child<QLineEdit>(form, "Edit2")->setText(f.dir.path());
        QVERIFY(!Child<QPushButton>(form, "SaveBtn")->isEnabled()); // valid target, empty list
        Child<UrlListView>(form, "ListView")->setCurrentIndex(form.Lists().Found().index(0, 0));
        form.ItemSingleClick(); // one item added
        QVERIFY(Child<QPushButton>(form, "SaveBtn")->isEnabled());
        Child<QLineEdit>(form, "Edit2")->clear(); // target emptied
        QVERIFY(!Child<QPushButton>(form, "SaveBtn")->isEnabled());

        // A folder made outside the program is noticed on the next click in the Save list.
        const QString later = f.Path("later");
        Child<QLineEdit>(form, "Edit2")->setText(later);
        QVERIFY(!Child<QPushButton>(form, "SaveBtn")->isEnabled());
        QDir(f.dir.path()).mkdir("later");
        Child<UrlListView>(form, "SaveListView")->setCurrentIndex(form.Lists().Save().index(0, 0));
        QVERIFY(Child<QPushButton>(form, "SaveBtn")->isEnabled());

        Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
        form.ItemAllClick(); // Delete All
        QVERIFY(!Child<QPushButton>(form, "SaveBtn")->isEnabled());
    }

    void openingAnInputKeepsAValidTextTarget()
    {
        MainFixture f;
        MainWindow& form = f.Open({f.Write("in.log", "http://a/\n")});
        form.opsTextClick();
        form.ItemAllClick();
        Child<QLineEdit>(form, "Edit2")->setText(f.Write("t.txt", ""));
        QVERIFY(Child<QPushButton>(form, "SaveBtn")->isEnabled());
        QVERIFY(form.ExtractFromFile(f.Write("more.log", "http://b/\n")));
        QVERIFY(Child<QPushButton>(form, "SaveBtn")->isEnabled());
    }
};

QTEST_MAIN(TestSave)
#include "tst_save.moc"
