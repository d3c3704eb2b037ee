// Desktop link files and bookmark files: their bytes, what readers of the formats make of them,
// and the rules for files the user already has.

#include "core/output/BookmarkFile.h"
#include "core/output/DesktopLink.h"
#include "support/FileBytes.h"
#include "support/HtmlTokenizer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace harvix;
using harvix::test::ReadAll;
using harvix::test::Tree;
using harvix::test::WriteAll;

namespace {

// Gives the text as UTF-8, the form in which paths go to the save functions and into the expected
// messages.
std::string Std(const QString& text)
{
    return text.toStdString();
}

// Builds the expected content of a link file. Both values are pasted in as they are, so the caller
// passes them already escaped.
QByteArray DesktopLink(const QByteArray& name, const QByteArray& url)
{
    return "[Desktop Entry]\nType=Link\nName=" + name + "\nURL=" + url + "\nIcon=text-html\n";
}

// Holds raw bytes, not QString, so that a row can carry a caption that is not valid UTF-8.
struct Item
{
    std::string caption;
    std::string url;
};

// Wraps a list as the callback by which the save functions fetch item i. It captures the vector by
// reference and does not check the index, so the vector must outlive the callback and i must be
// below its size.
std::function<OutputItem(std::size_t)> Items(const std::vector<Item>& items)
{
    return [&items](std::size_t i) { return OutputItem{items[i].caption, items[i].url}; };
}

// Declared ahead because LinksByParser() calls it before its definition.
QStringList LinksInDocument(const QString& path, bool bookmarkFile);

// (title, address) pairs as a strict HTML parser sees the document's links, through Python's
// html.parser, which browsers' importers agree with on this format.
QStringList LinksByParser(const QString& path)
{
    return LinksInDocument(path, true);
}

// Returns one "title<TAB>address" line per link, in document order. A failed run gives a single
// line with Python's error output instead, so the comparison in the test fails and shows the
// cause.
QStringList LinksInDocument(const QString& path, bool bookmarkFile)
{
    // The parser lower-cases tag and attribute names and resolves character references, so
    // HREF="a&amp;b" is reported as href a&b. Text is gathered from the <a> tag to its end tag,
    // and an <a> without an href is passed over. Strict decoding turns any byte sequence that is
    // not UTF-8 into a failure.
    static const char script[] = R"(
import sys
from html.parser import HTMLParser
class Links(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.href = None
        self.text = ''
        self.links = []
    def handle_starttag(self, tag, attrs):
        if tag == 'a':
            self.href = dict(attrs).get('href')
            self.text = ''
    def handle_data(self, data):
        if self.href is not None:
            self.text += data
    def handle_endtag(self, tag):
        if tag == 'a' and self.href is not None:
            self.links.append((self.text, self.href))
            self.href = None
data = open(sys.argv[1], 'rb').read().decode('utf-8', 'strict')
if sys.argv[2] == 'bookmarks':
    assert data.lstrip().upper().startswith('<!DOCTYPE NETSCAPE-BOOKMARK-FILE-1>')
parser = Links()
parser.feed(data)
parser.close()
for text, href in parser.links:
    sys.stdout.write(text + '\t' + href + '\n')
)";
    QProcess python;
    // With -c, Python's argv[0] is "-c" itself, so the path is argv[1] and the mode argv[2]. Only
    // "bookmarks" asks for the doctype check.
    python.start("python3", {"-c", script, path, bookmarkFile ? "bookmarks" : "any"});
    // Also covers a python3 that cannot be started, for which waitForFinished() returns false. An
    // uncaught exception, such as the failed assert, gives a non-zero exit code.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {"<parse failed: " + QString::fromUtf8(python.readAllStandardError()) + ">"};
    // The output ends in a line feed, which would otherwise add an empty last entry.
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// What a newly made bookmark file holds ahead of its list.
const QByteArray kHead = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                         "<TITLE>Bookmarks</TITLE>\n"
                         "<H1>Bookmarks</H1>\n";

// A file as a browser exports it: a folder with its own list, a separator, a comment.
const QByteArray kExported =
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
    "<!-- This is an automatically generated file. </DL> -->\n"
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
    "<TITLE>Bookmarks</TITLE>\n"
    "<H1>Bookmarks Menu</H1>\n"
    "\n"
    "<DL><p>\n"
    "    <DT><H3 ADD_DATE=\"1700000000\">Work</H3>\n"
    "    <DL><p>\n"
    "        <DT><A HREF=\"http://intra/a?x=1&amp;y=2\" ADD_DATE=\"1\">Intra</A>\n"
    "    </DL><p>\n"
    "    <HR>\n"
    "    <DT><A HREF='http://b/' ICON=\"data:x\">B &amp; co</A>\n"
    "</DL><p>\n";

} // namespace

class TestLinkFormats : public QObject
{
    Q_OBJECT

private slots:
    void desktopLinkBytes_data()
    {
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain") << QByteArray("URL 1") << QByteArray("http://a/b?c=d")
                               << DesktopLink("URL 1", "http://a/b?c=d");
        QTest::newRow("blanks at the ends") << QByteArray(" x y ") << QByteArray("http://a/")
                                            << DesktopLink("\\sx y\\s", "http://a/");
        QTest::newRow("backslash") << QByteArray("a\\b") << QByteArray("http://a/\\")
                                   << DesktopLink("a\\\\b", "http://a/\\\\");
        QTest::newRow("UTF-8 name kept, address bytes encoded")
            << QByteArray("\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88") << QByteArray("http://a/\xc3\xa9")
            << DesktopLink("\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88", "http://a/%C3%A9");
        QTest::newRow("address with blanks at the ends, encoded and escaped")
            << QByteArray("x") << QByteArray(" http://a/\xc3\xa9 ")
            << DesktopLink("x", "\\shttp://a/%C3%A9\\s");
        QTest::newRow("equals and semicolons")
            << QByteArray("a=b;c") << QByteArray("http://a/?q=1;2")
            << DesktopLink("a=b;c", "http://a/?q=1;2");
    }

