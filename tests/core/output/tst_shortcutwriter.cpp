// The link file writer: Internet shortcut bytes, the path a caption names, and a save into a
// folder that keeps everything the folder already holds.

#include "core/output/ShortcutWriter.h"
#include "support/ErrorMessage.h"
#include "support/FileBytes.h"
#include "support/SmallDisk.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace harvix;
using harvix::test::ReadAll;
using harvix::test::SmallDisk;
using harvix::test::Tree;
using harvix::test::WriteAll;

namespace {

// Byte literals that may hold NUL bytes.
template <std::size_t N> QByteArray Bytes(const char (&text)[N])
{
    // N counts the NUL the compiler puts after the literal, so N - 1 drops only that one. The size
    // is passed on because QByteArray would otherwise end at the first NUL: Bytes("\0") has N = 2
    // and gives one NUL byte.
    return QByteArray(text, N - 1);
}

std::string Std(const QString& text)
{
    return text.toStdString();
}

// Every entry below `root` as it is on the disk, links not followed: a file as its bytes (with
// "ro:" before them when no one may write it), a folder as "<folder>", a link as "-> target".
QMap<QString, QByteArray> Snapshot(const QString& root)
{
    QMap<QString, QByteArray> entries;
    for (const QString& name : Tree(root)) {
        const QString path = root + "/" + name;
        struct stat st
        {
        };
        // lstat looks at the entry itself; stat would describe the file behind a link and fail on
        // a dangling one. The link target is cut by root.size() + 1 characters, the root and its
        // slash, so it reads the same as the "-> target" that Build takes. The mask 0222 is the
        // write bit of owner, group and others, so one remaining write bit is enough to leave out
        // "ro:".
        if (::lstat(qPrintable(path), &st) != 0)
            entries[name] = "<gone>";
        else if (S_ISLNK(st.st_mode))
            entries[name] = "-> " + QFile::symLinkTarget(path).mid(root.size() + 1).toLocal8Bit();
        else if (S_ISDIR(st.st_mode))
            entries[name] = "<folder>";
        else
            entries[name] = ((st.st_mode & 0222) == 0 ? "ro:" : "") + ReadAll(path);
    }
    return entries;
}

// Lays out entries described as for Snapshot: "name" -> bytes, "<folder>" or "-> target".
bool Build(const QString& root, const QMap<QString, QByteArray>& entries)
{
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QString path = root + "/" + it.key();
        // The parent folder is made first, so an entry such as "in/x.url" needs no entry of its
        // own for "in".
        QDir().mkpath(QFileInfo(path).path());
        if (it.value() == "<folder>") {
            if (!QDir().mkpath(path))
                return false;
        } else if (it.value().startsWith("-> ")) {
            // The target is written as an absolute path below root. symlink does not ask whether
            // the target exists, which is how the dangling link row gets its link.
            if (::symlink(qPrintable(root + "/" + QString::fromLocal8Bit(it.value().mid(3))),
                          qPrintable(path)) != 0)
                return false;
        } else {
            // The mode is changed after the bytes are written, since a file already set to 0444
            // could not be opened for writing by an ordinary user.
            const bool readOnly = it.value().startsWith("ro:");
            if (!WriteAll(path, readOnly ? it.value().mid(3) : it.value()) ||
                (readOnly && ::chmod(qPrintable(path), 0444) != 0))
                return false;
        }
    }
    return true;
}

// The bytes expected of a link file for `url`, spelled out here rather than taken from the writer,
// so that a change in the writer's format shows as a difference. Both lines end in CR LF.
QByteArray Shortcut(const QByteArray& url)
{
    return "[InternetShortcut]\r\nURL=" + url + "\r\n";
}

// Writes into a new file until the disk is full.
void FillDisk(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray block(512, 'f');
    // QFile buffers its writes, so the flush after each block is what brings a full disk to light
    // inside the loop. The loop ends at the first short write or failed flush.
    while (file.write(block) == block.size() && file.flush()) {
    }
}

} // namespace

