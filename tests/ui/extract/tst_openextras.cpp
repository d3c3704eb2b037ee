// What the window's Open gained over time: https://, full and cleaned addresses on request
// (kept in HX.ini), compressed logs read as their text, and a filter for them in the open
// dialog.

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
        QVERIFY(f.Read(form, log));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://p/"});
        Choose(form, "FileClear");
        Child<QAction>(form, "OptHttps")->trigger();
        QVERIFY(f.Read(form, log));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"https://s/", "http://p/", "https://t/"}));
    }

    // Full addresses and cleaned ones are entries of their own, off at start.
    void fullAndCleanEntries()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        QStringList option;
        for (QAction* a : Child<QMenu>(form, "N3")->actions())
            option << a->text();
        QVERIFY(option.contains("F&ull Addresses"));
        QVERIFY(option.contains("&Clean Addresses"));
        for (const char* name : {"OptFullUrls", "OptCleanUrls"}) {
            QVERIFY(Child<QAction>(form, name)->isCheckable());
            QVERIFY(!Child<QAction>(form, name)->isChecked());
        }
    }

    // On, addresses are taken whole (and with https, the earliest of either scheme); cleaned,
    // spellings of one page are one item, in the place of the first, with the counts added.
    void fullAndCleanAddresses()
    {
        MainFixture f;
        const QString log = f.Write("a.log", "see http://a.example/p#frag.\n"
                                             "{\"u\":\"http:\\/\\/b.example\\/x?utm_source=1\"}\n"
                                             "HTTP://B.Example:80/x\n");
        MainWindow& form = f.Open();
        QVERIFY(f.Read(form, log));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), QStringList{"http://a.example/p"});
        Choose(form, "FileClear");
        Child<QAction>(form, "OptFullUrls")->trigger();
        QVERIFY(f.Read(form, log));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a.example/p#frag", "http://b.example/x?utm_source=1",
                              "HTTP://B.Example:80/x"}));
        Choose(form, "FileClear");
        Child<QAction>(form, "OptCleanUrls")->trigger();
        QVERIFY(f.Read(form, log));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a.example/p#frag", "http://b.example/x"}));
        QCOMPARE(form.Lists().Found().Items().at(1).count, 2u);
        QCOMPARE(std::uint64_t{form.Lists().Found().Items().at(1).line}, std::uint64_t{2});
    }

    // A UTF-16 log with its mark is read as text, also gzipped.
    void utf16LogIsText()
    {
        MainFixture f;
        const QByteArray text("\xfe\xff\0h\0t\0t\0p\0:\0/\0/\0a\0/\0\n\0h\0t\0t\0p\0:\0/\0/\0b",
                              38);
        const QString plain = f.Write("u.log", text);
        const QString packed = f.Write(
            "v.log.gz", QByteArray::fromStdString(harvix::test::GzipBytes(text.toStdString())));
        MainWindow& form = f.Open();
        QVERIFY(f.Read(form, plain));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://b"}));
        Choose(form, "FileClear");
        QVERIFY(f.Read(form, packed));
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://b"}));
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
    }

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
        Choose(form, "FileOpen");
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