    // Each file holds exactly its five lines, and desktop-file-validate finds nothing wrong.
    void desktopLinkBytes()
    {
        QFETCH(QByteArray, caption);
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::vector<Item> items = {{caption.toStdString(), url.toStdString()}};
        const SaveStatus result =
            SaveLinkFiles(Std(dir.path()), DesktopEntryFormat(), items.size(), Items(items));
        // An empty message means that nothing failed.
        QCOMPARE(result.Message(), std::string());
        QCOMPARE(result.saved, std::size_t(1));
        // The caption serves as the file name unchanged, with its blanks or backslash; the escapes
        // apply only inside the file.
        const QString file = dir.filePath(QString::fromUtf8(caption) + ".desktop");
        // Exactly one name may be there, so a leftover temporary file would fail the test too.
        QCOMPARE(Tree(dir.path()), QStringList{QFileInfo(file).fileName()});
        QCOMPARE(ReadAll(file), bytes);

        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        // QSKIP leaves the function here, after the bytes have been compared.
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed (package desktop-file-utils)");
        QProcess validate;
        validate.start(validator, {file});
        QVERIFY(validate.waitForFinished(30000));
        // Both streams count: a remark from the validator fails the test even when its exit code
        // is 0.
        const QByteArray said = validate.readAllStandardOutput() + validate.readAllStandardError();
        QVERIFY2(validate.exitCode() == 0 && said.isEmpty(), said.constData());
    }

    void desktopLinkRefused_data()
    {
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("reason");
        // The byte 0x83 can only continue a UTF-8 sequence, not begin one, so the name is invalid
        // from its first byte.
        QTest::newRow("name not UTF-8") << QByteArray("\x83\x66\x83\x58") << QByteArray("http://a/")
                                        << QByteArray("The name is not valid UTF-8");
        QTest::newRow("name with a tab") << QByteArray("a\tb") << QByteArray("http://a/")
                                         << QByteArray("The name holds a line break or another "
                                                       "control character");
        // Written as it is, the line break would end the URL line and make "Exec=sh" a key of its
        // own.
        QTest::newRow("address with CR LF")
            << QByteArray("x") << QByteArray("http://a/\r\nExec=sh")
            << QByteArray("Invalid URL: it holds a line break or another control character");
    }

    void desktopLinkRefused()
    {
        QFETCH(QByteArray, caption);
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The good item comes first, to show that a refusal further on does not undo what was
        // saved before it.
        const std::vector<Item> items = {{"ok", "http://ok/"},
                                         {caption.toStdString(), url.toStdString()}};
        const SaveStatus result =
            SaveLinkFiles(Std(dir.path()), DesktopEntryFormat(), items.size(), Items(items));
        QCOMPARE(result.saved, std::size_t(1));
        // Compared as byte strings, because a caption that is not UTF-8 would not survive the way
        // through QString.
        QCOMPARE(result.Message(), "Cannot create file \"" + Std(dir.path()) + "/" +
                                       caption.toStdString() + ".desktop\". " +
                                       reason.toStdString());
        // The refused item leaves nothing behind, not even an empty file.
        QCOMPARE(Tree(dir.path()), QStringList{"ok.desktop"});
    }

