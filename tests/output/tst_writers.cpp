/*
 * Checks the two ways addresses reach the disk: one shortcut file per item, and a block of lines
 * added to an existing text file. Each test works in its own temporary folder, calls a writer, and
 * then compares the returned error text, the exact bytes and the full list of entries below the
 * folder. That list reveals a leftover helper file or a file written in the wrong place. An empty
 * error string means success throughout. The full-disk tests mount a 16 KiB file system over the
 * folder and are skipped where mounting is not possible.
 */
#include "output/ShortcutWriter.h"
#include "output/TextAppender.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace harvix;

namespace {

// Byte literals that may hold NUL bytes.
template <std::size_t N> QByteArray Bytes(const char (&text)[N])
{
    // Leaves out the terminating NUL of the literal but keeps those inside it, so "\0" becomes one
    // byte.
    return QByteArray(text, N - 1);
}

QByteArray ReadAll(const QString& path)
{
    // A file that cannot be opened gives a marker text instead of an empty array, so it cannot
    // pass for an empty file in a comparison.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read " + path.toLocal8Bit() + ">";
    return file.readAll();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only if every byte was accepted. The QFile closes on return, so the bytes are flushed
    // before the caller goes on.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Every entry below `root`, hidden ones too, as sorted relative paths.
QStringList Tree(const QString& root)
{
    QStringList entries;
    // Hidden brings in names with a leading dot, such as ".url", and System brings in pipes.
    // Without them a stray entry could go unnoticed.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next().mid(root.size() + 1);
    // The iterator promises no order, so the entries are sorted before they are compared with
    // fixed lists.
    entries.sort();
    return entries;
}

std::string Std(const QString& text)
{
    return text.toStdString();
}

// A tiny file system of its own, so that a disk can really fill up.
class SmallDisk
{
public:
    explicit SmallDisk(const QString& path) : m_path(Std(path))
    {
        // Mounting usually needs special rights, so failure is an expected outcome that the caller
        // must check with Mounted.
        m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, "size=16k") == 0;
        if (!m_mounted)
            m_reason = std::strerror(errno);
    }
    ~SmallDisk()
    {
        // MNT_DETACH takes the mount out of the tree even if something still holds it open. It
        // must be gone before the temporary folder below it is removed, so a SmallDisk is declared
        // after its QTemporaryDir and is destroyed first.
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }
    // The pointer is valid only as long as this object lives.
    const char* Reason() const { return m_reason.c_str(); }

private:
    std::string m_path;
    std::string m_reason;
    bool m_mounted = false;
};

// Writes into a new file until the disk is full.
void FillDisk(const QString& path)
{
    QFile file(path);
    // In a helper, QVERIFY returns to the caller on failure. The test is marked as failed but goes
    // on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray block(512, 'f');
    // The flush is needed because QFile buffers: a write can succeed in memory, and the full disk
    // shows only when the buffer goes out.
    while (file.write(block) == block.size() && file.flush()) {
    }
}

} // namespace

class TestWriters : public QObject
{
    Q_OBJECT

private slots:
    void shortcutFileBytes();
    void shortcutReplacesExisting();
    void shortcutPath_data();
    void shortcutPath();
    void refusedCaption_data();
    void refusedCaption();
    void nameLength_data();
    void nameLength();
    void saveShortcutsWritesAll();
    void saveShortcutsStopsAtFailure_data();
    void saveShortcutsStopsAtFailure();
    void saveShortcutsMissingFolder();
    void shortcutFullDisk();

    void appendUrls_data();
    void appendUrls();
    void appendAcrossDefaultChunks();
    void appendRefusedTarget_data();
    void appendRefusedTarget();
    void appendKeepsPermissions();
    void appendThroughSymlink();
    void appendFullDisk();
};

void TestWriters::shortcutFileBytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = Std(dir.filePath("URL 1.url"));
    QCOMPARE(WriteShortcutFile(path, "http://example.com/a?b=c"), std::string());
    // Two lines, both ended with CR LF, whatever the platform uses.
    QCOMPARE(ReadAll(dir.filePath("URL 1.url")),
             QByteArray("[InternetShortcut]\r\nURL=http://example.com/a?b=c\r\n"));
    QCOMPARE(Tree(dir.path()), QStringList{"URL 1.url"});
}

