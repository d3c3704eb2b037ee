// Naming the files to read and the target: several files from the open dialog, paths whose
// names are not valid UTF-8, and "~" as a shell reads it.

#include "support/MainFixture.h"
#include "ui/common/PathField.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pwd.h>

using namespace harvix;

namespace {

// The window's own open dialog, shown and answered by key strokes; every other dialog is
// answered as FakeDialogs does.
class RealOpenDialog : public FakeDialogs
{
public:
    using FakeDialogs::FakeDialogs;
    QStringList RunOpenDialogFiles(QFileDialog& dialog) override
    {
        return DialogHost::RunOpenDialogFiles(dialog);
    }
};

std::unique_ptr<MainWindow> Window(MainFixture& f, std::vector<std::string> arguments,
                                   std::unique_ptr<DialogHost> dialogs = nullptr)
{
    auto form = std::make_unique<MainWindow>(f.IniPath(), std::move(arguments),
                                             dialogs ? std::move(dialogs)
                                                     : std::make_unique<FakeDialogs>(&f.log));
    WaitForJobs(*form);
    return form;
}

// Writes a file under a name of raw bytes, which QFile could not name.
std::string WriteRaw(const MainFixture& f, const std::string& name, const std::string& bytes)
{
    const std::string path = f.dir.path().toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

QString ReadPanel(MainWindow& form)
{
    const QList<QLabel*> panels = form.findChildren<QLabel*>("ReadPanel");
    return panels.size() == 1 && panels.first()->isVisible() ? panels.first()->text() : QString();
}

} // namespace

class TestOpenFiles : public QObject
{
    Q_OBJECT

private slots:
    // Names typed in the dialog's name field, each quoted, are all read, in the order typed.
    void openDialogReadsEveryFileInTheOrderGiven_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("addresses");
        QTest::newRow("two") << "\"b.log\" \"a.log\""
                             << QStringList{"http://b1/", "http://shared/", "http://a1/"};
        QTest::newRow("one") << "a.log" << QStringList{"http://a1/", "http://shared/"};
    }

