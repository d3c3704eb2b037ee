// The registered output formats, each through the one interface the window and harvix-cli use.

#include "core/output/OutputFormat.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

using namespace harvix;

namespace {

// Gives a marker text when the file cannot be opened, so a file that was never written fails a
// comparison differently from one that is empty.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString Text(std::string_view text)
{
    // A string_view need not end in a NUL byte, so its length is passed along instead of being
    // measured.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

// The targets of eachFormat_data() in `dir`: the folder "out" and the text file "list.txt".
bool MakeTargets(const QTemporaryDir& dir)
{
    QFile text(dir.filePath("list.txt"));
    return QDir(dir.path()).mkdir("out") && text.open(QIODevice::WriteOnly) &&
           text.write("x\n") == 2;
}

class TestOutputFormats : public QObject
{
    Q_OBJECT

private slots:
    // The menu, the settings file and harvix-cli tell formats apart by these, so none may be
    // shared; the two original formats come first, in their order.
    void formatsAreDistinctAndFoundByName()
    {
        const auto& formats = OutputFormats();
        QStringList order, menuTexts;
        for (const OutputFormat* format : formats) {
            order << Text(format->Name());
            menuTexts << Text(format->MenuText());
        }
        // Both lists are compared whole, so adding, dropping or moving a format fails here, and so
        // does a change to an accelerator mark or to the space that ends the first menu text.
        QCOMPARE(order, (QStringList{"ShortCutFile", "TextFile", "Desktop Link", "Bookmarks"}));
        QCOMPARE(menuTexts,
                 (QStringList{"&ShortCutFile ", "&TextFile", "Desktop &Link", "&Bookmarks"}));
        // A set swallows duplicates. If two of the four formats shared a key, keys would hold 3
        // entries and the size comparison below would fail.
        QSet<QString> names, menuNames, keys, options;
        for (const OutputFormat* format : formats) {
            // Compares pointers: the lookup must return the registered object itself, not an equal
            // one.
            QCOMPARE(FindOutputFormat(format->Name()), format);
            names.insert(Text(format->Name()));
            menuNames.insert(Text(format->MenuObjectName()));
            keys.insert(Text(format->SettingsKey()));
            options.insert(Text(format->CliOption()));
            QVERIFY(!format->CliValueName().empty());
            QVERIFY(!format->CliHelp().empty());
            QVERIFY(!format->MenuText().empty());
            // Holds in both directions: a format that writes into a folder has no file filter, and
            // one that writes a file must have one.
            QCOMPARE(format->FileFilter().empty(), format->Target() == TargetKind::Folder);
        }
        QCOMPARE(names.size(), qsizetype(formats.size()));
        QCOMPARE(menuNames.size(), qsizetype(formats.size()));
        QCOMPARE(keys.size(), qsizetype(formats.size()));
        QCOMPARE(options.size(), qsizetype(formats.size()));
        // An unknown name gives null, so a caller has to check the result unless it knows that the
        // name is registered.
        QCOMPARE(FindOutputFormat("nothing"), nullptr);
    }

    // The window's words of each format (status bar name, menu text, file filter) are where
    // lupdate finds them, under the context the window translates them in; harvix-cli's stay
    // untranslated.
    void windowWordsAreMarkedForTranslation()
    {
        QTemporaryDir dir;
        const QString ts = dir.filePath("words.ts");
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        lupdate.start(HARVIX_LUPDATE, {"-silent", HARVIX_FORMAT_WORDS, "-ts", ts});
        QVERIFY(lupdate.waitForFinished(60000));
        QCOMPARE(lupdate.exitCode(), 0);
        QDomDocument doc;
        QVERIFY(doc.setContent(Read(ts)));
        QMap<QString, QStringList> found; // context -> sources
        const QDomNodeList contexts = doc.elementsByTagName("context");
        for (int c = 0; c < contexts.size(); ++c) {
            const QDomElement context = contexts.at(c).toElement();
            const QString name = context.firstChildElement("name").text();
            const QDomNodeList sources = context.elementsByTagName("source");
            for (int i = 0; i < sources.size(); ++i) {
                // lupdate writes a control character as <byte value="xd"/>.
                QString source;
                for (QDomNode part = sources.at(i).firstChild(); !part.isNull();
                     part = part.nextSibling()) {
                    if (part.isElement() && part.toElement().tagName() == "byte")
                        source +=
                            QChar(part.toElement().attribute("value").mid(1).toUInt(nullptr, 16));
                    else
                        source += part.toText().data();
                }
                found[name] << source;
            }
        }
        QStringList expected;
        for (const OutputFormat* format : OutputFormats()) {
            expected << Text(format->Name()) << Text(format->MenuText());
            if (!format->FileFilter().empty())
                expected << Text(format->FileFilter());
            // Formats that share their words share one message.
            if (!expected.contains(Text(format->Words().completion)))
                expected << Text(format->Words().completion);
        }
        QCOMPARE(found.keys(), QStringList{QString(kFormatWordsContext)});
        QCOMPARE(found.value(kFormatWordsContext), expected);
    }

    // Qt Test calls this before eachFormat and then runs that once per row. Values are streamed in
    // column order, and each QFETCH must use the column's name and type.
    void eachFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");   // in the test folder
        QTest::addColumn<QString>("file");     // what is written, in the test folder
        QTest::addColumn<QByteArray>("bytes"); // its content afterwards
        QTest::addColumn<QString>("completion");
        // Both items are saved, but just the first one's file is read back. The @ in the
        // completion text stands for the temporary folder, whose path is not known until the test
        // runs.
        QTest::newRow("ShortCutFile")
            << "ShortCutFile"
            << "out"
            << "out/Home.url" << QByteArray("[InternetShortcut]\r\nURL=http://a/\r\n")
            << "You Get 2 URL\r\r\"@/out\"";
        // The list already holds "x\n" when the save starts. Its content is kept but comes out
        // with a CR LF ending, then an empty line parts it from the two new addresses.
        QTest::newRow("TextFile") << "TextFile"
                                  << "list.txt"
                                  << "list.txt" << QByteArray("x\r\n\r\nhttp://a/\r\nhttp://b/\r\n")
                                  << "2 URL Saved to \"list.txt\"";
        QTest::newRow("Desktop Link")
            << "Desktop Link"
            << "out"
            << "out/Home.desktop"
            << QByteArray("[Desktop Entry]\nType=Link\nName=Home\nURL=http://a/\nIcon=text-html\n")
            << "You Get 2 URL\r\r\"@/out\"";
        QTest::newRow("Bookmarks")
            << "Bookmarks"
            << "marks.html"
            << "marks.html"
            << QByteArray(
                   "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                   "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                   "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
                   "    <DT><A HREF=\"http://a/\">Home</A>\n"
                   "    <DT><A HREF=\"http://b/\">URL 2</A>\n</DL><p>\n")
            << "2 URL Saved to \"marks.html\"";
    }

    void eachFormat()
    {
        QFETCH(QString, name);
        QFETCH(QString, target);
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, completion);
        QTemporaryDir dir;
        QVERIFY(MakeTargets(dir));
        const OutputFormat& format = *FindOutputFormat(name.toStdString());
        const std::string path = dir.filePath(target).toStdString();
        // A file that does not exist yet is a bookmark file's target, but not the others'.
        const std::string missing = dir.filePath("missing").toStdString();
        const bool created = format.Target() == TargetKind::NewOrExistingFile;
        QVERIFY(format.TargetValid(path));
        QVERIFY(format.CheckTarget(path));
        QCOMPARE(format.TargetValid(missing), created);
        const Expected<void> checked = format.CheckTarget(missing);
        QCOMPARE(checked ? std::string() : checked.error().Reason(),
                 std::string(created ? "" : "No such file or directory"));
        if (!checked)
            QCOMPARE(checked.error().path, missing);
        const std::string missingFolder = dir.filePath("gone/x").toStdString();
        QVERIFY(!format.TargetValid(missingFolder));

        const OutputItem items[] = {{"Home", "http://a/"}, {"URL 2", "http://b/"}};
        const SaveStatus result = format.Save(path, 2, [&](std::size_t i) { return items[i]; });
        QCOMPARE(int(result.state), int(SaveStatus::State::Done));
        QCOMPARE(result.saved, std::size_t(2));
        QCOMPARE(Read(dir.filePath(file)), bytes);
        QCOMPARE(Text(format.CompletionText(path, 2)), completion.replace("@", dir.path()));
    }