void TestWriters::shortcutReplacesExisting()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The old file is much longer than the new content, so a writer that did not cut it off would
    // leave a tail of old bytes.
    QVERIFY(WriteAll(dir.filePath("x.url"), QByteArray(5000, 'o')));
    QCOMPARE(WriteShortcutFile(Std(dir.filePath("x.url")), "http://new/"), std::string());
    QCOMPARE(ReadAll(dir.filePath("x.url")),
             QByteArray("[InternetShortcut]\r\nURL=http://new/\r\n"));
    QCOMPARE(Tree(dir.path()), QStringList{"x.url"});
}

void TestWriters::shortcutPath_data()
{
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("plain") << QByteArray("URL 12") << "URL 12.url";
    // The suffix turns even "." and ".." into plain file names, so these captions cannot point at
    // a folder.
    QTest::newRow("dot") << QByteArray(".") << "..url";
    QTest::newRow("dot dot") << QByteArray("..") << "...url";
    QTest::newRow("empty") << QByteArray() << ".url";
    // A backslash and a colon are ordinary name bytes on this platform, so the caption stays as it
    // is.
    QTest::newRow("backslash and colon") << QByteArray("..\\a:b") << "..\\a:b.url";
    QTest::newRow("high bytes") << QByteArray("\xe3\x83\x86 1")
                                << QString::fromUtf8("\xe3\x83\x86 1.url");
}

// Every accepted caption names a file directly inside the folder, and writing it works.
void TestWriters::shortcutPath()
{
    QFETCH(QByteArray, caption);
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string expected = Std(dir.path()) + "/" + caption.toStdString() + ".url";

    // The folder is passed without and with a trailing slash, and both must give the same path.
    // The second pass therefore replaces the file of the first, and one entry remains.
    for (const std::string& folder : {Std(dir.path()), Std(dir.path()) + "/"}) {
        // Starts with text in it to show that success clears the error.
        std::string error = "stale";
        const std::string path = ShortcutPath(folder, caption.toStdString(), &error);
        QCOMPARE(path, expected);
        QCOMPARE(error, std::string());
        QCOMPARE(WriteShortcutFile(path, "http://x/"), std::string());
    }
    QCOMPARE(Tree(dir.path()), QStringList{fileName});
    QCOMPARE(ReadAll(dir.path() + "/" + fileName),
             QByteArray("[InternetShortcut]\r\nURL=http://x/\r\n"));
}

void TestWriters::refusedCaption_data()
{
    QTest::addColumn<QByteArray>("caption");

    // A slash would make the name lead into another folder, so any caption with one is refused,
    // even if it does not climb.
    QTest::newRow("up two") << QByteArray("../../x");
    QTest::newRow("into sub folder") << QByteArray("b/x");
    QTest::newRow("slash only") << QByteArray("/");
    QTest::newRow("trailing slash") << QByteArray("..//");
    // Bytes keeps the NUL inside the caption. System calls end a path at a NUL, so the file
    // created would not be the one named.
    QTest::newRow("nul") << Bytes("x\0/../y");
    QTest::newRow("nul only") << Bytes("\0");
}

void TestWriters::refusedCaption()
{
    QFETCH(QByteArray, caption);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The target is nested two levels deep, so "../../x" would land as "x.url" in the temporary
    // folder itself, where the entry list shows it.
    QVERIFY(QDir(dir.path()).mkpath("a/b/c"));
    const std::string folder = Std(dir.filePath("a/b"));
    const QStringList before = Tree(dir.path());

    std::string error;
    QCOMPARE(ShortcutPath(folder, caption.toStdString(), &error), std::string());
    // The message repeats the refused caption in full. The comparison is between std::strings, so
    // bytes behind a NUL count as well.
    const std::string expected = "Cannot create file \"" + folder + "/" + caption.toStdString() +
                                 ".url\". Invalid file name";
    QCOMPARE(error, expected);

    // A good item comes before the refused one: it is written and counted, and the batch then ends
    // with the same error that ShortcutPath gives.
    const SaveShortcutsResult result =
        SaveShortcuts(folder, {{"URL 1", "http://one/"}, {caption.toStdString(), "http://evil/"}});
    QCOMPARE(result.written, std::size_t(1));
    QCOMPARE(result.error, expected);
    QStringList after = QStringList(before) << "a/b/URL 1.url";
    // The new entry belongs before "a/b/c", because capitals sort first, so the list has to be
    // sorted again.
    after.sort();
    QCOMPARE(Tree(dir.path()), after);
}