// Each test works in a QTemporaryDir of its own, so no files pass from one test to the next. Qt
// Test pairs a slot with the "_data" slot of the same name and runs it once for each row, so the
// two must be renamed together.
class TestShortcutWriter : public QObject
{
    Q_OBJECT

private slots:
    void shortcutFileBytes();
    void saveKeepsWhatTheFolderHolds_data();
    void saveKeepsWhatTheFolderHolds();
    void saveShortcutsCancel();
    void shortcutPath_data();
    void shortcutPath();
    void refusedCaption_data();
    void refusedCaption();
    void nameLength_data();
    void nameLength();
    void saveShortcutsWritesAll();
    void saveManyShortcuts_data();
    void saveManyShortcuts();
    void saveShortcutsStopsAtFailure_data();
    void saveShortcutsStopsAtFailure();
    void saveShortcutsMissingFolder();
    void linkFileOutOfMemory();
    void shortcutFullDisk();
};

void TestShortcutWriter::shortcutFileBytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = Std(dir.filePath("URL 1.url"));
    QCOMPARE(MessageOf(WriteShortcutFile(path, "http://example.com/a?b=c")), std::string());
    QCOMPARE(ReadAll(dir.filePath("URL 1.url")),
             QByteArray("[InternetShortcut]\r\nURL=http://example.com/a?b=c\r\n"));
    // The listing of the whole folder shows that the write leaves no second file beside the link
    // file.
    QCOMPARE(Tree(dir.path()), QStringList{"URL 1.url"});
}

using Entries = QMap<QString, QByteArray>;

// Saving into "in", a folder that already holds things: everything that was there (and the
// file outside it) stays byte for byte; the new files are exactly `added`.
void TestShortcutWriter::saveKeepsWhatTheFolderHolds_data()
{
    QTest::addColumn<Entries>("before");
    QTest::addColumn<QByteArrayList>("items"); // caption, address, caption, address, ...
    QTest::addColumn<Entries>("added");

    const Entries earlier = {{"in/URL 1.url", Shortcut("http://a/")},
                             {"in/URL 2.url", Shortcut("http://b/")}};
    // "URL 1" is taken by another address and moves on to " (2)", while "URL 2" finds its own
    // bytes and adds no file: two items saved, one added, one present, one renamed.
    QTest::newRow("a second save keeps the first")
        << earlier << QByteArrayList{"URL 1", "http://c/", "URL 2", "http://b/"}
        << Entries{{"in/URL 1 (2).url", Shortcut("http://c/")}};
    QTest::newRow("the same save twice adds nothing")
        << earlier << QByteArrayList{"URL 1", "http://a/", "URL 2", "http://b/"} << Entries{};
    // The third item meets the file that the first item of the same save has just written, with
    // equal bytes, so it counts as present. Three items give two files.
    QTest::newRow("same caption twice")
        << Entries{{"in/", "<folder>"}}
        << QByteArrayList{"same", "http://b/", "same", "http://c/", "same", "http://b/"}
        << Entries{{"in/same.url", Shortcut("http://b/")},
                   {"in/same (2).url", Shortcut("http://c/")}};
    // Both "x.url" and "x (2).url" hold other bytes, so the count goes on to 3.
    QTest::newRow("first free number")
        << Entries{{"in/x.url", "mine"}, {"in/x (2).url", Shortcut("http://other/")}}
        << QByteArrayList{"x", "http://new/"} << Entries{{"in/x (3).url", Shortcut("http://new/")}};
    QTest::newRow("name taken by a folder")
        << Entries{{"in/x.url", "<folder>"}} << QByteArrayList{"x", "http://new/"}
        << Entries{{"in/x (2).url", Shortcut("http://new/")}};
    // Writing through the link would change "outside.txt", so a link counts as a taken name.
    QTest::newRow("link to a file outside")
        << Entries{{"outside.txt", "precious"}, {"in/URL 1.url", "-> outside.txt"}}
        << QByteArrayList{"URL 1", "http://new/"}
        << Entries{{"in/URL 1 (2).url", Shortcut("http://new/")}};
    // Equal bytes behind a link do not make the item present; only a file in the folder itself
    // does.
    QTest::newRow("link to an outside file with the same bytes")
        << Entries{{"outside.url", Shortcut("http://new/")}, {"in/URL 1.url", "-> outside.url"}}
        << QByteArrayList{"URL 1", "http://new/"}
        << Entries{{"in/URL 1 (2).url", Shortcut("http://new/")}};
    // A check that follows links would take this name for free, and creating the file through the
    // link would then make "made-outside.url" outside the folder.
    QTest::newRow("dangling link") << Entries{{"in/URL 1.url", "-> made-outside.url"}}
                                   << QByteArrayList{"URL 1", "http://new/"}
                                   << Entries{{"in/URL 1 (2).url", Shortcut("http://new/")}};
    // Finding the item present takes only reading, so the missing write permission does not matter
    // and the mode stays as it was.
    QTest::newRow("read-only file with the same bytes")
        << Entries{{"in/URL 1.url", "ro:" + Shortcut("http://a/")}}
        << QByteArrayList{"URL 1", "http://a/"} << Entries{};
    QTest::newRow("read-only file with other bytes")
        << Entries{{"in/URL 1.url", "ro:" + Shortcut("http://a/")}}
        << QByteArrayList{"URL 1", "http://b/"}
        << Entries{{"in/URL 1 (2).url", Shortcut("http://b/")}};
}

