// What a new user met: the window off a scaled screen and a stored size that shrank, targets
// forgotten when the style changed, menu letters used twice, the About box in a corner, counts
// without grouping, Enter in the Input File field doing nothing.

#include "core/output/OutputFormat.h"
#include "core/settings/IniSettings.h"
#include "support/AnswerBox.h"
#include "support/MainFixture.h"
#include "ui/window/AboutBox.h"
#include "ui/window/StatusBar.h"
#include "ui/window/WindowSettings.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

using namespace harvix;

namespace {

// Tests the main window as a user meets it: where its frame is placed and stored, whether each
// output style keeps its target, and how the menus, About box, status bar and input field behave.
// A test that needs a window opens it through a MainFixture of its own, whose folder holds HX.ini,
// so nothing carries over between tests, while a second Open in one test sees what the first
// window stored. Stored settings are therefore read only after the window has closed. PlaceFrame,
// FrameToStore and StatusBar are also called directly with fixed numbers, which keeps those
// results independent of the real screen.
QString Describe(const QRect& r)
{
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Reads the target from HX.ini itself, not from the window. The fallback "(none)" is what a test
// sees when the style has no key there.
QString StoredTarget(const MainFixture& f, const OutputFormat& format)
{
    return QString::fromStdString(
        IniSettings(f.IniPath()).ReadText("Output", std::string(format.SettingsKey()), "(none)"));
}

// The object name of the style's menu action, in the form Child needs to find and trigger it.
QString MenuName(const OutputFormat& format)
{
    return QString::fromStdString(std::string(format.MenuObjectName()));
}

// A target `format` can take, made in the test folder.
QString MakeTarget(MainFixture& f, const OutputFormat& format)
{
    // The settings key doubles as the file or folder name.
    const QString name = QString::fromStdString(std::string(format.SettingsKey()));
    switch (format.Target()) {
    case TargetKind::Folder:
        // The folder has to exist before its path is used as a target, so it is made here.
        QDir(f.dir.path()).mkdir(name);
        return f.Path(name);
    case TargetKind::ExistingFile:
        return f.Write(name + ".txt", "x\n");
    case TargetKind::NewOrExistingFile:
        return f.Path(name + " new.html"); // not there yet: saving makes it
    }
    // Reached only if Target() holds none of the kinds above; the empty path then fails the
    // TargetValid check in the test.
    return {};
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data runs first and fills
// the table for the slot of the same name, which is then called once per row.
class TestNewUser : public QObject
{
    Q_OBJECT

private slots:
    // ---- the frame ------------------------------------------------------------------------

    void frameIsPlacedWhollyOnAScreen_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("placed");
        // Two screens side by side; the first is the primary.
        QTest::newRow("fits: kept") << QRect(50, 50, 600, 400) << QRect(50, 50, 600, 400);
        // The size fits, so only the position changes: 600 + 300 would end at 900, and 800 - 300
        // gives 500.
        QTest::newRow("off the right") << QRect(600, 50, 300, 200) << QRect(500, 50, 300, 200);
        // The same rule downwards: 500 + 200 passes 600, so the top becomes 400.
        QTest::newRow("off the bottom") << QRect(50, 500, 300, 200) << QRect(50, 400, 300, 200);
        QTest::newRow("off the top left") << QRect(-100, -30, 300, 200) << QRect(0, 0, 300, 200);
        // The width is cut to the screen's 800, which forces left to 0. The height of 560 fits and
        // is kept, but 65 + 560 = 625 passes 600, so the top moves up to 40.
        QTest::newRow("too wide") << QRect(75, 65, 1100, 560) << QRect(0, 40, 800, 560);
        QTest::newRow("too large") << QRect(10, 10, 900, 700) << QRect(0, 0, 800, 600);
        // The second screen ends at 800 + 1224 = 2024, so a frame 600 wide goes to 2024 - 600 =
        // 1424.
        QTest::newRow("mostly on the second")
            << QRect(1700, 100, 600, 400) << QRect(1424, 100, 600, 400);
        // A frame that touches no screen keeps its size and ends up in the corner of the first
        // screen nearest to it: 800 - 300 and 600 - 200.
        QTest::newRow("nowhere: the primary")
            << QRect(5000, 5000, 300, 200) << QRect(500, 400, 300, 200);
        // A size below the minimum of 100 by 100 is raised to it, and the position stays.
        QTest::newRow("too small") << QRect(50, 50, 10, 10) << QRect(50, 50, 100, 100);
    }

    void frameIsPlacedWhollyOnAScreen()
    {
        QFETCH(QRect, saved);
        QFETCH(QRect, placed);
        const QList<QRect> screens = {QRect(0, 0, 800, 600), QRect(800, 0, 1224, 768)};
        // The last argument is the smallest size allowed. The order of the screens matters, since
        // the first one takes frames that lie nowhere.
        const QRect got = PlaceFrame({saved.x(), saved.y(), saved.width(), saved.height()}, screens,
                                     QSize(100, 100));
        QCOMPARE(got, placed);
    }

    // A window that did not fit keeps, in HX.ini, the size it was saved with, so a later start
    // on a larger screen or at scale 1 gets it back; run also at QT_SCALE_FACTOR=1.5.
    void savedFrameSurvivesARunOnASmallerScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // A third wider than the screen, so it can never fit: 1200 pixels of screen give 1600.
        const int width = screen.width() * 4 / 3;
        // The height fits by itself, but from Top=40 the frame would end 20 pixels too low on a
        // screen that starts at 0. Both the size and the position therefore have to be corrected.
        const int height = screen.height() - 20;
        MainFixture f;
        f.Write("HX.ini", QString("[Form]\nWidth=%1\nHeight=%2\nLeft=60\nTop=40\n")
                              .arg(width)
                              .arg(height)
                              .toLatin1());
        {
            MainWindow& form = f.Open();
            form.show();
            // The frame's real place and borders are known only once the window system shows the
            // window.
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            const QRect frame = form.frameGeometry();
            QVERIFY2(screen.contains(frame),
                     qPrintable(Describe(frame) + " not within " + Describe(screen)));
            QVERIFY(form.close());
        }
        const IniSettings ini(f.IniPath());
        // These are the numbers written at the start, not the corrected frame. The fallback of 0
        // makes a lost Width or Height fail too.
        QCOMPARE(ini.ReadInteger("Form", "Width", 0), width);
        QCOMPARE(ini.ReadInteger("Form", "Height", 0), height);
        QCOMPARE(ini.ReadInteger("Form", "Left", 0), 60);
        QCOMPARE(ini.ReadInteger("Form", "Top", 0), 40);
    }

    // FrameToStore takes the frame read from the settings, the frame it was placed at and the
    // frame at closing. It returns the first one unless the user really moved or sized the window.
    void frameToStore()
    {
        const SavedFrame saved{60, 40, 1100, 560};
        const QRect placed(0, 40, 800, 560);
        const SavedFrame same = FrameToStore(saved, placed, placed);
        QCOMPARE(QRect(same.left, same.top, same.width, same.height), QRect(60, 40, 1100, 560));
        // Differences of one or two pixels, as scaling can cause by rounding, do not count as a
        // move.
        const SavedFrame rounded = FrameToStore(saved, placed, QRect(1, 39, 799, 562));
        QCOMPARE(QRect(rounded.left, rounded.top, rounded.width, rounded.height),
                 QRect(60, 40, 1100, 560));
        // Ten pixels do count. The whole closing frame is stored then, so the width becomes 800
        // and the saved 1100 is given up.
        const SavedFrame moved = FrameToStore(saved, placed, QRect(10, 40, 800, 560));
        QCOMPARE(QRect(moved.left, moved.top, moved.width, moved.height), QRect(10, 40, 800, 560));
    }

    // ---- targets --------------------------------------------------------------------------

    // Each style keeps its own target through a switch to another style and back, and through
    // Exit and start.
    void everyStyleKeepsItsTarget_data()
    {
        QTest::addColumn<int>("style"); // in OutputFormats()
        for (int i = 0; i < int(OutputFormats().size()); ++i)
            QTest::newRow(std::string(OutputFormats()[std::size_t(i)]->Name()).c_str()) << i;
    }

    void everyStyleKeepsItsTarget()
    {
        QFETCH(int, style);
        const OutputFormat& format = *OutputFormats()[std::size_t(style)];
        // Some style other than the tested one: the second for the first, and the first for all
        // the rest.
        const OutputFormat& other = *OutputFormats()[std::size_t(style == 0 ? 1 : 0)];
        MainFixture f;
        const QString target = MakeTarget(f, format);
        QVERIFY(format.TargetValid(target.toStdString()));
        {
            MainWindow& form = f.Open();
            // The style is chosen before the text is set, because Edit2 shows the target of the
            // current style.
            Child<QAction>(form, MenuName(format))->trigger();
            auto* edit = Child<QLineEdit>(form, "Edit2");
            // setText emits textChanged but not textEdited, so the target must be remembered
            // without any typing.
            edit->setText(target);
            Child<QAction>(form, MenuName(other))->trigger();
            // Shows that the switch replaced the text; otherwise the comparison after switching
            // back would prove nothing.
            QVERIFY(edit->text() != target);
            Child<QAction>(form, MenuName(format))->trigger();
            QCOMPARE(edit->text(), target);
            // Closed in another style, the target is stored all the same.
            Child<QAction>(form, MenuName(other))->trigger();
            QVERIFY(form.close());
        }
        QCOMPARE(StoredTarget(f, format), target);
        MainWindow& again = f.Open();
        // Going through the other style first makes a switch fill the field, whichever style the
        // window started in.
        Child<QAction>(again, MenuName(other))->trigger();
        Child<QAction>(again, MenuName(format))->trigger();
        QCOMPARE(Child<QLineEdit>(again, "Edit2")->text(), target);
    }

    // Keys of styles not used stay out of HX.ini; those there keep their meaning.
    void onlyUsedStylesWriteTheirKeys()
    {
        MainFixture f;
        QDir(f.dir.path()).mkdir("out");
        const QString folder = f.Path("out");
        const QString text = f.Write("list.txt", "x\n");
        f.Write("HX.ini", QString("[Output]\nPath=%1\nFile=%2\n").arg(folder, text).toUtf8());
        {
            MainWindow& form = f.Open();
            // The window starts in the style that uses Path, so the folder is shown before any
            // switch.
            QCOMPARE(Child<QLineEdit>(form, "Edit2")->text(), folder);
            Child<QAction>(form, "opsText")->trigger();
            QCOMPARE(Child<QLineEdit>(form, "Edit2")->text(), text);
            QVERIFY(form.close());
        }
        // Runs over all styles, so a newly added one is covered too and must leave no key while
        // unused.
        for (const OutputFormat* format : OutputFormats()) {
            const QString stored = StoredTarget(f, *format);
            if (format->Name() == "ShortCutFile")
                QCOMPARE(stored, folder);
            else if (format->Name() == "TextFile")
                QCOMPARE(stored, text);
            else
                QCOMPARE(stored, QString("(none)"));
        }
    }

    // ---- small ones -----------------------------------------------------------------------

    // Within each menu every entry's letter is its own, so each can be reached by it.
    void menuLettersAreUnique()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        QList<QMenu*> menus = form.findChildren<QMenu*>();
        // Guards against a search that finds no menus, with which the loop would pass having
        // checked almost nothing.
        QVERIFY(menus.size() >= 5);
        menus << nullptr; // the menu bar itself
        for (QMenu* menu : menus) {
            const QList<QAction*> actions = menu ? menu->actions() : form.menuBar()->actions();
            QMap<QChar, QString> taken;
            for (const QAction* action : actions) {
                const QString text = action->text();
                // The letter is the character after a single ampersand.
                const qsizetype at = text.indexOf(QRegularExpression("&[^&]"));
                if (action->isSeparator() || at < 0)
                    continue;
                // Case is dropped because the keyboard does not tell &A from &a in a menu.
                const QChar letter = text.at(at + 1).toLower();
                QVERIFY2(!taken.contains(letter),
                         qPrintable(QString("\"%1\" and \"%2\" share %3")
                                        .arg(taken.value(letter), text, letter)));
                taken.insert(letter, text);
            }
        }
    }