void TestWriters::nameLength_data()
{
    QTest::addColumn<int>("captionSize");
    QTest::addColumn<bool>("fits");

    // The suffix takes four bytes: 251 + 4 = 255 is the longest name the file system accepts, and
    // 252 + 4 = 256 is one too many.
    QTest::newRow("255 bytes with .url") << 251 << true;
    QTest::newRow("256 bytes with .url") << 252 << false;
    QTest::newRow("300 byte caption") << 300 << false;
}

void TestWriters::nameLength()
{
    QFETCH(int, captionSize);
    QFETCH(bool, fits);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string caption(std::size_t(captionSize), 'n');
    std::string error;
    const std::string path = ShortcutPath(Std(dir.path()), caption, &error);
    // The path function does not judge the length. A name that is too long is refused by the
    // system at the time of writing.
    QCOMPARE(error, std::string());

    const std::string result = WriteShortcutFile(path, "http://x/");
    if (fits) {
        QCOMPARE(result, std::string());
        QCOMPARE(Tree(dir.path()), QStringList{QString::fromStdString(caption + ".url")});
    } else {
        QCOMPARE(result, "Cannot create file \"" + path + "\". " + std::strerror(ENAMETOOLONG));
        QCOMPARE(Tree(dir.path()), QStringList());
    }
}

void TestWriters::saveShortcutsWritesAll()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const SaveShortcutsResult result = SaveShortcuts(
        Std(dir.path()), {{"URL 1", "http://a/"}, {"same", "http://b/"}, {"same", "http://c/"}});
    QVERIFY(result.Ok());
    QCOMPARE(result.written, std::size_t(3));
    // Two items share a caption, so the later one replaces the earlier file. All three still count
    // as written, and "same.url" holds the c address.
    QCOMPARE(Tree(dir.path()), (QStringList{"URL 1.url", "same.url"}));
    QCOMPARE(ReadAll(dir.filePath("URL 1.url")),
             QByteArray("[InternetShortcut]\r\nURL=http://a/\r\n"));
    QCOMPARE(ReadAll(dir.filePath("same.url")),
             QByteArray("[InternetShortcut]\r\nURL=http://c/\r\n"));
}

void TestWriters::saveShortcutsStopsAtFailure_data()
{
    QTest::addColumn<QByteArray>("badCaption");
    QTest::addColumn<QByteArray>("reason");

    // The first row is refused by the name check and the other two by the system, yet the batch
    // must stop the same way for each.
    QTest::newRow("refused name") << QByteArray("URL/3") << QByteArray("Invalid file name");
    QTest::newRow("name too long")
        << QByteArray(300, 'x') << QByteArray(std::strerror(ENAMETOOLONG));
    // The caption becomes "dir.url", which the test creates as a folder.
    QTest::newRow("folder in the way") << QByteArray("dir") << QByteArray(std::strerror(EISDIR));
}