void TestShortcutWriter::saveKeepsWhatTheFolderHolds()
{
    // QFETCH is a macro, and the comma in QMap<QString, QByteArray> would split its arguments; the
    // alias Entries avoids that.
    QFETCH(Entries, before);
    QFETCH(QByteArrayList, items);
    QFETCH(Entries, added);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Each row gets "in" as a folder, whatever else it lists. The row that spells it "in/" loses
    // that key, which would be a second name for the same folder.
    before.insert("in", "<folder>");
    before.remove("in/");
    QVERIFY(Build(dir.path(), before));
    // Read back from the disk after Build, so the comparison at the end is between two snapshots
    // and not with the row's own notation.
    const Entries start = Snapshot(dir.path());

    std::vector<OutputItem> list;
    // Captions and addresses alternate, so the step is 2, and a caption without an address at the
    // end would be left out. The sizes are given so that the bytes are taken by length and not up
    // to a NUL.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2)
        list.push_back({std::string_view(items[i].constData(), items[i].size()),
                        std::string_view(items[i + 1].constData(), items[i + 1].size())});
    const SaveStatus result = SaveShortcuts(Std(dir.filePath("in")), list);
    QCOMPARE(result.Message(), std::string());
    QCOMPARE(result.saved, list.size());
    // Every item is told as new, already there, or new under a " (n)" name.
    const QStringList renamed = QStringList(added.keys()).filter(" (");
    // `saved` covers both the new files and those already there, so added + present must equal the
    // number of items. For "same caption twice" that is 2 + 1 = 3, and the one renamed file is
    // also among the added ones.
    QCOMPARE(result.added, std::size_t(added.size()));
    QCOMPARE(result.present, list.size() - std::size_t(added.size()));
    QCOMPARE(result.renamed, std::size_t(renamed.size()));
    // mid(3) drops "in/", so "in/URL 1 (2).url" is expected as "URL 1 (2).url". No row has more
    // than one renamed file, so the first is the only one.
    QCOMPARE(QString::fromStdString(result.renamedAs),
             renamed.isEmpty() ? QString() : renamed.first().mid(3));

    // Comparing the whole tree catches a changed or lost old entry as well as an extra file,
    // inside "in" or outside it.
    Entries expected = start;
    expected.insert(added);
    QCOMPARE(Snapshot(dir.path()), expected);
}

// Cancel stops between files; what was saved stays and is counted.
void TestShortcutWriter::saveShortcutsCancel()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::vector<std::size_t> seen;
    const SaveStatus result = SaveShortcuts(
        Std(dir.path()), 4,
        [](std::size_t i) {
            static const std::string names[] = {"a", "b", "c", "d"};
            return OutputItem{names[i], "http://x/"};
        },
        [&](std::size_t saved) {
            // The callback gets the number saved so far before the next item is written. At 0 and
            // 1 it lets "a" and "b" through; at 2 it returns false, so "c" is not written and 3
            // never appears in `seen`.
            seen.push_back(saved);
            return saved < 2;
        });
    // Cancelling is a state of its own with an empty message, so a caller that shows only messages
    // has no error to show.
    QCOMPARE(int(result.state), int(SaveStatus::State::Cancelled));
    QCOMPARE(result.Message(), std::string());
    QCOMPARE(result.saved, std::size_t(2));
    QCOMPARE(seen, (std::vector<std::size_t>{0, 1, 2}));
    QCOMPARE(Tree(dir.path()), (QStringList{"a.url", "b.url"}));
}

