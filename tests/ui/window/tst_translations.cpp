// Every text the window shows has a finished translation in each language it ships: lupdate
// reads the sources into a copy of each .ts file, and any message it leaves unfinished, any
// translation that lost a %1 or gained one, fails the test by name.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// One message element of a .ts file, filled by ReadMessages and judged by the test. An empty type
// is what marks a translation as finished.
struct Message
{
    QString context;
    QString source;
    QStringList translations; // one, or one per plural form
    QString type;             // "unfinished", "vanished", "obsolete" or empty
};

// Streams through the XML once, keeping the current context and one message under construction,
// which joins the list at its end tag. A file that can't be opened gives an empty list and leaves
// *language untouched; malformed XML gives a warning and the messages completed before the error.
QList<Message> ReadMessages(const QString& path, QString* language)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    // Where character data goes at the moment; null between the elements of interest, so the
    // indentation of the file is dropped.
    QString* text = nullptr;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == QLatin1String("TS")) {
                *language = xml.attributes().value("language").toString();
            } else if (xml.name() == QLatin1String("message")) {
                message = Message{context, {}, {}, {}};
            } else if (xml.name() == QLatin1String("name")) {
                context.clear();
                text = &context;
            } else if (xml.name() == QLatin1String("source")) {
                text = &message.source;
            } else if (xml.name() == QLatin1String("translation")) {
                message.type = xml.attributes().value("type").toString();
                // A plural translation holds its texts in numerusform children. Adding a string
                // here as well would put an empty entry before them, and the test would take the
                // message for untranslated.
                if (xml.attributes().value("numerus") != QLatin1String("yes")) {
                    message.translations << QString();
                    text = &message.translations.last();
                }
            } else if (xml.name() == QLatin1String("numerusform")) {
                message.translations << QString();
                text = &message.translations.last();
            }
            break;
        case QXmlStreamReader::Characters:
            // The reader may deliver one text in several pieces, so they are appended.
            if (text)
                *text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            text = nullptr;
            if (xml.name() == QLatin1String("message")) {
                message.context = context;
                messages << message;
            }
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        qWarning("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
    return messages;
}

// The placeholders of a text, as a sorted list ("%1", "%2", "%n").
QStringList Placeholders(const QString& text)
{
    QStringList found;
    // Takes two digits where it can: "%12" is one placeholder, not "%1" followed by a 2.
    static const QRegularExpression placeholder(QStringLiteral("%(?:[1-9][0-9]?|n)"));
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        found << match.captured();
    // Sorted because a translation may reorder them: "%2: %1" equals "%1: %2". Repeats are kept,
    // so using "%1" twice instead of once still differs.
    found.sort();
    return found;
}

// How many access keys ("&F", not "&&") a text marks.
int AccessKeys(const QString& text)
{
    int keys = 0;
    // Stops one short of the end, since a key needs a character after its "&".
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        // Steps over both halves of an escaped ampersand: "A && B" counts 0, "&&&F" counts 1.
        if (text[i + 1] == QLatin1Char('&'))
            ++i;
        else if (!text[i + 1].isSpace())
            ++keys;
    }
    return keys;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void everyTextIsTranslated_data()
    {
        QTest::addColumn<QString>("tsFile");
        for (const char* name : {"harvix_de.ts", "harvix_ja.ts"})
            QTest::newRow(name) << QDir(HARVIX_TS_DIR).filePath(QLatin1String(name));
    }

    void everyTextIsTranslated()
    {
        QFETCH(QString, tsFile);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copy = dir.filePath(QFileInfo(tsFile).fileName());
        QVERIFY(QFile::copy(tsFile, copy));
        // The copy inherits the permissions of the source file, and lupdate has to write to it
        // even if that one is read-only.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

        // As `cmake --build ... --target update_translations` would bring it up to date.
        QProcess lupdate;
        // Puts error output into what readAll() returns, for the failure message below.
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(HARVIX_LUPDATE,
                      {"-silent", "-locations", "none", "-no-obsolete", "-I",
                       HARVIX_SOURCE_DIR "/src", HARVIX_SOURCE_DIR "/src/ui",
                       HARVIX_SOURCE_DIR "/src/core/output/FormatWords.cpp", "-ts", copy});
        // Also false if lupdate could not be started.
        QVERIFY(lupdate.waitForFinished(120000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());

        QString language;
        const QList<Message> messages = ReadMessages(copy, &language);
        // Without a minimum, an unreadable file would yield no messages, hence no faults, and
        // pass.
        QVERIFY2(messages.size() > 100, qPrintable(QString::number(messages.size())));
        QVERIFY(!language.isEmpty());
        QStringList faults;
        for (const Message& message : messages) {
            const QString where = message.context + ": \"" + message.source + "\"";
            // No translation at all counts as empty, and so does a single blank plural form among
            // filled ones.
            bool empty = message.translations.isEmpty();
            for (const QString& translation : message.translations)
                empty = empty || translation.isEmpty();
            if (!message.type.isEmpty() || empty) {
                faults << where + " has no finished translation";
                // One fault is enough here; comparing placeholders of a missing text would only
                // add noise.
                continue;
            }
            const QStringList wanted = Placeholders(message.source);
            for (const QString& translation : message.translations) {
                if (Placeholders(translation) != wanted)
                    faults << where + " -> \"" + translation + "\" changes its placeholders";
                // A menu entry or button keeps a key of its own: "&Datei", "ファイル(&F)".
                if (AccessKeys(message.source) != AccessKeys(translation))
                    faults << where + " -> \"" + translation + "\" changes its access key count";
            }
        }
        // The faults are joined on after the arg() calls, so a "%1" quoted from a message is not
        // replaced by them.
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("%1 (%2): %3 of %4 messages:\n")
                                .arg(QFileInfo(tsFile).fileName(), language)
                                .arg(faults.size())
                                .arg(messages.size()) +
                            faults.join('\n') +
                            "\nUpdate the .ts files as README says, and translate the texts."));
    }
};

// Needs no display: the test only handles files and a child process.
QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