void TestWriters::saveShortcutsStopsAtFailure()
{
    QFETCH(QByteArray, badCaption);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("dir.url"));

    const std::vector<ShortcutItem> items = {{"URL 1", "http://one/"},
                                             {"URL 2", "http://two/"},
                                             {badCaption.toStdString(), "http://three/"},
                                             {"URL 4", "http://four/"}};
    // Holds the index of the last item asked for, plus one. The value 3 shows that the fourth item
    // was not requested after the third had failed.
    std::size_t fetched = 0;
    const SaveShortcutsResult result =
        SaveShortcuts(Std(dir.path()), items.size(), [&](std::size_t i) {
            fetched = i + 1;
            // The view refers to strings in items, which outlives the call.
            return ShortcutItemView{items[i].caption, items[i].url};
        });
    // Counts only completed files. The two written before the failure stay on disk and are not
    // rolled back.
    QCOMPARE(result.written, std::size_t(2));
    QCOMPARE(fetched, std::size_t(3));
    const std::string expected = "Cannot create file \"" + Std(dir.path()) + "/" +
                                 badCaption.toStdString() + ".url\". " + reason.toStdString();
    QCOMPARE(result.error, expected);
    QCOMPARE(Tree(dir.path()), (QStringList{"URL 1.url", "URL 2.url", "dir.url"}));
    QCOMPARE(ReadAll(dir.filePath("URL 2.url")),
             QByteArray("[InternetShortcut]\r\nURL=http://two/\r\n"));
}

void TestWriters::saveShortcutsMissingFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(WriteAll(dir.filePath("file"), "x"));
    // One folder does not exist, and the other path is a plain file used as if it were a folder.
    // The error names the shortcut that could not be created, not just the folder.
    for (const auto& [folder, errorNumber] : {std::pair{Std(dir.filePath("gone")), ENOENT},
                                              std::pair{Std(dir.filePath("file")), ENOTDIR}}) {
        const SaveShortcutsResult result = SaveShortcuts(folder, {{"URL 1", "http://one/"}});
        QCOMPARE(result.written, std::size_t(0));
        QCOMPARE(result.error,
                 "Cannot create file \"" + folder + "/URL 1.url\". " + std::strerror(errorNumber));
    }
    // A missing folder is not created on the way.
    QCOMPARE(Tree(dir.path()), QStringList{"file"});
}

void TestWriters::shortcutFullDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SmallDisk disk(dir.path());
    if (!disk.Mounted())
        QSKIP(qPrintable(QString("cannot mount a small file system: ") + disk.Reason()));

    const QByteArray old = "[InternetShortcut]\r\nURL=http://old/\r\n";
    // The old shortcut has to be stored before the filler takes the remaining space.
    QVERIFY(WriteAll(dir.filePath("URL 1.url"), old));
    FillDisk(dir.filePath("filler"));

    const std::string path = Std(dir.filePath("URL 1.url"));
    const std::string error = WriteShortcutFile(path, "http://new/");
    // Here the message says write, not create as for a bad name: it is the space for the content
    // that is lacking.
    QCOMPARE(error, "Cannot write file \"" + path + "\". " + std::strerror(ENOSPC));
    // The old bytes survive the failed replacement, so a writer must not truncate the target
    // before the new content is stored.
    QCOMPARE(ReadAll(dir.filePath("URL 1.url")), old);
    QCOMPARE(Tree(dir.path()), (QStringList{"URL 1.url", "filler"}));
}

