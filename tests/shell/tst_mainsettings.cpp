// The window's settings: what start-up applies and what closing writes.

#include "MainFixture.h"
#include "shell/IniSettings.h"

#include <QLineEdit>
#include <QTreeView>
#include <QtTest>

using namespace harvix;

namespace {

// A file that cannot be opened reads as empty, so a comparison with expected contents fails
// instead of stopping the run.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMainSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with the function of the same name without _data and runs that once for
    // each row.
    void startUpAppliesSavedValues_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::newRow("all given")
            << QByteArray("[Form]\nWidth=700\nHeight=500\nLeft=10\nTop=20\n"
                          "[Font]\nName=Liberation Serif\nSize=14\nCharset=128\nStyle=BoldItalic\n")
            << QRect(10, 20, 700, 500) << true << true;
        // 0x258 is 600 and $190 is 400, so both hex spellings must be read; Left=abc is no number
        // and must fall back to 50. Section and key names match in any case, but the style value
        // does not: "bold" must leave the font plain.
        QTest::newRow("hex forms and junk")
            << QByteArray("[form]\nwidth=0x258\nHEIGHT=$190\nLeft=abc\n[Font]\nStyle=bold\n")
            << QRect(50, 50, 600, 400) << false << false;
        // With no [Form] section at all, the frame must be the default one.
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
        QCOMPARE(form.frameGeometry(), frame);
        QCOMPARE(Child<UrlListView>(form, "ListView")->font().bold(), bold);
        QCOMPARE(Child<UrlListView>(form, "ListView")->font().italic(), italic);
        // Whole fonts are compared, so the second list must follow the first in family and size
        // too.
        QCOMPARE(Child<UrlListView>(form, "SaveListView")->font(),
                 Child<UrlListView>(form, "ListView")->font());
    }

    void closeAndRestartGiveTheSameWindow()
    {
        MainFixture f;
        f.Write("HX.ini", "[Font]\nName=Liberation Serif\nSize=14\nCharset=128\n");
        // Kept outside the block because the second window's frame is compared with it.
        QRect before;
        {
            MainWindow& form = f.Open();
            form.show();
            form.move(123, 77);
            form.resize(640, 480);
            // The file has no Style key, so the Bold read back below can come only from the font
            // set on the widget here.
            QFont font = Child<UrlListView>(form, "ListView")->font();
            font.setBold(true);
            Child<UrlListView>(form, "ListView")->setFont(font);
            before = form.frameGeometry();
            QVERIFY(form.close());
        }
        const IniSettings ini(f.IniPath());
        QCOMPARE(ini.ReadInteger("Form", "Left", 0), 123);
        QCOMPARE(ini.ReadInteger("Form", "Top", 0), 77);
        QCOMPARE(ini.ReadInteger("Font", "Charset", 0),
                 128); // carried, though Qt has no use for it
        QCOMPARE(ini.ReadText("Font", "Style", ""), std::string("Bold"));

        // This window starts from the file the first one wrote, which closes the round trip.
        MainWindow& again = f.Open();
        again.show();
        QCOMPARE(again.frameGeometry(), before);
        // Ties the frame to the position asked for, so the two frames cannot agree merely because
        // the move was ignored.
        QCOMPARE(before.topLeft(), QPoint(123, 77));
        QCOMPARE(Child<UrlListView>(again, "ListView")->font().family(),
                 QString("Liberation Serif"));
        QCOMPARE(Child<UrlListView>(again, "ListView")->font().pointSize(), 14);
        QVERIFY(Child<UrlListView>(again, "ListView")->font().bold());
        QCOMPARE(again.FontCharset(), 128);
    }

    void closeWritesTheTargetOfTheStyleInForce()
    {
        MainFixture f;
        // Both targets exist on disk, so neither can be turned down as the folder in
        // invalidTargetIsNotWritten is.
        QDir(f.dir.path()).mkdir("old");
        const QString oldFolder = f.Path("old");
        f.Write("HX.ini", QString("[Output]\nPath=%1\n").arg(oldFolder).toUtf8());
        const QString text = f.Write("list.txt", "x\n");
        MainWindow& form = f.Open();
        form.opsTextClick();
        Child<QLineEdit>(form, "Edit2")->setText(text);
        QVERIFY(form.close());
        const IniSettings ini(f.IniPath());
        QCOMPARE(QString::fromStdString(ini.ReadText("Output", "File", "")), text);
        // The folder belongs to the style not in force, so its old value must survive the save.
        QCOMPARE(QString::fromStdString(ini.ReadText("Output", "Path", "")), oldFolder);
    }

    void invalidTargetIsNotWritten()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        Child<QLineEdit>(form, "Edit2")->setText(f.Path("no-such-folder"));
        QVERIFY(form.close());
        // The fallback "unset" tells a key that was not written from one written empty.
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
        const QByteArray after = Read(f.Path("HX.ini"));
        QVERIFY(after.startsWith("; my settings\n"));
        QVERIFY(after.contains("; keep me\nColour=blue\n"));
        QVERIFY(after.contains("[Mine]\nx=1\n"));
        // The font name was not in the file before, so finding it proves that closing did write
        // and did not just leave the text alone.
        QVERIFY(after.contains("Name=Courier New\n"));
    }

    void unwritableSettingsKeepTheWindowOpen()
    {
        MainFixture f;
        // A plain file stands where the settings' folder should be, so the path cannot be created
        // whatever rights the user running the test has.
        const QString blocker = f.Write("blocker", "not a folder");
        const std::string iniPath = (blocker + "/HX.ini").toStdString();
        // Built directly, since the window needs this path instead of the fixture's. It reports
        // into the fixture's log, so f must outlive it, as the order of declaration ensures.
        MainWindow form(iniPath, {}, std::make_unique<FakeDialogs>(&f.log));
        form.show();
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(f.log.errors.size(), 1);
        QVERIFY(f.log.errors.at(0).contains(blocker + "/HX.ini"));
        QCOMPARE(Read(blocker), QByteArray("not a folder"));
    }
};

QTEST_MAIN(TestMainSettings)
#include "tst_mainsettings.moc"