void TestShortcutWriter::shortcutPath_data()
{
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("plain") << QByteArray("URL 12") << "URL 12.url";
    // With ".url" appended, "." and ".." are ordinary file names and no longer mean this folder or
    // its parent, so they need not be refused.
    QTest::newRow("dot") << QByteArray(".") << "..url";
    QTest::newRow("dot dot") << QByteArray("..") << "...url";
    QTest::newRow("empty") << QByteArray() << ".url";
    // On a POSIX system the backslash and the colon are plain characters in a file name. Only the
    // slash separates folders, so this caption stays inside the folder and is kept unchanged.
    QTest::newRow("backslash and colon") << QByteArray("..\\a:b") << "..\\a:b.url";
    QTest::newRow("high bytes") << QByteArray("\xe3\x83\x86 1")
                                << QString::fromUtf8("\xe3\x83\x86 1.url");
}

// Every accepted caption names a file directly inside the folder, and writing it works.
void TestShortcutWriter::shortcutPath()
{
    QFETCH(QByteArray, caption);
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string expected = Std(dir.path()) + "/" + caption.toStdString() + ".url";

    // A folder given with or without its final slash must lead to the same path. The second pass
    // therefore writes to a name that already holds the same bytes, which is why one file, and no
    // " (2)", is expected after the loop.
    for (const std::string& folder : {Std(dir.path()), Std(dir.path()) + "/"}) {
        const Expected<std::string> path = ShortcutPath(folder, caption.toStdString());
        QCOMPARE(MessageOf(path), std::string());
        QCOMPARE(*path, expected);
        QCOMPARE(MessageOf(WriteShortcutFile(*path, "http://x/")), std::string());
    }
    QCOMPARE(Tree(dir.path()), QStringList{fileName});
    QCOMPARE(ReadAll(dir.path() + "/" + fileName),
             QByteArray("[InternetShortcut]\r\nURL=http://x/\r\n"));
}

void TestShortcutWriter::refusedCaption_data()
{
    QTest::addColumn<QByteArray>("caption");

    // From "a/b" this leads to the top of the test folder, still within what Tree lists, so a file
    // written there would be noticed.
    QTest::newRow("up two") << QByteArray("../../x");
    QTest::newRow("into sub folder") << QByteArray("b/x");
    QTest::newRow("slash only") << QByteArray("/");
    QTest::newRow("trailing slash") << QByteArray("..//");
    // A system call reads a path only up to its first NUL, so this caption would end at "x" and
    // name another file than the one it was checked as. Bytes keeps the part after the NUL.
    QTest::newRow("nul") << Bytes("x\0/../y");
    QTest::newRow("nul only") << Bytes("\0");
}

void TestShortcutWriter::refusedCaption()
{
    QFETCH(QByteArray, caption);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("a/b/c"));
    const std::string folder = Std(dir.filePath("a/b"));
    const QStringList before = Tree(dir.path());

    const Expected<std::string> path = ShortcutPath(folder, caption.toStdString());
    QVERIFY(!path);
    // The message carries the caption in full, NUL included; the std::string comparison goes by
    // length and would notice a message cut short.
    const std::string expected = "Cannot create file \"" + folder + "/" + caption.toStdString() +
                                 ".url\". Invalid file name";
    QCOMPARE(path.error().Message(), expected);

    // The good item comes first to show that a refused caption ends the save without undoing what
    // was written before it.
    const SaveStatus result =
        SaveShortcuts(folder, {{"URL 1", "http://one/"}, {caption.toStdString(), "http://evil/"}});
    QCOMPARE(result.saved, std::size_t(1));
    QCOMPARE(result.Message(), expected);
    QStringList after = QStringList(before) << "a/b/URL 1.url";
    // Tree is compared as a sorted list, so the added name has to be moved to its sorted place.
    after.sort();
    QCOMPARE(Tree(dir.path()), after);
}