void TestWriters::appendUrls_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArrayList>("urls");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("chunkSize");

    struct Case
    {
        const char* name;
        QByteArray before;
        QByteArrayList urls;
        QByteArray after;
    };
    const QByteArrayList one = {"http://u/"};
    // The rules behind the rows: CR, LF and CR LF each become CR LF, a missing last end is added,
    // and then come an empty line and the addresses, each with its own CR LF. For "mixed", the
    // lines are a, empty, b, empty, c, empty. Text ends at the first NUL: the new lines go in
    // front of it, and everything from there on stays byte for byte, even a lone LF. Without
    // addresses the empty line is still added.
    const Case cases[] = {
        {"empty file", "", one, "\r\nhttp://u/\r\n"},
        {"last line without end", "a\r\nb", one, "a\r\nb\r\n\r\nhttp://u/\r\n"},
        {"LF only", "a\nb\n", one, "a\r\nb\r\n\r\nhttp://u/\r\n"},
        {"CR only", "a\rb\r", one, "a\r\nb\r\n\r\nhttp://u/\r\n"},
        {"CR LF", "a\r\nb\r\n", one, "a\r\nb\r\n\r\nhttp://u/\r\n"},
        {"mixed", "a\r\n\nb\r\rc\n\r", one, "a\r\n\r\nb\r\n\r\nc\r\n\r\n\r\nhttp://u/\r\n"},
        {"LF CR is two ends", "a\n\rb", one, "a\r\n\r\nb\r\n\r\nhttp://u/\r\n"},
        {"one empty line", "\r\n", one, "\r\n\r\nhttp://u/\r\n"},
        {"empty lines at the end", "a\n\n", one, "a\r\n\r\n\r\nhttp://u/\r\n"},
        {"NUL with bytes after", Bytes("a\nb\0c\r\nd\0e\n"), one,
         Bytes("a\r\nb\r\n\r\nhttp://u/\r\n\0c\r\nd\0e\n")},
        {"NUL after CR", Bytes("a\r\0\nx"), one, Bytes("a\r\n\r\nhttp://u/\r\n\0\nx")},
        {"NUL first", Bytes("\0a\r\n"), one, Bytes("\r\nhttp://u/\r\n\0a\r\n")},
        {"NUL last", Bytes("a\0"), one, Bytes("a\r\n\r\nhttp://u/\r\n\0")},
        {"several URLs",
         "log line\n",
         {"http://a/", "http://b/x?y", "http://a/"},
         "log line\r\n\r\nhttp://a/\r\nhttp://b/x?y\r\nhttp://a/\r\n"},
        {"high bytes kept", "\xc3\xde\x82\xa0\n", one, "\xc3\xde\x82\xa0\r\n\r\nhttp://u/\r\n"},
        {"no URLs", "a", {}, "a\r\n\r\n"},
    };
    for (const Case& c : cases) {
        // Tiny chunks separate CR from LF and text from NUL. Zero is no chunk size but stands for
        // the call with the default argument, which gives four rows per case.
        for (int chunkSize : {1, 2, 3, 0}) {
            const QByteArray chunkName = chunkSize ? QByteArray::number(chunkSize) : "default";
            QTest::addRow("%s, chunk %s", c.name, chunkName.constData())
                << c.before << c.urls << c.after << chunkSize;
        }
    }
}

void TestWriters::appendUrls()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArrayList, urls);
    QFETCH(QByteArray, after);
    QFETCH(int, chunkSize);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("out.txt");
    QVERIFY(WriteAll(path, before));

    // The views point into the byte arrays of urls, which must stay unchanged until the call is
    // over.
    std::vector<std::string_view> views;
    for (const QByteArray& url : urls)
        views.emplace_back(url.constData(), std::size_t(url.size()));
    const std::string error = chunkSize
                                  ? AppendUrlsToTextFile(Std(path), views, std::size_t(chunkSize))
                                  : AppendUrlsToTextFile(Std(path), views);
    QCOMPARE(error, std::string());
    QCOMPARE(ReadAll(path), after);
    // No helper file may remain beside the target.
    QCOMPARE(Tree(dir.path()), QStringList{"out.txt"});
}

// A CR LF that straddles the end of a full-size read is still one line end.
void TestWriters::appendAcrossDefaultChunks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("big.log");
    const qsizetype chunk = qsizetype(kTextAppendChunkSize);
    // One byte short of a chunk, so the CR is the last byte of the first full read and the LF the
    // first byte of the next. Treating them apart would give two line ends.
    const QByteArray first(chunk - 1, 'x');
    const QByteArray second(chunk, 'y');
    // The part behind the NUL is a full chunk long, so copying it also has to continue beyond a
    // single read.
    QVERIFY(WriteAll(path, first + "\r\n" + second + "\n" + Bytes("\0") + QByteArray(chunk, 'z')));

    QCOMPARE(AppendUrlsToTextFile(Std(path), {"http://u/"}), std::string());
    QCOMPARE(ReadAll(path), first + "\r\n" + second + "\r\n\r\nhttp://u/\r\n" + Bytes("\0") +
                                QByteArray(chunk, 'z'));
}

void TestWriters::appendRefusedTarget_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("reason");

    QTest::newRow("missing") << "missing.txt" << QByteArray(std::strerror(ENOENT));
    QTest::newRow("folder") << "folder" << QByteArray(std::strerror(EISDIR));
    QTest::newRow("under a file") << "plain.txt/x.txt" << QByteArray(std::strerror(ENOTDIR));
    // This reason is not a system error text. Opening a pipe for reading can wait for a writer, so
    // the test also shows that the call returns.
    QTest::newRow("pipe") << "pipe" << QByteArray("Not a regular file");
}