    // Memory that runs out during a save (here: while an item is fetched) fails it as a value
    // naming the target, not as an exception through the window's save or harvix-cli; a file
    // target is left as it was, a folder keeps the files saved before.
    void outOfMemoryFailsTheSave_data() { eachFormat_data(); }

    void outOfMemoryFailsTheSave()
    {
        QFETCH(QString, name);
        QFETCH(QString, target);
        QFETCH(QString, file);
        QTemporaryDir dir;
        QVERIFY(MakeTargets(dir));
        const OutputFormat& format = *FindOutputFormat(name.toStdString());
        const std::string path = dir.filePath(target).toStdString();
        const OutputItem home{"Home", "http://a/"};
        const SaveStatus result = format.Save(path, 2, [&](std::size_t i) {
            if (i == 1)
                throw std::bad_alloc();
            return home;
        });
        QCOMPARE(int(result.state), int(SaveStatus::State::Failed));
        QCOMPARE(result.error.path, path);
        QCOMPARE(result.error.Reason(), std::string(std::strerror(ENOMEM)));
        if (format.Target() == TargetKind::Folder)
            QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files),
                     QStringList{QFileInfo(file).fileName()});
        else if (name == "TextFile")
            QCOMPARE(Read(dir.filePath(file)), QByteArray("x\n"));
        else
            QVERIFY(!QFile::exists(dir.filePath(file)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"list.txt"});
    }

    // A folder that is gone is passed over in silence; a text file that is gone is reported.
    void missingTargets()
    {
        QTemporaryDir dir;
        const std::string missing = dir.filePath("gone").toStdString();
        const OutputItem item{"URL 1", "http://a/"};
        const auto one = [&](std::size_t) { return item; };
        // The format reports a missing folder as Skipped, although SaveShortcuts called directly
        // on such a folder returns an error message. The same path then serves as a text file's
        // target and fails with the system's reason.
        const SaveStatus folder = FindOutputFormat("ShortCutFile")->Save(missing, 1, one);
        QCOMPARE(int(folder.state), int(SaveStatus::State::Skipped));
        const SaveStatus text = FindOutputFormat("TextFile")->Save(missing, 1, one);
        QCOMPARE(int(text.state), int(SaveStatus::State::Failed));
        QCOMPARE(text.Message(), "Cannot open file \"" + missing + "\". No such file or directory");
        // Neither save may create the missing folder or file on its way out.
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

// The moc output is included below because a class with Q_OBJECT that is defined in a .cpp file
// needs its meta-object code in the same translation unit.
QTEST_MAIN(TestOutputFormats)
#include "tst_outputformats.moc"