void TestShortcutWriter::nameLength_data()
{
    QTest::addColumn<int>("captionSize");
    QTest::addColumn<bool>("fits");

    // A file name on the usual Linux file systems holds at most 255 bytes. The extension takes 4
    // of them, so 251 + 4 = 255 fits and 252 + 4 = 256 does not.
    QTest::newRow("255 bytes with .url") << 251 << true;
    QTest::newRow("256 bytes with .url") << 252 << false;
    QTest::newRow("300 byte caption") << 300 << false;
}

void TestShortcutWriter::nameLength()
{
    QFETCH(int, captionSize);
    QFETCH(bool, fits);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string caption(std::size_t(captionSize), 'n');
    const Expected<std::string> named = ShortcutPath(Std(dir.path()), caption);
    // ShortcutPath accepts names of any length tried here; the one that is too long is turned down
    // by the file system when the file is written.
    QCOMPARE(MessageOf(named), std::string());
    const std::string& path = *named;

    const std::string result = MessageOf(WriteShortcutFile(path, "http://x/"));
    if (fits) {
        QCOMPARE(result, std::string());
        QCOMPARE(Tree(dir.path()), QStringList{QString::fromStdString(caption + ".url")});
    } else {
        QCOMPARE(result, "Cannot create file \"" + path + "\". " + std::strerror(ENAMETOOLONG));
        QCOMPARE(Tree(dir.path()), QStringList());
    }
}

void TestShortcutWriter::saveShortcutsWritesAll()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const SaveStatus result = SaveShortcuts(
        Std(dir.path()), {{"URL 1", "http://a/"}, {"same", "http://b/"}, {"same", "http://c/"}});
    QVERIFY(result.Ok());
    QCOMPARE(result.saved, std::size_t(3));
    // A space sorts before a dot, so "same (2).url" comes ahead of "same.url" although it was
    // written later.
    QCOMPARE(Tree(dir.path()), (QStringList{"URL 1.url", "same (2).url", "same.url"}));
    QCOMPARE(ReadAll(dir.filePath("URL 1.url")), Shortcut("http://a/"));
    QCOMPARE(ReadAll(dir.filePath("same.url")), Shortcut("http://b/"));
    QCOMPARE(ReadAll(dir.filePath("same (2).url")), Shortcut("http://c/"));
}

// A long save, whose files are made ahead of it, writes the same files as one by one: in order,
// the taken names moved on, and nothing past a refused item or a cancel, where the files made
// ahead and not used leave nothing behind.
void TestShortcutWriter::saveManyShortcuts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("refusedAt"); // -1: none
    QTest::addColumn<int>("cancelAt");  // -1: none
    QTest::newRow("all of them") << 300 << -1 << -1;
    // Stops after 200 files, past the three taken names 5, 70 and 130, so two items are renamed
    // and one is present.
    QTest::newRow("a refused name far on") << 300 << 200 << -1;
    // Stops at item 3, before the first taken name, so nothing is renamed or present.
    QTest::newRow("a refused name among the first") << 300 << 3 << -1;
    QTest::newRow("cancelled far on") << 300 << -1 << 150;
}

