// A failure of the core, worded by the window and by the core itself: the same sentence.

#include "core/platform/Error.h"
#include "ui/common/ErrorText.h"

#include <QtTest>
#include <cerrno>

using namespace harvix;

// Runs one table of file failures through two wordings, the window's ErrorText and the core's
// Error::Message, and holds both to the same expected text. Qt Test calls sentence_data first,
// then sentence once for each row. The declaration lets an Error travel through the table as a
// QVariant.
Q_DECLARE_METATYPE(harvix::Error)

class TestErrorText : public QObject
{
    Q_OBJECT

private slots:
    void sentence_data()
    {
        // Column names and types must match the QFETCH calls in sentence.
        QTest::addColumn<Error>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("open, errno") << FileError(FileAction::Open, "/x/a.log", ENOENT)
                                     << "Cannot open file \"/x/a.log\". No such file or directory";
        // No errno here: the given text stands where the system's reason would.
        QTest::newRow("read, own reason")
            << FileError(FileAction::Read, "a.gz", std::string("Compressed data is damaged"))
            << "Cannot read file \"a.gz\". Compressed data is damaged";
        QTest::newRow("write") << FileError(FileAction::Write, "/f", ENOSPC)
                               << "Cannot write file \"/f\". No space left on device";
        QTest::newRow("create") << FileError(FileAction::Create, "/d/x.url", ENAMETOOLONG)
                                << "Cannot create file \"/d/x.url\". File name too long";
        QTest::newRow("folder") << FileError(FileAction::ReadFolder, "/d", EACCES)
                                << "Cannot read folder \"/d\". Permission denied";
        // The sentence names the folder asked for, not plain.txt, the part of the path that
        // ENOTDIR is about.
        QTest::newRow("create folder")
            << FileError(FileAction::CreateFolder, "/home/u/plain.txt/Desktop", ENOTDIR)
            << "Cannot create folder \"/home/u/plain.txt/Desktop\". Not a directory";
        QTest::newRow("merge") << FileError(FileAction::Merge, "r.json", std::string("line 2"))
                               << "Cannot merge file \"r.json\". line 2";
        // With both an errno and a text, the errno's reason comes first, then ". " and the text.
        QTest::newRow("errno and what to know besides")
            << Error{FileAction::Write, "/t.txt", ENOSPC, "The whole new text is in \"/n\""}
            << "Cannot write file \"/t.txt\". No space left on device. The whole new text is in "
               "\"/n\"";
        // A name that looks like a placeholder is shown as it is.
        QTest::newRow("placeholder in the name")
            << FileError(FileAction::Open, "/%2 %1.log", EISDIR)
            << "Cannot open file \"/%2 %1.log\". Is a directory";
    }

    void sentence()
    {
        QFETCH(Error, error);
        QFETCH(QString, text);
        // Chained QString::arg calls would fail the placeholder row: once the name is in, the next
        // call would fill the name's own %1 with the reason.
        QCOMPARE(ErrorText(error), text);
        // Reached only if the window's wording matched, as a failed QCOMPARE returns.
        QCOMPARE(QString::fromStdString(error.Message()), text);
    }
};

// Needs no display: only a QCoreApplication is created.
QTEST_GUILESS_MAIN(TestErrorText)
#include "tst_errortext.moc"
