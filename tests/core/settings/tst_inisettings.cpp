/*
 * Pins down how an INI settings file is read and rewritten, and where that file is placed. Most
 * tests put exact bytes into a file in a fresh folder, call IniSettings on its path, then compare
 * both the value read and the raw bytes left on disk, so an unwanted change elsewhere in the file
 * shows up too. Writes report through a result that MessageOf turns into text; an empty text is
 * taken as success, and refusals are compared with their wording. The table tests get their rows
 * from the slot of the same name ending in _data, which Qt Test runs first.
 */
#include "core/settings/IniSettings.h"
#include "core/settings/SettingsPath.h"
#include "support/ErrorMessage.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace harvix;
using harvix::test::ReadAll;
using harvix::test::WriteAll;

namespace {

// Gives the file's content untranslated: without QIODevice::Text no line break is converted. A
// file that can't be opened yields a marker text instead of an empty string, so a missing file is
// not mistaken for an empty one in a comparison.
std::string Bytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll().toStdString();
}

// Replaces the whole file with exactly these bytes, NULs included, since the length comes from the
// string and not from a terminator. The file is closed when the function returns, so the code
// under test sees all of it. The check macros return from the function they stand in, which is why
// this one returns void and why a failure here ends only the helper, not the calling test.
void Put(const QString& path, const std::string& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // QCOMPARE wants both sides to have the same type, hence the casts of the size to the qint64
    // that write() returns. A short write fails here.
    QCOMPARE(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
             static_cast<qint64>(bytes.size()));
}