void TestShortcutWriter::saveManyShortcuts()
{
    QFETCH(int, count);
    QFETCH(int, refusedAt);
    QFETCH(int, cancelAt);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Taken names: by other bytes (moved on to " (2)"), by the same bytes (present), by a folder.
    const Entries before = {{"URL 5.url", "mine"},
                            {"URL 70.url", Shortcut("http://s70.example/")},
                            {"URL 130.url", "<folder>"}};
    QVERIFY(Build(dir.path(), before));
    std::vector<std::string> names;
    std::vector<std::string> urls;
    for (int i = 0; i < count; ++i) {
        // The slash is what gets this one caption refused; the others differ only in their number.
        names.push_back(i == refusedAt ? "URL/" + std::to_string(i) : "URL " + std::to_string(i));
        urls.push_back("http://s" + std::to_string(i) + ".example/");
    }
    const SaveStatus result = SaveShortcuts(
        Std(dir.path()), names.size(),
        [&](std::size_t i) {
            return OutputItem{names[i], urls[i]};
        },
        [&](std::size_t saved) { return cancelAt < 0 || saved < std::size_t(cancelAt); });

    // The index of the first item not saved, which is also the number saved: a refusal at 200
    // leaves items 0 to 199. No row sets both a refusal and a cancel.
    const int end = refusedAt >= 0 ? refusedAt : cancelAt >= 0 ? cancelAt : count;
    QCOMPARE(result.saved, std::size_t(end));
    QCOMPARE(result.state, refusedAt >= 0  ? SaveStatus::State::Failed
                           : cancelAt >= 0 ? SaveStatus::State::Cancelled
                                           : SaveStatus::State::Done);
    Entries expected = before;
    for (int i = 0; i < end; ++i) {
        const QString name = QString::fromStdString(names[std::size_t(i)]);
        const QByteArray bytes = Shortcut(QByteArray::fromStdString(urls[std::size_t(i)]));
        if (i == 70)
            continue; // there already
        // Item 5 finds other bytes and item 130 a folder under its name, so both go to " (2)". The
        // old entries stay in `expected`, which began as a copy of `before`.
        expected.insert(i == 5 || i == 130 ? name + " (2).url" : name + ".url", bytes);
    }
    QCOMPARE(Snapshot(dir.path()), expected);
    // Item 70 counts only if the save got past it, so the bound is end > 70: with end = 70 the
    // last item saved would be 69.
    QCOMPARE(result.present, std::size_t(end > 70 ? 1 : 0));
    QCOMPARE(result.renamed, std::size_t((end > 5 ? 1 : 0) + (end > 130 ? 1 : 0)));
}

void TestShortcutWriter::saveShortcutsStopsAtFailure_data()
{
    QTest::addColumn<QByteArray>("badCaption");
    QTest::addColumn<QByteArray>("badUrl");
    QTest::addColumn<QByteArray>("reason");

    const QByteArray url = "http://three/";
    // One reason covers the four address rows below. An address fills a single line of the file,
    // so CR, LF or both would end that line early.
    const QByteArray invalidUrl = "Invalid URL: it holds a line break or a NUL byte";
    QTest::newRow("refused name") << QByteArray("URL/3") << url << QByteArray("Invalid file name");
    QTest::newRow("name too long")
        << QByteArray(300, 'x') << url << QByteArray(std::strerror(ENAMETOOLONG));
    // Each would add lines of its own to the file.
    QTest::newRow("address with CR LF")
        << QByteArray("URL 3") << QByteArray("http://x/\r\nIconFile=C:\\evil.ico") << invalidUrl;
    QTest::newRow("address with LF")
        << QByteArray("URL 3") << QByteArray("http://x/\n[x]") << invalidUrl;
    // A lone CR is refused too, even at the very end of the address, where no text follows it.
    QTest::newRow("address with CR")
        << QByteArray("URL 3") << QByteArray("http://x/\r") << invalidUrl;
    QTest::newRow("address with NUL") << QByteArray("URL 3") << Bytes("http://x/\0y") << invalidUrl;
}

void TestShortcutWriter::saveShortcutsStopsAtFailure()
{
    QFETCH(QByteArray, badCaption);
    QFETCH(QByteArray, badUrl);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // No caption here uses this name; the folder is there to show that a failing save leaves other
    // entries alone.
    QVERIFY(QDir(dir.path()).mkdir("dir.url"));

    const std::string badName = badCaption.toStdString();
    const std::string badAddress = badUrl.toStdString();
    const std::vector<OutputItem> items = {{"URL 1", "http://one/"},
                                           {"URL 2", "http://two/"},
                                           {badName, badAddress},
                                           {"URL 4", "http://four/"}};
    // Holds the position of the last item asked for. The value 3 after the save means that the bad
    // item was fetched and "URL 4" never was.
    std::size_t fetched = 0;
    const SaveStatus result = SaveShortcuts(Std(dir.path()), items.size(), [&](std::size_t i) {
        fetched = i + 1;
        return items[i];
    });
    QCOMPARE(result.saved, std::size_t(2));
    QCOMPARE(fetched, std::size_t(3));
    const std::string expected = "Cannot create file \"" + Std(dir.path()) + "/" +
                                 badCaption.toStdString() + ".url\". " + reason.toStdString();
    QCOMPARE(result.Message(), expected);
    QCOMPARE(Tree(dir.path()), (QStringList{"URL 1.url", "URL 2.url", "dir.url"}));
    QCOMPARE(ReadAll(dir.filePath("URL 2.url")),
             QByteArray("[InternetShortcut]\r\nURL=http://two/\r\n"));
}