    void openDialogReadsEveryFileInTheOrderGiven()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, addresses);
        MainFixture f;
        f.Write("a.log", "http://a1/\nhttp://shared/\n");
        f.Write("b.log", "http://b1/\nhttp://shared/\n");
        const std::unique_ptr<MainWindow> form =
            Window(f, {}, std::make_unique<RealOpenDialog>(&f.log));
        form->show();
        auto* dialog = Child<QFileDialog>(*form, "OpenDialog");
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setDirectory(f.dir.path());
        bool shown = false;
        QTimer::singleShot(0, form.get(), [&] {
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            shown = dialog->isVisible() && name != nullptr;
            if (!shown) {
                dialog->reject();
                return;
            }
            // Typed where the user types, into the field that has the focus.
            QApplication::setActiveWindow(dialog);
            name->setFocus();
            QTest::keyClicks(name, typed);
            QTest::keyClick(name, Qt::Key_Return);
            if (dialog->isVisible())
                dialog->reject();
        });
        Child<QAction>(*form, "FileOpen")->trigger();
        QVERIFY(shown);
        QVERIFY(WaitForJobs(*form));
        QCOMPARE(f.log.errors, QStringList());
        QCOMPARE(MainFixture::SubItems(form->Lists().Found()), addresses);
    }

    // While hidden, the kept open dialog lists no folder, not even that of a file just read:
    // its file model gathers a folder's entries on the window's thread, each file's type
    // guessed from its content, and again on every change there, which a read must not wait
    // on. It still opens where the last file read lies.
    void hiddenOpenDialogListsNoFolder()
    {
        MainFixture f;
        QDir(f.dir.path()).mkpath("logs");
        const QString first = f.Write("first.log", "http://a/\n");
        const QString second = f.Write("logs/second.log", "http://b/\n");
        const std::unique_ptr<MainWindow> form = Window(f, {first.toStdString()});
        auto* files = Child<QFileDialog>(*form, "OpenDialog")->findChild<QFileSystemModel*>();
        QVERIFY(files != nullptr);
        QCOMPARE(files->rootPath(), QString()); // the computer's drives
        QCOMPARE(f.OpenDialogFolder(*form), QDir(f.dir.path()).absolutePath());
        QCOMPARE(files->rootPath(), QString());
        QVERIFY(f.Read(*form, second));
        QCOMPARE(files->rootPath(), QString());
        QCOMPARE(f.OpenDialogFolder(*form), f.Path("logs"));
    }

    // A name given on the command line that is not valid UTF-8 shows with a stand-in
    // character; while the field is left as it is, Enter reads that very file again.
    void nameThatIsNotTextStaysItsBytes()
    {
        MainFixture f;
        const std::string path = WriteRaw(f, "caf\xE9.log", "http://a/\n");
        const std::unique_ptr<MainWindow> form = Window(f, {path});
        form->show();
        QCOMPARE(f.log.errors, QStringList());
        QCOMPARE(MainFixture::SubItems(form->Lists().Found()), QStringList{"http://a/"});
        auto* edit = Child<QLineEdit>(*form, "Edit1");
        QVERIFY(edit->text().endsWith(QString("caf") + QChar(0xFFFD) + ".log"));

        std::ofstream(path, std::ios::app) << "http://b/\n";
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(WaitForJobs(*form));
        QCOMPARE(f.log.errors, QStringList());
        QCOMPARE(MainFixture::SubItems(form->Lists().Found()),
                 (QStringList{"http://a/", "http://b/"}));
        std::remove(path.c_str()); // the temporary folder cannot name it
    }

    // "~" in either field stands for the home folder, as in a shell.
    void homeInTheFields()
    {
        MainFixture f;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", f.dir.path().toUtf8());
        f.Write("a.log", "http://a/\n");
        QDir(f.dir.path()).mkdir("out");
        const std::unique_ptr<MainWindow> form = Window(f, {});
        form->show();
        auto* input = Child<QLineEdit>(*form, "Edit1");
        input->setFocus();
        QTest::keyClicks(input, "~/a.log");
        QTest::keyClick(input, Qt::Key_Return);
        QVERIFY(WaitForJobs(*form));
        Choose(*form, "ItemAll");
        Child<QTabWidget>(*form, "PageControl")->setCurrentWidget(Child<QWidget>(*form, "TabSL"));
        auto* target = Child<QLineEdit>(*form, "Edit2");
        target->setFocus();
        QTest::keyClicks(target, "~/out");
        const bool saveOffered = Child<QPushButton>(*form, "SaveBtn")->isEnabled();
        Choose(*form, "FileSave");
        qputenv("HOME", oldHome);
        QCOMPARE(f.log.errors, QStringList());
        QCOMPARE(MainFixture::SubItems(form->Lists().Found()), QStringList{"http://a/"});
        QVERIFY(saveOffered);
        QVERIFY(QFileInfo::exists(f.Path("out/URL 1.url")));
    }

    // Once a file is read the status bar says what it held: its addresses, and how many of
    // them were new to the list; or that it held none.
    void statusBarSaysWhatAReadFound()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        form.show();
        QVERIFY(f.Read(form, f.Write("a.log", "http://a/\nhttp://b/\n")));
        QCOMPARE(ReadPanel(form), QString("a.log: 2 addresses, 2 new"));
        QVERIFY(f.Read(form, f.Write("b.log", "http://b/\nx http://c/\nhttp://c/\n")));
        QCOMPARE(ReadPanel(form), QString("b.log: 3 addresses, 1 new"));
        QVERIFY(f.Read(form, f.Write("none.log", "no address here\n")));
        QCOMPARE(ReadPanel(form), QString("none.log: no addresses"));
        // One that cannot be read has its error box, and nothing here.
        QVERIFY(!f.Read(form, f.Path("missing.log")));
        QCOMPARE(f.log.errors.size(), 1);
        QCOMPARE(ReadPanel(form), QString("none.log: no addresses"));
        // Beside the style and the count, which stay in sight.
        auto* bar = Child<StatusBar>(form, "StatusBar");
        QVERIFY(Child<QLabel>(*bar, "ReadPanel")->isVisible());
        QCOMPARE(bar->PanelText(1), QString(" \"No Item\""));
        QCOMPARE(bar->currentMessage(), QString());
    }

    // A rule changed with files open: one question, and Yes reads them again by it, in the
    // order they were read; the Save list stays.
    void changedRuleOffersToReadAgain_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void changedRuleOffersToReadAgain()
    {
        QFETCH(bool, yes);
        MainFixture f;
        MainWindow& form = f.Open();
        QVERIFY(f.Read(form, f.Write("a.log", "https://s/\nhttp://a/\n")));
        QVERIFY(f.Read(form, f.Write("b.log", "http://b/\nhttps://t/\n")));
        Choose(form, "ItemAll");
        f.log.yesAnswers << yes;
        Child<QAction>(form, "OptHttps")->trigger();
        QVERIFY(WaitForJobs(form));
        QCOMPARE(f.log.questions.size(), 1);
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 yes ? (QStringList{"https://s/", "http://a/", "http://b/", "https://t/"})
                     : (QStringList{"http://a/", "http://b/"}));
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()),
                 (QStringList{"http://a/", "http://b/"}));
        QCOMPARE(f.log.errors, QStringList());

        // With nothing open there is nothing to ask.
        Choose(form, "FileClear");
        Child<QAction>(form, "OptCleanUrls")->trigger();
        QCOMPARE(f.log.questions.size(), 1);
    }

    void expandHome_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expanded"); // %1: $HOME, %2: root's home
        QTest::newRow("alone") << "~"
                               << "%1";
        QTest::newRow("below") << "~/logs/a.log"
                               << "%1/logs/a.log";
        QTest::newRow("a user's") << "~root/x"
                                  << "%2/x";
        QTest::newRow("unknown user") << "~no-such-user-h/x"
                                      << "~no-such-user-h/x";
        QTest::newRow("not at the start") << "logs/~/a"
                                          << "logs/~/a";
        QTest::newRow("absolute") << "/var/log"
                                  << "/var/log";
    }

    void expandHome()
    {
        QFETCH(QString, path);
        QFETCH(QString, expanded);
        const passwd* root = getpwnam("root");
        QVERIFY(root != nullptr);
        QCOMPARE(QString::fromStdString(ExpandHome(path.toStdString())),
                 expanded.arg(qEnvironmentVariable("HOME"), QString(root->pw_dir)));
    }
};

QTEST_MAIN(TestOpenFiles)
#include "tst_openfiles.moc"
