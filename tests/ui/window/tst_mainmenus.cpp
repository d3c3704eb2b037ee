// The main window's menus: the Option menu's entries, File > Open's dialog, and the keys of
// Exit and the guide.

#include "support/MainFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QtTest>

using namespace harvix;

class TestMainMenus : public QObject
{
    Q_OBJECT

    // A shown, active window with three addresses in the Found list and all three in the Save
    // list, in the ShortCutFile style (captions "URL n", the address beside them).
    static MainWindow& Filled(MainFixture& f)
    {
        const QString log = f.Write("a.log", "http://a/\nhttp://b/\nhttp://c/\n");
        MainWindow& form = f.Open({log});
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qFatal("the window did not become active");
        Choose(form, "ItemAll");
        return form;
    }

private slots:
    void httpsEntryFollowsOutputStyle()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        QStringList option;
        for (QAction* a : Child<QMenu>(form, "N3")->actions())
            option << a->text();
        QCOMPARE(option.mid(0, 3), (QStringList{"&Font", "&Output Style", "Include &https://"}));
        QAction* https = Child<QAction>(form, "OptHttps");
        QVERIFY(https->isCheckable());
        QVERIFY(!https->isChecked());
    }

    // Full addresses, cleaned ones, every address on a line and binary files read as text are
    // entries of their own, off at start.
    void fullAndCleanEntries()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        QStringList option;
        for (QAction* a : Child<QMenu>(form, "N3")->actions())
            option << a->text();
        QVERIFY(option.contains("F&ull Addresses"));
        QVERIFY(option.contains("&Clean Addresses"));
        QVERIFY(option.contains("&Every Address on a Line"));
        QVERIFY(option.contains("Read Binary Files as &Text"));
        for (const char* name :
             {"OptFullUrls", "OptCleanUrls", "OptEveryAddress", "OptBinaryAsText"}) {
            QVERIFY(Child<QAction>(form, name)->isCheckable());
            QVERIFY(!Child<QAction>(form, name)->isChecked());
        }
    }

    void openDialogOffersCompressedLogsLast()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        QCOMPARE(Child<QFileDialog>(form, "OpenDialog")->nameFilters(),
                 (QStringList{"Log File (*.log)", "Text File (*.txt)", "other (*)",
                              "Bookmark File (*.html)",
                              "Rotated or Compressed Log (*.log.* *.gz *.xz *.zst *.bz2)"}));
    }

    void ctrlQExitsAndF1OpensTheGuide()
    {
        MainFixture f;
        MainWindow& form = Filled(f);
        // The guide where an installed copy lies.
        QDir(f.dir.path()).mkpath("share/harvix");
        f.Write("share/harvix/help.html", "<html></html>");
        const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", f.Path("share").toUtf8());
        QTest::keyClick(&form, Qt::Key_F1);
        qputenv("XDG_DATA_HOME", oldHome);
        QCOMPARE(f.log.opened.size(), 1);
        QVERIFY(f.log.opened.at(0).toLocalFile().endsWith("/help.html"));
        QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!form.isVisible());
        QVERIFY(QFile::exists(f.Path("HX.ini"))); // closed as File > Exit does: settings written
    }
};

QTEST_MAIN(TestMainMenus)
#include "tst_mainmenus.moc"