void TestWriters::appendRefusedTarget()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Every row gets the same set of entries, and only the name of the target differs.
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QVERIFY(WriteAll(dir.filePath("plain.txt"), "keep\n"));
    QCOMPARE(::mkfifo(qPrintable(dir.filePath("pipe")), 0600), 0);
    const QStringList before = Tree(dir.path());

    const std::string path = Std(dir.filePath(name));
    QCOMPARE(AppendUrlsToTextFile(path, {"http://u/"}),
             "Cannot open file \"" + path + "\". " + reason.toStdString());
    // A missing target is not created: unlike a shortcut, the text file has to be there already.
    QCOMPARE(Tree(dir.path()), before);
    QCOMPARE(ReadAll(dir.filePath("plain.txt")), QByteArray("keep\n"));
}

void TestWriters::appendKeepsPermissions()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = Std(dir.filePath("out.txt"));
    QVERIFY(WriteAll(dir.filePath("out.txt"), "a\n"));
    // A new file commonly gets 0644 and a private temporary one 0600, so 0640 survives only if the
    // mode is carried over.
    QCOMPARE(::chmod(path.c_str(), 0640), 0);

    QCOMPARE(AppendUrlsToTextFile(path, {"http://u/"}), std::string());
    struct stat st
    {
    };
    QCOMPARE(::stat(path.c_str(), &st), 0);
    // The mask removes the file type bits and keeps the permission bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(ReadAll(dir.filePath("out.txt")), QByteArray("a\r\n\r\nhttp://u/\r\n"));
}

void TestWriters::appendThroughSymlink()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("real"));
    QVERIFY(WriteAll(dir.filePath("real/urls.txt"), "a\n"));
    const std::string link = Std(dir.filePath("link.txt"));
    // The link text is relative, so it is resolved from the folder that holds the link.
    QCOMPARE(::symlink("real/urls.txt", link.c_str()), 0);

    QCOMPARE(AppendUrlsToTextFile(link, {"http://u/"}), std::string());
    struct stat st
    {
    };
    // lstat looks at the link itself, where stat would follow it. If the link had been replaced by
    // a regular file, the next check would fail.
    QCOMPARE(::lstat(link.c_str(), &st), 0);
    QVERIFY(S_ISLNK(st.st_mode));
    QCOMPARE(QFile::symLinkTarget(dir.filePath("link.txt")), dir.filePath("real/urls.txt"));
    QCOMPARE(ReadAll(dir.filePath("real/urls.txt")), QByteArray("a\r\n\r\nhttp://u/\r\n"));
    QCOMPARE(Tree(dir.path()), (QStringList{"link.txt", "real", "real/urls.txt"}));
}

void TestWriters::appendFullDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SmallDisk disk(dir.path());
    if (!disk.Mounted())
        QSKIP(qPrintable(QString("cannot mount a small file system: ") + disk.Reason()));

    // The old content takes most of the 16 KiB, so its replacement cannot fit beside it.
    QByteArray old;
    // Stops just above 10000 bytes. A second copy would bring the total to over 20000, more than
    // the 16384 available.
    while (old.size() < 10000)
        old += "line " + QByteArray::number(old.size()) + "\n";
    const QString path = dir.filePath("urls.txt");
    QVERIFY(WriteAll(path, old));
    QCOMPARE(::chmod(qPrintable(path), 0640), 0);

    // The target opens without trouble, so the message says write, and the reason is the lack of
    // space.
    QCOMPARE(AppendUrlsToTextFile(Std(path), {"http://u/"}),
             "Cannot write file \"" + Std(path) + "\". " + std::strerror(ENOSPC));
    // Neither the content nor the mode may change when the append fails, and no partial copy may
    // stay behind.
    QCOMPARE(ReadAll(path), old);
    struct stat st
    {
    };
    QCOMPARE(::stat(qPrintable(path), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(Tree(dir.path()), QStringList{"urls.txt"});
}

// These tests need no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestWriters)
#include "tst_writers.moc"
