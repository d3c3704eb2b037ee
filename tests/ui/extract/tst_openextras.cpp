// What the window's Open gained beyond the design: https:// on request (kept in HX.ini),
// compressed logs read as their text, and a filter for them in the open dialog.

#include "core/settings/IniSettings.h"
#include "support/GzipBytes.h"
#include "support/MainFixture.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

using namespace harvix;

class TestOpenExtras : public QObject
{
    Q_OBJECT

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

    // Off, only "http://" starts an address; on, the earliest of either scheme on each line.
    void httpsFindsBothSchemes()
    {
        MainFixture f;
        const QString log = f.Write("a.log", "https://s/ http://p/\nhttp://p/\nhttps://t/#x\n");
        MainWindow& form = f.Open();
        QVERIFY(form.ExtractFromFile(log));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://p/"});
        form.FileClearClick();
        Child<QAction>(form, "OptHttps")->trigger();
        QVERIFY(form.ExtractFromFile(log));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"https://s/", "http://p/", "https://t/"}));
    }

    // Kept as [Extract] Https=1; a user who never switched it on finds no new key.
    void httpsIsKeptInTheSettings()
    {
        MainFixture f;
        {
            MainWindow& form = f.Open();
            QVERIFY(form.close());
            QCOMPARE(IniSettings(f.IniPath()).ReadText("Extract", "Https", "unset"),
                     std::string("unset"));
        }
        {
            MainWindow& form = f.Open();
            Child<QAction>(form, "OptHttps")->trigger();
            QVERIFY(form.close());
            QCOMPARE(IniSettings(f.IniPath()).ReadInteger("Extract", "Https", 0), 1);
        }
        {
            MainWindow& form = f.Open();
            QVERIFY(Child<QAction>(form, "OptHttps")->isChecked());
            Child<QAction>(form, "OptHttps")->trigger();
            QVERIFY(form.close());
            QCOMPARE(IniSettings(f.IniPath()).ReadInteger("Extract", "Https", 1), 0);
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

    // A rotated log in gzip, by Open and on the command line; a damaged one is reported through
    // the error routine and leaves the list as it was.
    void compressedLogs()
    {
        MainFixture f;
        const QString rotated = f.Write(
            "access.log.1",
            QByteArray::fromStdString(test::GzipBytes("x http://a/\nhttp://b/\nhttp://a/\n")));
        MainWindow& form = f.Open({rotated});
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://b/"}));

        std::string packed = test::GzipBytes("http://c/\n" + std::string(50000, 'y'));
        packed[packed.size() / 2] = static_cast<char>(packed[packed.size() / 2] ^ 0x40);
        packed.resize(packed.size() - 3);
        const QString broken = f.Write("access.log.2.gz", QByteArray::fromStdString(packed));
        f.log.openAnswers << broken;
        form.FileOpenClick();
        QCOMPARE(f.log.errors.size(), 1);
        QVERIFY(f.log.errors.at(0) ==
                    QString("Cannot read file \"%1\". Compressed data is damaged").arg(broken) ||
                f.log.errors.at(0) ==
                    QString("Cannot read file \"%1\". Compressed data ends too early").arg(broken));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://b/"}));
    }
};

QTEST_MAIN(TestOpenExtras)
#include "tst_openextras.moc"