void TestShortcutWriter::saveShortcutsMissingFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(WriteAll(dir.filePath("file"), "x"));
    // Two ways for the folder to be unusable: it does not exist, or the path names a plain file.
    // The message names the first link file and not the folder. Called directly, SaveShortcuts
    // reports the missing folder, whereas the registered ShortCutFile format skips it.
    for (const auto& [folder, errorNumber] : {std::pair{Std(dir.filePath("gone")), ENOENT},
                                              std::pair{Std(dir.filePath("file")), ENOTDIR}}) {
        const SaveStatus result = SaveShortcuts(folder, {{"URL 1", "http://one/"}});
        QCOMPARE(result.saved, std::size_t(0));
        QCOMPARE(result.Message(),
                 "Cannot create file \"" + folder + "/URL 1.url\". " + std::strerror(errorNumber));
    }
    // The missing folder is not created on the way.
    QCOMPARE(Tree(dir.path()), QStringList{"file"});
}

// A link file whose bytes find no memory (a huge address) fails the save as a value, naming
// that file; the files before it stay, and no exception reaches the caller (a window's thread).
void TestShortcutWriter::linkFileOutOfMemory()
{
    // Stands in for a format that runs out of memory at one chosen address. Its extension is not
    // ".url", so the names expected below also show that SaveLinkFiles takes the extension from
    // the format.
    class Hungry final : public LinkFileFormat
    {
    public:
        std::string_view Extension() const override { return ".link"; }
        bool FileBytes(std::string_view, std::string_view url, std::string& bytes,
                       std::string&) const override
        {
            if (url == "http://huge/")
                throw std::bad_alloc();
            // The file holds the bare address, and returning true tells the save that the bytes
            // are ready.
            bytes = url;
            return true;
        }
    };
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::vector<OutputItem> items = {
        {"URL 1", "http://one/"}, {"URL 2", "http://huge/"}, {"URL 3", "http://three/"}};
    const SaveStatus result = SaveLinkFiles(Std(dir.path()), Hungry(), items.size(),
                                            [&](std::size_t i) { return items[i]; });
    QCOMPARE(result.state, SaveStatus::State::Failed);
    // Only "URL 1" is counted: the exception comes while the bytes of "URL 2" are made, and "URL
    // 3" is not tried after it.
    QCOMPARE(result.saved, std::size_t(1));
    QCOMPARE(result.Message(),
             "Cannot create file \"" + Std(dir.path()) + "/URL 2.link\". " + std::strerror(ENOMEM));
    QCOMPARE(Tree(dir.path()), QStringList{"URL 1.link"});
    QCOMPARE(ReadAll(dir.filePath("URL 1.link")), QByteArray("http://one/"));
}

void TestShortcutWriter::shortcutFullDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Declared after `dir`, so it is destroyed before `dir` removes the folder. Mounting may not
    // be permitted where the test runs, and the test is then skipped, not failed.
    SmallDisk disk(dir.path());
    if (!disk.Mounted())
        QSKIP(qPrintable(QString("cannot mount a small file system: ") + disk.Reason()));

    const QByteArray old = "[InternetShortcut]\r\nURL=http://old/\r\n";
    // This file has to be written before the disk is filled, or there would be no room for it.
    QVERIFY(WriteAll(dir.filePath("URL 1.url"), old));
    FillDisk(dir.filePath("filler"));

    const std::string error =
        MessageOf(WriteShortcutFile(Std(dir.filePath("URL 1.url")), "http://new/"));
    // "URL 1.url" holds another address, so the write moves on to " (2)" and runs out of space
    // there; the message names that file and not the one asked for.
    QCOMPARE(error, "Cannot write file \"" + Std(dir.filePath("URL 1 (2).url")) + "\". " +
                        std::strerror(ENOSPC));
    QCOMPARE(ReadAll(dir.filePath("URL 1.url")), old);
    // The " (2)" file that could not be finished is gone again, so no empty or half-written link
    // is left behind.
    QCOMPARE(Tree(dir.path()), (QStringList{"URL 1.url", "filler"}));
}

// The guiless main sets up a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestShortcutWriter)
#include "tst_shortcutwriter.moc"