    // The box is modal, so its place is read in the second callback while it is open, and accept()
    // lets the trigger return.
    void aboutBoxIsCentredOnTheWindow()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QPoint at;
        QSize frame;
        QVERIFY(
            harvix::test::AnswerBox<AboutBox>([&] { Child<QAction>(form, "HelpAbout")->trigger(); },
                                              [&](AboutBox& box) {
                                                  at = box.pos();
                                                  frame = box.frameGeometry().size();
                                                  box.accept();
                                              }));
        // Both sides use frame sizes, title bar included. A box 300 wide over a window 800 wide at
        // left 100 belongs at (800 - 300) / 2 + 100 = 350.
        const QRect main = form.frameGeometry();
        QCOMPARE(at, QPoint((main.width() - frame.width()) / 2 + main.left(),
                            (main.height() - frame.height()) / 2 + main.top()));
    }

    void statusBarGroupsTheCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // Zero is shown as words in quotes, not as a number.
        QTest::newRow("none") << 0 << " \"No Item\"";
        // The plural stays even for one, and the leading space is part of the text.
        QTest::newRow("one") << 1 << " 1 Items";
        QTest::newRow("999") << 999 << " 999 Items";
        QTest::newRow("1,000") << 1000 << " 1,000 Items";
        QTest::newRow("300,000") << 300000 << " 300,000 Items";
        QTest::newRow("millions") << 12345678 << " 12,345,678 Items";
    }

    void statusBarGroupsTheCount()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        StatusBar bar;
        bar.Show("ShortCutFile", count);
        QCOMPARE(bar.PanelText(1), text);
    }

    // Enter in the Input File field reads the file typed, as Browse and OK on it would.
    void enterInInputFileOpensIt()
    {
        MainFixture f;
        const QString log = f.Write("typed.log", "http://a/\nhttp://b/\n");
        MainWindow& form = f.Open();
        form.show();
        auto* edit = Child<QLineEdit>(form, "Edit1");
        edit->setFocus();
        QTest::keyClicks(edit, log);
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(WaitForJobs(form)); // read in the background
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()),
                 (QStringList{"http://a/", "http://b/"}));
        QVERIFY(f.log.errors.isEmpty());

        // The old path is selected so that typing replaces it.
        edit->selectAll();
        QTest::keyClicks(edit, f.Path("missing.log"));
        // Key_Enter is the keypad's key, where Key_Return above is the main one; both must start
        // the reading.
        QTest::keyClick(edit, Qt::Key_Enter);
        QVERIFY(WaitForJobs(form));
        QCOMPARE(f.log.errors.size(), 1);
        QVERIFY(f.log.errors.at(0).contains(f.Path("missing.log")));
        // A file that cannot be read leaves the two addresses found before in place.
        QCOMPARE(form.Lists().Found().Count(), 2);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestNewUser)
#include "tst_newuser.moc"