    // As for shortcut files: a taken name, even by a link to a file outside, moves the item to
    // the next free name, and the same bytes count as saved.
    void desktopLinkKeepsWhatTheFolderHolds()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir("in"));
        QVERIFY(WriteAll(dir.filePath("outside.txt"), "precious"));
        // A save that followed this link would overwrite outside.txt, which lies outside the
        // target folder.
        QCOMPARE(::symlink(qPrintable(dir.filePath("outside.txt")),
                           qPrintable(dir.filePath("in/b.desktop"))),
                 0);
        // Already holds the very bytes that item "a" would get, so that item counts as saved and
        // no "a (2).desktop" appears.
        QVERIFY(WriteAll(dir.filePath("in/a.desktop"), DesktopLink("a", "http://a/")));
        const std::vector<Item> items = {{"a", "http://a/"}, {"b", "http://b/"}};
        const SaveStatus result = SaveLinkFiles(Std(dir.filePath("in")), DesktopEntryFormat(),
                                                items.size(), Items(items));
        QCOMPARE(result.Message(), std::string());
        QCOMPARE(result.saved, std::size_t(2));
        QCOMPARE(Tree(dir.path()), (QStringList{"in", "in/a.desktop", "in/b (2).desktop",
                                                "in/b.desktop", "outside.txt"}));
        QCOMPARE(ReadAll(dir.filePath("outside.txt")), QByteArray("precious"));
        // b.desktop was taken by the link, so the item moved on to the first free number, 2.
        QCOMPARE(ReadAll(dir.filePath("in/b (2).desktop")), DesktopLink("b", "http://b/"));
        QVERIFY(QFileInfo(dir.filePath("in/b.desktop")).isSymLink());
    }

    void newBookmarkFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("marks.html");
        // The third item repeats the first one's address under another caption. It counts as saved
        // but adds no entry, hence 3 saved and 2 added.
        const std::vector<Item> items = {{"One & <two>", "http://a/?x=1&y=\"2\""},
                                         {"\xc3\xa9t\xc3\xa9 'quoted'", "http://b/"},
                                         {"again", "http://a/?x=1&y=\"2\""}};
        const SaveStatus result = SaveBookmarks(Std(path), items.size(), Items(items));
        QCOMPARE(result.Message(), std::string());
        QCOMPARE(result.saved, std::size_t(3));
        QCOMPARE(result.added, std::size_t(2));
        // The five characters & < > " ' are written as references in titles and addresses alike,
        // so none of them can end the attribute or open a tag.
        QCOMPARE(
            ReadAll(path),
            kHead +
                "<DL><p>\n"
                "    <DT><A HREF=\"http://a/?x=1&amp;y=&quot;2&quot;\">One &amp; &lt;two&gt;</A>\n"
                "    <DT><A HREF=\"http://b/\">\xc3\xa9t\xc3\xa9 &#39;quoted&#39;</A>\n"
                "</DL><p>\n");
        // Reading the file back must undo the escapes and give the original strings.
        QCOMPARE(LinksByParser(path),
                 (QStringList{"One & <two>\thttp://a/?x=1&y=\"2\"",
                              QString::fromUtf8("\xc3\xa9t\xc3\xa9 'quoted'\thttp://b/")}));
        QCOMPARE(Tree(dir.path()), QStringList{"marks.html"});
    }

    // An address that is not UTF-8 is saved with its bytes outside ASCII percent-encoded, as
    // a desktop link holds it; one that is UTF-8 keeps its characters. Saved again, both are
    // found in the file and nothing is added.
    void bookmarkPercentEncodesBytes()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("marks.html");
        const std::vector<Item> items = {{"latin-1", "http://a/caf\xe9?q=\xff"},
                                         {"utf-8", "http://b/caf\xc3\xa9"}};
        for (int round = 1; round <= 2; ++round) {
            const SaveStatus result = SaveBookmarks(Std(path), items.size(), Items(items));
            QCOMPARE(result.Message(), std::string());
            QCOMPARE(result.saved, std::size_t(2));
            QCOMPARE(result.added, std::size_t(round == 1 ? 2 : 0));
        }
        QCOMPARE(ReadAll(path), kHead + "<DL><p>\n"
                                        "    <DT><A HREF=\"http://a/caf%E9?q=%FF\">latin-1</A>\n"
                                        "    <DT><A HREF=\"http://b/caf\xc3\xa9\">utf-8</A>\n"
                                        "</DL><p>\n");
        // The same bytes as a desktop link's.
        std::string link;
        std::string reason;
        QVERIFY(DesktopEntryFormat().FileBytes("latin-1", items[0].url, link, reason));
        QVERIFY(QByteArray::fromStdString(link).contains("\nURL=http://a/caf%E9?q=%FF\n"));
    }

    // An existing file keeps every byte; the new entries go just before the end of its
    // top-level list, and addresses it holds already are not added. Saved twice, the file
    // does not change again.
    void existingBookmarkFile_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArrayList>("items"); // caption, address, ...: only "New" is new
        QTest::addColumn<QByteArray>("after");
        const QByteArray entry = "    <DT><A HREF=\"http://new/\">New</A>\n";
        // Already there, in the file's own spelling, so not added again.
        const QByteArrayList three = {
            "Intra again", "http://intra/a?x=1&y=2", "New", "http://new/", "B", "http://b/"};
        // Two captions for one new address: only the first becomes an entry.
        const QByteArrayList one = {"New", "http://new/", "New again", "http://new/"};
        // The last </DL> is the end of the top-level list. The earlier ones stand in the comment
        // and at the end of the Work folder.
        QTest::newRow("exported by a browser")
            << kExported << three
            << QByteArray(kExported).insert(kExported.lastIndexOf("</DL>"), entry);
        QByteArray crLf = kExported;
        crLf.replace("\n", "\r\n");
        QByteArray crLfAfter = crLf;
        // The added line takes the file's own CR LF ends. The position is measured in crLf, which
        // equals the copy up to the point of insertion.
        crLfAfter.insert(crLf.lastIndexOf("</DL>"), QByteArray(entry).replace("\n", "\r\n"));
        QTest::newRow("CR LF line ends") << crLf << three << crLfAfter;
        // The list's end shares its line with a link, so a line feed goes in first and the entry
        // gets a line of its own. The doctype is accepted in lower case.
        QTest::newRow("list end on a line with other text")
            << QByteArray(
                   "<!doctype netscape-bookmark-file-1><DL><p><DT><A HREF=\"http://b/\">B</A></DL>")
            << one
            << QByteArray(
                   "<!doctype netscape-bookmark-file-1><DL><p><DT><A HREF=\"http://b/\">B</A>\n" +
                   entry + "</DL>");
        // With no list to add to, a whole one is appended, after a line feed that ends the
        // unfinished last line.
        QTest::newRow("no list yet")
            << QByteArray("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<H1>x</H1>") << one
            << QByteArray("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<H1>x</H1>\n"
                          "<DL><p>\n" +
                          entry + "</DL><p>\n");
        // An empty file is filled like a new one, header included, rather than refused for its
        // missing doctype.
        QTest::newRow("empty file")
            << QByteArray() << one << kHead + "<DL><p>\n" + entry + "</DL><p>\n";

        // Read as a browser reads HTML: what only looks like the list's end, inside raw text, a
        // comment or a quoted value, is not; comments that end at once hide nothing.
        const QByteArrayList oldAndNew = {"Old", "http://old/", "New", "http://new/"};
        // Puts the markup under test before or after a link that is already there, inside a list
        // whose real end is the last </DL> of the file.
        const auto inList = [](const QByteArray& before, const QByteArray& after) {
            return "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n" + before +
                   "    <DT><A HREF=\"http://old/\">Old</A>\n" + after + "</DL><p>\n";
        };
        // Takes the file by value, so the insertion leaves the row's "before" bytes alone.
        const auto withEntry = [&entry](QByteArray file) {
            return file.insert(file.lastIndexOf("</DL>"), entry);
        };
        // In the escaped script, the inner <script> makes the first </script> close only itself;
        // the second ends the element. In the two empty-comment rows, a reader that waited for the
        // next "-->" would skip the Old link and add it a second time.
        const QList<QPair<const char*, QByteArray>> hidden = {
            {"list end in a script", inList("", "<SCRIPT>var s = \"</DL>\";</Script >\n")},
            {"list end in a script's escaped text",
             inList("", "<script><!--<script></DL></script></script>\n")},
            {"list end in a style", inList("", "<style>p:after { content: '</DL>' }</style>\n")},
            {"list end in a textarea", inList("", "<textarea></DL><!--</TEXTAREA>\n")},
            {"list end in a title", inList("", "<title>Mine</DL></title>\n")},
            {"blanks around = and > in a quoted value",
             inList("", "    <DT><A HREF = \"http://x/\" TITLE = \"a>b</DL>\">X</A>\n")},
            {"single-quoted value with the list end", inList("", "    <HR CLASS = 'x>y</DL>'>\n")},
            {"empty comment <!-->", inList("<!-->\n", "<!-- note -->\n")},
            {"empty comment <!--->", inList("<!--->\n", "<!-- note -->\n")},
            {"comment closed by --!>", inList("<!-- </DL> --!>\n", "")},
        };
        for (const auto& [name, file] : hidden)
            QTest::newRow(name) << file << oldAndNew << withEntry(file);
    }

    void existingBookmarkFile()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArrayList, items);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("marks.html");
        QVERIFY(WriteAll(path, before));
        // An unusual mode, so that a save which writes a new file with default permissions is
        // noticed.
        QCOMPARE(::chmod(qPrintable(path), 0640), 0);
        // Only root may give a file to another owner, so ownership is checked only then.
        const bool root = ::geteuid() == 0;
        if (root)
            QCOMPARE(::chown(qPrintable(path), 1234, 5678), 0);
        std::vector<Item> list;
        // Captions and addresses alternate, so the loop goes in steps of two.
        for (qsizetype i = 0; i + 1 < items.size(); i += 2)
            list.push_back({items[i].toStdString(), items[i + 1].toStdString()});
        // The first round adds the one new address. The second finds it in the file: all items
        // still count as saved, none is added, and the bytes stay the same.
        for (int round = 1; round <= 2; ++round) {
            const SaveStatus result = SaveBookmarks(Std(path), list.size(), Items(list));
            QCOMPARE(result.Message(), std::string());
            QCOMPARE(result.saved, list.size());
            QCOMPARE(result.added, std::size_t(round == 1 ? 1 : 0));
            QCOMPARE(ReadAll(path), after);
        }
        // The word struct is needed because stat also names the function, and the braces clear
        // every field.
        struct stat st
        {
        };
        QCOMPARE(::stat(qPrintable(path), &st), 0);
        // The mask drops the file type, which st_mode holds as well.
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        if (root) {
            QCOMPARE(st.st_uid, uid_t(1234));
            QCOMPARE(st.st_gid, gid_t(5678));
        }
        QVERIFY(LinksByParser(path).contains("New\thttp://new/"));
        // Python's parser knows no raw text but script and style: a tokenizer that follows
        // the HTML standard finds the new entry as a link inside a list, once.
        const auto html = test::TokenizeHtml(after.toStdString());
        // Holds one depth per <a> start tag, in document order, and is read in step with the
        // tokens below.
        const std::vector<int> depths = test::LinkDepths(html);
        std::vector<int> newLinks;
        std::size_t link = 0;
        for (const auto& token : html.tokens) {
            if (token.kind != test::HtmlToken::Kind::StartTag || token.name != "a")
                continue;
            if (const std::string* href = token.Attribute("href"); href && *href == "http://new/")
                newLinks.push_back(depths[link]);
            // Advances for every <a>, matching or not; otherwise the later depths would belong to
            // the wrong links.
            ++link;
        }
        // Comes before the depth check, since front() on an empty vector is undefined.
        QCOMPARE(newLinks.size(), std::size_t(1));
        QVERIFY(newLinks.front() >= 1);
        QCOMPARE(Tree(dir.path()), QStringList{"marks.html"});
    }

    // Whatever is refused stays exactly as it was, and nothing is left beside it.
    void bookmarkTargetRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // "<folder>" for a folder
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message"); // %1: the path
        QTest::newRow("not a bookmark file")
            << "page.html" << QByteArray("<!DOCTYPE html><html><body>mine</body></html>") << 0644
            << "Cannot write file \"%1\". It is not a bookmark file (it does not begin with "
               "<!DOCTYPE NETSCAPE-Bookmark-file-1>)";
        QTest::newRow("folder") << "dir.html" << QByteArray("<folder>") << 0755
                                << "Cannot open file \"%1\". Is a directory";
        QTest::newRow("read-only")
            << "marks.html" << kExported << 0444 << "Cannot open file \"%1\". Permission denied";
        // Where a browser would end the list cannot be told: the entries would land inside
        // markup, or somewhere else for one parser than for another.
        const QByteArray head = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
        const QString uncertain =
            "Cannot write file \"%1\". The end of its bookmark list is uncertain: ";
        QTest::newRow("quote never closed")
            << "marks.html" << head + "    <DT><A HREF=\"http://old/>Old</A>\n</DL><p>\n"
            << 0644 << uncertain + "a quoted attribute value is never closed";
        QTest::newRow("comment never closed") << "marks.html" << head + "<!-- </DL><p>\n"
                                              << 0644 << uncertain + "a comment is never closed";
        // Everything after <script> is raw text, including the </DL>, so the list has no visible
        // end.
        QTest::newRow("script never closed")
            << "marks.html" << head + "<script>document.write(\"</DL>\")\n"
            << 0644 << uncertain + "a <script> element is never closed";
        // An HTML tree builder does not let a </DL> in a table cell close a list outside the
        // table, while a plain scan for tags would end the list there.
        QTest::newRow("table around the list end")
            << "marks.html" << head + "<TABLE><TR><TD></DL></TABLE>\n"
            << 0644 << uncertain + "it holds a <table> element";
        QTest::newRow("ends in </")
            << "marks.html" << head + "</" << 0644 << uncertain + "it ends in \"</\"";
        const QString utf16 = "Cannot write file \"%1\". It is a UTF-16 file; bookmarks are only "
                              "added to UTF-8 bookmark files";
        const QString text = QString::fromUtf8(kExported);
        QByteArray little;
        QByteArray big;
        // Each character becomes two bytes, low byte first in one copy and high byte first in the
        // other: '<' is 3C 00 in little and 00 3C in big.
        for (const QChar c : text) {
            little += char(c.unicode() & 0xFF);
            little += char(c.unicode() >> 8);
            big += char(c.unicode() >> 8);
            big += char(c.unicode() & 0xFF);
        }
        QTest::newRow("UTF-16 little-endian") << "marks.html"
                                              << "\xFF\xFE" + little << 0644 << utf16;
        QTest::newRow("UTF-16 big-endian") << "marks.html"
                                           << "\xFE\xFF" + big << 0644 << utf16;
        // Here no byte order mark gives the encoding away, so the content itself has to.
        QTest::newRow("UTF-16 without a mark") << "marks.html" << little << 0644 << utf16;
        QTest::newRow("no permission at all")
            << "marks.html" << kExported << 0 << "Cannot open file \"%1\". Permission denied";
    }

    void bookmarkTargetRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(name);
        // The marker stands for a folder, which has no bytes to write.
        if (content == "<folder>")
            QVERIFY(QDir(dir.path()).mkdir(name));
        else
            QVERIFY(WriteAll(path, content));
        // Set only after the content is written, because the modes 0444 and 0 would stop the test
        // from writing it.
        QCOMPARE(::chmod(qPrintable(path), mode_t(mode)), 0);

        // Refused the same way each time.
        const std::vector<Item> items = {{"New", "http://new/"}};
        for (int round = 1; round <= 2; ++round) {
            const SaveStatus result = SaveBookmarks(Std(path), items.size(), Items(items));
            QCOMPARE(QString::fromStdString(result.Message()), message.arg(path));
            QCOMPARE(result.saved, std::size_t(0));
        }
        // Opens the target up again, as a file with mode 0 could not be read back for the
        // comparison.
        QCOMPARE(::chmod(qPrintable(path), 0755), 0);
        if (content != "<folder>")
            QCOMPARE(ReadAll(path), content);
        QCOMPARE(Tree(dir.path()), QStringList{name});
    }

    void bookmarkDeviceRefused()
    {
        const std::vector<Item> items = {{"New", "http://new/"}};
        // Writes to this device succeed and vanish, so without a check of the file type the
        // bookmarks would be reported as saved and be lost.
        const SaveStatus result = SaveBookmarks("/dev/null", items.size(), Items(items));
        QCOMPARE(result.Message(),
                 std::string("Cannot open file \"/dev/null\". Not a regular file"));
    }

    void bookmarkItemRefused_data()
    {
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("problem");
        // The byte 0xFF occurs nowhere in valid UTF-8.
        QTest::newRow("name not UTF-8") << QByteArray("\xff") << QByteArray("http://a/")
                                        << QByteArray("its name is not valid UTF-8");
        QTest::newRow("address with LF")
            << QByteArray("a") << QByteArray("http://a/\n<script>")
            << QByteArray("its URL holds a line break or another control character");
    }

    void bookmarkItemRefused()
    {
        QFETCH(QByteArray, caption);
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, problem);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("marks.html");
        QVERIFY(WriteAll(path, kExported));
        // Unlike with link files, one bad item refuses the whole save: the good first item is not
        // written either, and the file keeps its bytes.
        const std::vector<Item> items = {{"fine", "http://fine/"},
                                         {caption.toStdString(), url.toStdString()}};
        const SaveStatus result = SaveBookmarks(Std(path), items.size(), Items(items));
        // Items are counted from 1 in the message, so index 1 is "Item 2".
        QCOMPARE(result.Message(), "Cannot write file \"" + Std(path) +
                                       "\". Item 2 cannot be a bookmark: " + problem.toStdString());
        QCOMPARE(ReadAll(path), kExported);
    }

    // A real browser opens the file and shows every title as a link to its address: Chromium,
    // headless, prints the document it built, and its links are compared.
    void browserReadsBookmarkFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("marks.html");
        QVERIFY(WriteAll(path, kExported));
        const std::vector<Item> items = {{"One & <two> \"three\"", "http://a/?x=1&y='2'"},
                                         {"\xc3\xa9t\xc3\xa9", "http://b/#top"}};
        QCOMPARE(SaveBookmarks(Std(path), items.size(), Items(items)).Message(), std::string());
        // The two links of the exported file come first, then the new ones in the order they were
        // given, since entries go in at the end of the list.
        const QStringList expected = {"Intra\thttp://intra/a?x=1&y=2", "B & co\thttp://b/",
                                      "One & <two> \"three\"\thttp://a/?x=1&y='2'",
                                      QString::fromUtf8("\xc3\xa9t\xc3\xa9\thttp://b/#top")};
        QCOMPARE(LinksByParser(path), expected);

        const QString browser = QStandardPaths::findExecutable("chromium");
        if (browser.isEmpty())
            QSKIP("chromium is not installed: only the strict parse was compared");
        // A fresh profile keeps the run apart from the user's own browser data and settings.
        QTemporaryDir profile;
        QVERIFY(profile.isValid());
        QProcess chromium;
        // Has to be set before start(). The printed document goes straight to a file, which the
        // parser can then open.
        chromium.setStandardOutputFile(dir.filePath("dom.html"));
        chromium.start(browser, {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                                 "--no-first-run", "--disable-background-networking",
                                 "--disable-component-update", "--disable-sync",
                                 "--user-data-dir=" + profile.path(), "--dump-dom",
                                 QUrl::fromLocalFile(path).toString()});
        QVERIFY(chromium.waitForFinished(120000));
        QCOMPARE(chromium.exitCode(), 0);
        // The browser prints its own rendering of the document, so only the links are compared and
        // the doctype check is left off.
        QCOMPARE(LinksInDocument(dir.filePath("dom.html"), false), expected);
    }

    void bookmarkThroughSymlink()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir("real"));
        QVERIFY(WriteAll(dir.filePath("real/marks.html"), kExported));
        // The target is relative, so it is resolved from the folder that holds the link.
        QCOMPARE(::symlink("real/marks.html", qPrintable(dir.filePath("link.html"))), 0);
        const std::vector<Item> items = {{"New", "http://new/"}};
        QCOMPARE(
            SaveBookmarks(Std(dir.filePath("link.html")), items.size(), Items(items)).Message(),
            std::string());
        // Renaming a new file over this path would replace the link and leave the real file
        // without the entry; both are checked.
        QVERIFY(QFileInfo(dir.filePath("link.html")).isSymLink());
        QVERIFY(ReadAll(dir.filePath("real/marks.html")).contains("http://new/"));
        QCOMPARE(Tree(dir.path()), (QStringList{"link.html", "real", "real/marks.html"}));
    }
};

// Creates a QCoreApplication but no GUI, which is enough for the QProcess calls and lets the tests
// run without a display.
QTEST_GUILESS_MAIN(TestLinkFormats)
#include "tst_linkformats.moc"