std::string Std(const QString& text)
{
    return text.toStdString();
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them as tests, apart from
// init() and the _data slots, which it calls around them.
class TestIniSettings : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests of one run and deleted with its content when the test object goes. Tests
    // stay apart through the numbered folders that init() makes inside it.
    QTemporaryDir m_dir;
    QString m_ini; // fresh per test

private slots:
    // Runs before each test function and before each row of a table, so a row can't see the file
    // an earlier one left. Only the folder is created: m_ini names a file that does not exist yet,
    // which the tests for missing files and for creating one depend on.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Static, so the count goes on from call to call: the first test gets folder 1, the next
        // folder 2.
        static int counter = 0;
        const QString folder = m_dir.filePath(QString::number(++counter));
        QVERIFY(QDir().mkpath(folder));
        m_ini = folder + "/HX.ini";
    }

    void parseInteger_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("expected");
        // Stands for "rejected". It must equal the default passed in parseInteger(), and no
        // accepted row may expect it, or a rejected text could not be told from a parsed one.
        const int def = 4242;
        QTest::newRow("0x lower") << QByteArray("0x258") << 600;
        QTest::newRow("0X upper") << QByteArray("0X258") << 600;
        QTest::newRow("dollar") << QByteArray("$258") << 600;
        QTest::newRow("hex digits any case") << QByteArray("$aBcD") << 0xABCD;
        QTest::newRow("0x0") << QByteArray("0x0") << 0;
        // Hex is taken as a 32-bit pattern and stored in a signed int: FFFFFFFF is -1 and 80000000
        // is INT_MIN. Decimal numbers do not wrap like this; 2147483648, the same value as
        // 0x80000000, gives the default below.
        QTest::newRow("hex 32-bit pattern wraps") << QByteArray("$FFFFFFFF") << -1;
        QTest::newRow("0x 32-bit pattern wraps") << QByteArray("0x80000000") << INT_MIN;
        // The limit is on the value, not on the number of digits: twelve digits with the value 1
        // pass, while the nine digits of $100000000, which is 2 to the power of 32, do not.
        QTest::newRow("hex leading zeros") << QByteArray("$000000000001") << 1;
        QTest::newRow("hex beyond 32 bits") << QByteArray("$100000000") << def;
        QTest::newRow("dollar alone") << QByteArray("$") << def;
        QTest::newRow("0x alone") << QByteArray("0x") << def;
        QTest::newRow("0x bad digit") << QByteArray("0xg") << def;
        // A sign goes with decimal digits only; neither after the hex prefix nor before it is it
        // accepted.
        QTest::newRow("sign after 0x") << QByteArray("0x-5") << def;
        QTest::newRow("sign before dollar") << QByteArray("-$10") << def;
        QTest::newRow("x without 0") << QByteArray("x10") << def;
        QTest::newRow("letters") << QByteArray("abc") << def;
        QTest::newRow("empty") << QByteArray("") << def;
        QTest::newRow("negative") << QByteArray("-5") << -5;
        QTest::newRow("plus") << QByteArray("+7") << 7;
        QTest::newRow("leading zeros") << QByteArray("007") << 7;
        QTest::newRow("minus zero") << QByteArray("-0") << 0;
        QTest::newRow("sign alone") << QByteArray("-") << def;
        QTest::newRow("two signs") << QByteArray("+-1") << def;
        // The parser itself trims nothing. Blanks around a value in a file are removed before it
        // gets there, as the row with "Width =  -12" in readIntegerFromFile_data() shows.
        QTest::newRow("leading blank") << QByteArray(" 12") << def;
        QTest::newRow("trailing blank") << QByteArray("12 ") << def;
        // The whole text has to be a number: 12px does not count as 12, nor 1e3 as 1 or 1000.
        QTest::newRow("trailing junk") << QByteArray("12px") << def;
        QTest::newRow("exponent") << QByteArray("1e3") << def;
        QTest::newRow("int max") << QByteArray("2147483647") << INT_MAX;
        QTest::newRow("int max + 1") << QByteArray("2147483648") << def;
        QTest::newRow("int min") << QByteArray("-2147483648") << INT_MIN;
        QTest::newRow("int min - 1") << QByteArray("-2147483649") << def;
        QTest::newRow("huge") << QByteArray("99999999999999999999999") << def;
    }

    void parseInteger()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, expected);
        // Calls the parser directly, without a file, so that blanks and odd characters reach it
        // exactly as the row has them.
        QCOMPARE(ParseIniInteger(text.toStdString(), 4242), expected);
    }

    void readIntegerFromFile_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("expected");
        // Expecting 600 here proves nothing by itself, because the default in
        // readIntegerFromFile() is 600 as well; the row with -12 is the one that shows a value
        // really coming from the file.
        QTest::newRow("0x") << QByteArray("Width=0x258") << 600;
        QTest::newRow("dollar") << QByteArray("Width=$258") << 600;
        QTest::newRow("blanks around are the line's") << QByteArray("Width =  -12 \t") << -12;
        QTest::newRow("abc") << QByteArray("Width=abc") << 600;
        QTest::newRow("empty") << QByteArray("Width=") << 600;
        // Without an equals sign the line is no key at all, so the 700 in it is not picked up.
        QTest::newRow("no equals sign") << QByteArray("Width 700") << 600;
    }

    void readIntegerFromFile()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, expected);
        // The line under test sits between a section head and another key, so a line that is taken
        // apart wrongly can't hide at the end of the file.
        Put(m_ini, "[Form]\n" + line.toStdString() + "\nHeight=1\n");
        QCOMPARE(IniSettings(Std(m_ini)).ReadInteger("Form", "Width", 600), expected);
    }

    void defaultsWhenMissing()
    {
        // Building the object on a path with no file must work; the reads then fall back to their
        // defaults.
        const IniSettings missing(Std(m_ini));
        QCOMPARE(missing.ReadText("Font", "Name", "Courier New"), std::string("Courier New"));
        QCOMPARE(missing.ReadInteger("Form", "Width", 600), 600);
        QVERIFY(!QFileInfo::exists(m_ini)); // reading creates nothing

        Put(m_ini, "[Form]\nWidth=800\n");
        const IniSettings ini(Std(m_ini));
        QCOMPARE(ini.ReadInteger("Form", "Height", 400), 400);
        // Width exists, but in [Form]. A key of the same name in another section must not be used
        // in place of the default.
        QCOMPARE(ini.ReadInteger("FolderBox", "Width", 300), 300);
        QCOMPARE(ini.ReadText("Output", "Path", ""), std::string());
        // The same default of 600 as above, but now the file has a value, and 800 has to win.
        QCOMPARE(ini.ReadInteger("Form", "Width", 600), 800);
    }

    // Section and key names match without regard to case, whichever side has the odd spelling. The
    // value keeps its case.
    void caseInsensitiveNames()
    {
        Put(m_ini, "[FoRm]\nwIdTh=640\n[font]\nNAME=Courier New\n");
        const IniSettings ini(Std(m_ini));
        QCOMPARE(ini.ReadInteger("Form", "Width", 0), 640);
        QCOMPARE(ini.ReadInteger("FORM", "width", 0), 640);
        QCOMPARE(ini.ReadText("Font", "Name", ""), std::string("Courier New"));
    }

    // The object holds no copy of the content: it is built before the file exists and still sees
    // both versions put there afterwards. Keeping the parsed file between calls would make the
    // second read return 1.
    void eachCallReadsTheFile()
    {
        const IniSettings ini(Std(m_ini));
        Put(m_ini, "[Form]\nWidth=1\n");
        QCOMPARE(ini.ReadInteger("Form", "Width", 0), 1);
        Put(m_ini, "[Form]\nWidth=2\n");
        QCOMPARE(ini.ReadInteger("Form", "Width", 0), 2);
    }

    // A value read back is cut to its first 1023 bytes. 1023 and 1024 lie on either side of the
    // edge: the first comes back whole, the second loses one byte.
    void valueCap_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("seen");
        QTest::newRow("1022") << 1022 << 1022;
        QTest::newRow("1023") << 1023 << 1023;
        QTest::newRow("1024") << 1024 << 1023;
        QTest::newRow("5000") << 5000 << 1023;
    }

    void valueCap()
    {
        QFETCH(int, length);
        QFETCH(int, seen);
        std::string value;
        // Running through the alphabet makes a wrong cut visible. With 1024 bytes the lost one has
        // index 1023, and 1023 % 26 is 9, so it is a 'j'; a value of one repeated letter would
        // show the wrong length but not which end was cut.
        for (int i = 0; i < length; ++i)
            value += static_cast<char>('a' + i % 26);
        Put(m_ini, "[Output]\nPath=" + value + "\n");
        QCOMPARE(IniSettings(Std(m_ini)).ReadText("Output", "Path", ""),
                 value.substr(0, static_cast<std::size_t>(seen)));
    }

    void bytesAreNotDecoded()
    {
        // Shift-JIS "デスクトップ" and a byte sequence that is no valid UTF-8.
        const std::string sjis = "/home/u/\x83\x66\x83\x58\x83\x4e\x83\x67\x83\x62\x83\x76";
        // The bytes FF and FE occur nowhere in UTF-8, and 80 can't stand alone there, so a round
        // trip through a decoded string would replace them.
        const std::string raw = "a\xff\xfe\x80z";
        IniSettings ini(Std(m_ini));
        QCOMPARE(MessageOf(ini.WriteText("Output", "Path", sjis)), std::string());
        QCOMPARE(MessageOf(ini.WriteText("Font", "Name", raw)), std::string());
        QCOMPARE(ini.ReadText("Output", "Path", ""), sjis);
        QCOMPARE(ini.ReadText("Font", "Name", ""), raw);
        // Compares the raw file as well, since a conversion undone on reading would pass the two
        // checks above. The second section is set off from the first by a blank line.
        QCOMPARE(Bytes(m_ini), "[Output]\nPath=" + sjis + "\n\n[Font]\nName=" + raw + "\n");
    }

    // A write changes the value's own line or adds the key's line (or a new section at the end
    // of the text), and leaves every other byte as it was: comments, blank lines, lines that
    // are neither sections, keys nor comments, line breaks of any kind, bytes after a NUL.
    // Written three times, the file does not change again.
    void writeChangesOnlyThatLine_data()
    {
        // The before and after columns are whole files. The section and key columns are spelled as
        // the caller would pass them, which may differ in case from the file.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("after");
        // Traps for a careless rewrite: blanks around the equals sign and after the value, a line
        // that is no key, a section head without its bracket, and a second Width in [Notes] that
        // must stay 1.
        const QByteArray hand = "; Harvix settings\n"
                                "; kept by hand - keep these lines\n"
                                "\n"
                                "[Form]\n"
                                "Width = 600  \n"
                                "Height=400\n"
                                "; where the window opens\n"
                                "Left=50\n"
                                "this line is neither\n"
                                "[broken section\n"
                                "Top=50\n"
                                "\n"
                                "; my own notes\n"
                                "[Notes]\n"
                                "todo = look at the proxy logs\n"
                                "Width=1\n"
                                "\n"
                                "; last comment\n"
                                "# and one more\n";
        QByteArray handAfter = hand;
        // Only the three digits change; the blanks on both sides of the value stay, although
        // reading would trim them.
        handAfter.replace("Width = 600  ", "Width = 800  ");
        QTest::newRow("hand-edited file")
            << hand << QByteArray("form") << QByteArray("WIDTH") << QByteArray("800") << handAfter;
        QByteArray handNewKey = hand;
        // The broken head does not end [Form], so Top=50 is still its last key. The new line goes
        // right after it, before the blank line and the note that lead over to [Notes].
        handNewKey.replace("Top=50\n", "Top=50\nStyle=Bold\n");
        QTest::newRow("new key after the section's last key")
            << hand << QByteArray("Form") << QByteArray("Style") << QByteArray("Bold")
            << handNewKey;
        // The closing comment stays where it is; the new section follows it after one blank line.
        QTest::newRow("new section at the end of the text")
            << QByteArray("[Form]\nWidth=600\n\n; closing words\n") << QByteArray("FolderBox")
            << QByteArray("Width") << QByteArray("300")
            << QByteArray("[Form]\nWidth=600\n\n; closing words\n\n[FolderBox]\nWidth=300\n");
        QTest::newRow("comments only")
            << QByteArray("; one\n; two\n") << QByteArray("Form") << QByteArray("Width")
            << QByteArray("1") << QByteArray("; one\n; two\n\n[Form]\nWidth=1\n");
        // The last line first gets the break it lacks, then come the blank line and the section.
        // Without that break the head would become part of the comment.
        QTest::newRow("last line without a break")
            << QByteArray("; one\n\n# two") << QByteArray("Form") << QByteArray("Width")
            << QByteArray("1") << QByteArray("; one\n\n# two\n\n[Form]\nWidth=1\n");
        // The break is put between the two keys, and the file still ends without one, as it did
        // before.
        QTest::newRow("key in a last line without a break")
            << QByteArray("[Form]\nWidth=1") << QByteArray("Form") << QByteArray("Top")
            << QByteArray("2") << QByteArray("[Form]\nWidth=1\nTop=2");
        // The added line takes the CR LF of the file instead of bringing in a lone LF.
        QTest::newRow("CR LF file keeps CR LF")
            << QByteArray("; note\r\n[Form]\r\nWidth=600\r\n\r\n; end\r\n") << QByteArray("Form")
            << QByteArray("Height") << QByteArray("400")
            << QByteArray("; note\r\n[Form]\r\nWidth=600\r\nHeight=400\r\n\r\n; end\r\n");
        // A lone CR ends a line here, and a backslash before it does not join the next line to the
        // comment. If it did, [Form] would vanish into the comment and be added again.
        QTest::newRow("CR-only comments ending in a backslash")
            << QByteArray("; a \\\r; b \\\r[Form]\rWidth=1\r; c \\\r") << QByteArray("Form")
            << QByteArray("Width") << QByteArray("2")
            << QByteArray("; a \\\r; b \\\r[Form]\rWidth=2\r; c \\\r");
        // Reading returns the first of two equal keys, so changing the later one would leave the
        // value read at 1.
        QTest::newRow("repeated key: the first one, which is read")
            << QByteArray("[Form]\nWidth=1\nHeight=5\nwidth=2\n") << QByteArray("Form")
            << QByteArray("Width") << QByteArray("3")
            << QByteArray("[Form]\nWidth=3\nHeight=5\nwidth=2\n");
        QTest::newRow("repeated section: into its first block")
            << QByteArray("[Form]\nWidth=1\n[Font]\nSize=2\n[form]\nTop=3\n") << QByteArray("Form")
            << QByteArray("Left") << QByteArray("4")
            << QByteArray("[Form]\nWidth=1\nLeft=4\n[Font]\nSize=2\n[form]\nTop=3\n");
        // A NUL damages its line alone: the section after it is still found and written to,
        // not added a second time.
        QTest::newRow("section after a line with a NUL")
            << QByteArray("[Form]\nWidth=1\0x\n[Font]\nSize=9\n", 31) << QByteArray("Font")
            << QByteArray("Size") << QByteArray("12")
            << QByteArray("[Form]\nWidth=1\0x\n[Font]\nSize=12\n", 32);
        // A line holding just a NUL does not end the section either: the new key still goes after
        // Size=9, the last key. The explicit lengths are needed because QByteArray would otherwise
        // stop at the NUL.
        QTest::newRow("new key after a line with a NUL")
            << QByteArray("[Font]\n\0\nSize=9\n", 16) << QByteArray("Font") << QByteArray("Name")
            << QByteArray("Sans") << QByteArray("[Font]\n\0\nSize=9\nName=Sans\n", 26);
        QTest::newRow("a section line with a NUL is no section")
            << QByteArray("[Form]\nWidth=1\n\0[Output]\nPath=/x\n", 33) << QByteArray("Output")
            << QByteArray("Path") << QByteArray("/y")
            << QByteArray("[Form]\nWidth=1\n\0[Output]\nPath=/x\n\n[Output]\nPath=/y\n", 51);
        // The three signature bytes before the first head must not keep [Form] from being
        // recognised; otherwise a second [Form] would be added at the end.
        QTest::newRow("signature kept")
            << QByteArray("\xEF\xBB\xBF[Form]\nWidth=600\n") << QByteArray("Form")
            << QByteArray("Width") << QByteArray("700")
            << QByteArray("\xEF\xBB\xBF[Form]\nWidth=700\n");
        QTest::newRow("empty value")
            << QByteArray("[Output]\nPath=\nFile=a\n") << QByteArray("Output") << QByteArray("Path")
            << QByteArray("/p") << QByteArray("[Output]\nPath=/p\nFile=a\n");
    }

    void writeChangesOnlyThatLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, after);
        Put(m_ini, before.toStdString());
        IniSettings ini(Std(m_ini));
        // The first round may insert a line or a section. The next two must find what it wrote and
        // leave the file alone; a key that is added but not found again would pile up here.
        for (int round = 1; round <= 3; ++round) {
            QCOMPARE(MessageOf(ini.WriteText(section.toStdString(), key.toStdString(),
                                             value.toStdString())),
                     std::string());
            QCOMPARE(QByteArray::fromStdString(Bytes(m_ini)), after);
        }
        QCOMPARE(ini.ReadText(section.toStdString(), key.toStdString(), "?"), value.toStdString());
    }

    // Starts with no file and lets it grow by single writes, checking the layout in between: a key
    // of a known section joins that section, a new section comes after a blank line.
    void writeCreatesFileSectionAndKey()
    {
        IniSettings ini(Std(m_ini));
        QCOMPARE(MessageOf(ini.WriteInteger("Form", "Width", 640)), std::string());
        QCOMPARE(Bytes(m_ini), std::string("[Form]\nWidth=640\n"));
        QCOMPARE(MessageOf(ini.WriteInteger("Form", "Height", -480)), std::string());
        QCOMPARE(MessageOf(ini.WriteText("Output", "Path", "/tmp/out dir")), std::string());
        // Changes the first key when later lines and another section already follow it, so the
        // value grows in place and the rest moves along.
        QCOMPARE(MessageOf(ini.WriteText("Form", "Width", "0x10")), std::string());
        QCOMPARE(Bytes(m_ini),
                 std::string("[Form]\nWidth=0x10\nHeight=-480\n\n[Output]\nPath=/tmp/out dir\n"));
        // The text 0x10 is stored as given and becomes 16 only when read as an integer.
        QCOMPARE(ini.ReadInteger("Form", "Width", 0), 16);
    }

    // Names already in the file keep their capitals even if the caller spells them otherwise. A
    // new key has no earlier spelling, so Size is written as passed, under the existing [FONT].
    void writeKeepsFileSpellingOfNames()
    {
        Put(m_ini, "[FONT]\nNAME=Courier New\n");
        IniSettings ini(Std(m_ini));
        QCOMPARE(MessageOf(ini.WriteText("font", "name", "Liberation Mono")), std::string());
        QCOMPARE(MessageOf(ini.WriteInteger("Font", "Size", 12)), std::string());
        QCOMPARE(Bytes(m_ini), std::string("[FONT]\nNAME=Liberation Mono\nSize=12\n"));
    }

    void lineBreakInValueIsRefused_data()
    {
        QTest::addColumn<QByteArray>("value");
        // Written as it is, this value would end its line early and plant a [Form] section with a
        // Width of its own in the file.
        QTest::newRow("LF") << QByteArray("/tmp/a\n[Form]\nWidth=1");
        QTest::newRow("CR") << QByteArray("/tmp/a\rb");
        QTest::newRow("NUL") << QByteArray("/tmp/a\0b", 8);
    }

    void lineBreakInValueIsRefused()
    {
        QFETCH(QByteArray, value);
        const std::string old = "[Output]\nPath=/home/u\n";
        Put(m_ini, old);
        IniSettings ini(Std(m_ini));
        // The length is passed along because a string built from the pointer alone would end at
        // the NUL, and that row would then test a harmless value.
        const std::string error = MessageOf(
            ini.WriteText("Output", "Path", std::string(value.constData(), value.size())));
        // Only the start of the message is fixed; the reason after it is left open.
        QVERIFY(error.starts_with("Cannot write file \"" + Std(m_ini) + "\". "));
        QCOMPARE(Bytes(m_ini), old);
    }

    // A read-only settings file stays as it is, for root too; a writable one keeps its owner,
    // group and mode.
    void readOnlyFileIsRefusedOthersKeepOwner()
    {
        const std::string old = "[Form]\nWidth=600\n";
        Put(m_ini, old);
        const std::string path = Std(m_ini);
        IniSettings ini(path);
        // Mode bits alone do not keep root from opening a file for writing, so when the test runs
        // as root a plain open would succeed and the refusal has to come from elsewhere.
        QCOMPARE(::chmod(path.c_str(), 0444), 0);
        QCOMPARE(MessageOf(ini.WriteInteger("Form", "Width", 800)),
                 "Cannot open file \"" + path + "\". Permission denied");
        QCOMPARE(Bytes(m_ini), old);

        QCOMPARE(::chmod(path.c_str(), 0640), 0);
        const bool root = ::geteuid() == 0;
        // Giving a file to another user takes root's rights, so the owner is checked only then. If
        // the write put a new file in place of the old one without restoring the owner, it would
        // belong to root here.
        if (root)
            QCOMPARE(::chown(path.c_str(), 1234, 5678), 0);
        QCOMPARE(MessageOf(ini.WriteInteger("Form", "Width", 800)), std::string());
        QCOMPARE(Bytes(m_ini), std::string("[Form]\nWidth=800\n"));
        struct stat st
        {
        };
        QCOMPARE(::stat(path.c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions with the set-id and sticky
        // bits.
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        if (root) {
            QCOMPARE(st.st_uid, uid_t(1234));
            QCOMPARE(st.st_gid, gid_t(5678));
        }
        // Nothing but the settings file may be left in the folder. Hidden entries are listed too,
        // so that a leftover helper file starting with a dot is noticed.
        QCOMPARE(QDir(QFileInfo(m_ini).path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"HX.ini"});
    }

    // The parent of the settings path is an ordinary file, so the path can't be created. Reading
    // treats that like a missing file and gives the default; writing reports the system's reason
    // and leaves the parent's bytes alone.
    void writeUnderRegularFileFails()
    {
        const QString plain = QFileInfo(m_ini).path() + "/plain.txt";
        Put(plain, "just text\n");
        const std::string path = Std(plain) + "/HX.ini";
        IniSettings ini(path);
        QCOMPARE(ini.ReadInteger("Form", "Width", 600), 600);
        QCOMPARE(MessageOf(ini.WriteInteger("Form", "Width", 800)),
                 "Cannot open file \"" + path + "\". Not a directory");
        QCOMPARE(Bytes(plain), std::string("just text\n"));
    }

    // A folder of the settings file's name makes reading fall back to the default, while writing
    // fails. The file inside shows that the folder was not cleared away to make room.
    void settingsFileIsFolder()
    {
        QVERIFY(QDir().mkpath(m_ini));
        Put(m_ini + "/inside.txt", "keep\n");
        IniSettings ini(Std(m_ini));
        QCOMPARE(ini.ReadText("Font", "Name", "Courier New"), std::string("Courier New"));
        QCOMPARE(MessageOf(ini.WriteText("Font", "Name", "x")),
                 "Cannot open file \"" + Std(m_ini) + "\". Is a directory");
        QVERIFY(QFileInfo(m_ini).isDir());
        QCOMPARE(Bytes(m_ini + "/inside.txt"), std::string("keep\n"));
    }

    void binaryGarbageGivesDefaults()
    {
        // The fixed seed makes the same 64 KiB in each run, so a failure can be repeated.
        QRandomGenerator random(20240611);
        std::string garbage;
        for (int i = 0; i < 64 * 1024; ++i)
            garbage += static_cast<char>(random.bounded(256));
        garbage[0] = 'x'; // so the parser gets past the first byte
        Put(m_ini, garbage);
        IniSettings ini(Std(m_ini));
        QCOMPARE(ini.ReadInteger("Form", "Width", 600), 600);
        QCOMPARE(ini.ReadText("Font", "Name", "Courier New"), std::string("Courier New"));
        // Even such a file takes a write, and the new value must be found again behind whatever
        // the random bytes contain.
        QCOMPARE(MessageOf(ini.WriteInteger("Form", "Width", 640)), std::string());
        QCOMPARE(ini.ReadInteger("Form", "Width", 600), 640);
    }

    // Files cut off at different points, as after an interrupted copy. Where no complete value is
    // left the default of 600 applies, but a shortened value can't be recognised as such: Width=8
    // is read as 8.
    void truncatedFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("width");
        QTest::newRow("inside section name") << QByteArray("[Fo") << 600;
        QTest::newRow("after section name") << QByteArray("[Form]") << 600;
        QTest::newRow("inside key") << QByteArray("[Form]\nWid") << 600;
        QTest::newRow("after equals sign") << QByteArray("[Form]\nWidth=") << 600;
        QTest::newRow("inside value") << QByteArray("[Form]\nWidth=8") << 8;
        // The literal is split because \0 directly followed by 00 would be read as one octal
        // escape, and the two zeros would be lost from the data.
        static const char withNul[] = "[Form]\nWidth=8\0"
                                      "00\n";
        // The expected 600 shows that the line is dropped as a whole: cutting it at the NUL would
        // give 8, and removing the NUL 800. The size is taken less one to leave out the literal's
        // own terminator.
        QTest::newRow("a line with a NUL is skipped")
            << QByteArray(withNul, sizeof withNul - 1) << 600;
        static const char afterNul[] = "[Form]\nLeft=1\0\nWidth=8\n";
        QTest::newRow("lines after a NUL are read")
            << QByteArray(afterNul, sizeof afterNul - 1) << 8;
    }

    void truncatedFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, width);
        Put(m_ini, content.toStdString());
        QCOMPARE(IniSettings(Std(m_ini)).ReadInteger("Form", "Width", 600), width);
    }

    void chooseSettingsPath_data()
    {
        // "@" stands for a scratch folder holding "exe/" (a folder), "file" (a regular file), an
        // installed prefix "usr/" (bin/ and share/harvix/) and "lone/bin/" without a share/.
        QTest::addColumn<QString>("exeFolder");
        QTest::addColumn<QString>("userFolder");
        QTest::addColumn<QString>("expected");
        // With or without a slash at the end of the folder, the result has exactly one before the
        // file name.
        QTest::newRow("writable, trailing slash") << "@/exe/"
                                                  << "@/cfg"
                                                  << "@/exe/HX.ini";
        QTest::newRow("writable, no trailing slash") << "@/exe"
                                                     << "@/cfg"
                                                     << "@/exe/HX.ini";
        QTest::newRow("missing exe folder") << "@/gone/"
                                            << "@/cfg"
                                            << "@/cfg/HX.ini";
        QTest::newRow("exe folder is a file") << "@/file/"
                                              << "@/cfg/"
                                              << "@/cfg/HX.ini";
        QTest::newRow("empty exe folder") << ""
                                          << "@/cfg/deep/er"
                                          << "@/cfg/deep/er/HX.ini";
        // --prefix ~/.local: the bin folder is the user's own, yet no place for settings.
        QTest::newRow("installed, writable") << "@/usr/bin/"
                                             << "@/cfg"
                                             << "@/cfg/HX.ini";
        QTest::newRow("installed, no trailing slash") << "@/usr/bin"
                                                      << "@/cfg"
                                                      << "@/cfg/HX.ini";
        // The name bin is not enough to count as installed: with no share/harvix beside it, the
        // folder is used like any other writable one.
        QTest::newRow("a bin folder of no prefix") << "@/lone/bin/"
                                                   << "@/cfg"
                                                   << "@/lone/bin/HX.ini";
    }

    void chooseSettingsPath()
    {
        QFETCH(QString, exeFolder);
        QFETCH(QString, userFolder);
        QFETCH(QString, expected);
        // This is the fresh folder from init(), so the tree below is built anew for each row and a
        // settings file written by an earlier row can't affect the choice.
        const QString root = QFileInfo(m_ini).path();
        QVERIFY(QDir().mkpath(root + "/exe"));
        QVERIFY(QDir().mkpath(root + "/usr/bin"));
        QVERIFY(QDir().mkpath(root + "/usr/share/harvix"));
        QVERIFY(QDir().mkpath(root + "/lone/bin"));
        Put(root + "/file", "x");
        // The rows can't know the temporary folder's name, so the placeholder is filled in here,
        // in the expected path as well as in the two inputs.
        exeFolder.replace("@", root);
        userFolder.replace("@", root);
        expected.replace("@", root);
        QCOMPARE(QString::fromStdString(ChooseSettingsPath(Std(exeFolder), Std(userFolder))),
                 expected);
        // The chosen file can be written at once, also in a user folder that did not exist.
        QCOMPARE(MessageOf(IniSettings(Std(expected)).WriteInteger("Form", "Width", 1)),
                 std::string());
    }

    // Settings files that the reader takes apart oddly keep their values through a write, and
    // the written file reads back the same.
    void damagedSettingsSurviveAWrite_data()
    {
        // The before and after columns are whole files around one write of Left=3 to [Form], which
        // damagedSettingsSurviveAWrite() makes for each row.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QByteArrayList>("reads"); // section, key, value, in turn
        // Its keys belong to the section before it, and the line itself stays.
        QTest::newRow("section head without bracket")
            << QByteArray("[Form]\nWidth=1\n[Fo\nHeight=2\n; note\n[Font]\nName=X\n")
            << QByteArray("[Form]\nWidth=1\n[Fo\nHeight=2\nLeft=3\n; note\n[Font]\nName=X\n")
            << QByteArrayList{"Form", "Height", "2", "Font", "Name", "X"};
        // Moved to the start of the file, the key would lose those bytes as a signature.
        QTest::newRow("first key starts with signature bytes")
            << QByteArray("\n\xEF\xBB\xBFkey=v\n[Form]\nWidth=1\n")
            << QByteArray("\n\xEF\xBB\xBFkey=v\n[Form]\nWidth=1\nLeft=3\n")
            << QByteArrayList{"", "\xEF\xBB\xBFkey", "v"};
    }

    void damagedSettingsSurviveAWrite()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QByteArrayList, reads);
        QTemporaryDir dir;
        const QString path = dir.filePath("HX.ini");
        QVERIFY(WriteAll(path, before));
        IniSettings ini(path.toStdString());
        // Run before and after the write with the same list, so a value that was never readable is
        // told apart from one the write damaged. The loop takes three entries at a time: with six
        // entries it starts at 0 and 3.
        auto checkReads = [&] {
            for (qsizetype i = 0; i + 2 < reads.size(); i += 3)
                QCOMPARE(ini.ReadText(reads[i].toStdString(), reads[i + 1].toStdString(), "-"),
                         reads[i + 2].toStdString());
        };
        checkReads();
        QCOMPARE(MessageOf(ini.WriteText("Form", "Left", "3")), std::string());
        QCOMPARE(ReadAll(path), after);
        checkReads();
        QCOMPARE(ini.ReadText("Form", "Left", "-"), std::string("3"));
    }

    // A name the reader would give back otherwise (trimmed, or taken for a comment or a section
    // head) is refused instead of written as if it had worked.
    void namesThatWouldNotReadBack_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        // In the rows with a blank or tab, the trimmed names match the [Form] and Width already in
        // the file. A writer that trimmed quietly would change that line to 800, which the
        // comparison of the file at the end would catch.
        QTest::newRow("blank before the section") << QByteArray(" Form") << QByteArray("Width");
        QTest::newRow("tab after the section") << QByteArray("Form\t") << QByteArray("Width");
        QTest::newRow("blank after the key") << QByteArray("Form") << QByteArray("Width ");
        QTest::newRow("key like a comment") << QByteArray("Form") << QByteArray(";Width");
        QTest::newRow("key like another comment") << QByteArray("Form") << QByteArray("#Width");
        QTest::newRow("key like a section head") << QByteArray("Form") << QByteArray("[Width]");
    }

    void namesThatWouldNotReadBack()
    {
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QTemporaryDir dir;
        const QByteArray old = "[Form]\nWidth=640\n";
        const QString path = dir.filePath("HX.ini");
        QVERIFY(WriteAll(path, old));
        IniSettings ini(path.toStdString());
        // The value 800 is harmless, so the refusal can only be due to the names, and the message
        // has to say so.
        QCOMPARE(MessageOf(ini.WriteText(section.toStdString(), key.toStdString(), "800")),
                 "Cannot write file \"" + path.toStdString() + "\". Invalid section or key name");
        QCOMPARE(ReadAll(path), old);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestIniSettings)
#include "tst_inisettings.moc"
