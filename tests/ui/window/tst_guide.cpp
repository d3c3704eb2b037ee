// The guide (help.html) names what the window shows and what an address is made of.

#include "core/extract/UrlScanner.h"
#include "core/output/OutputFormat.h"
#include "support/MainFixture.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace harvix;

namespace {

QString Unescape(QString text)
{
    return text.replace("&lt;", "<")
        .replace("&gt;", ">")
        .replace("&quot;", "\"")
        .replace("&amp;", "&");
}

// The guide's words without its markup.
QString HelpText()
{
    QFile file(QString(HARVIX_SOURCE_DIR) + "/data/help.html");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QRegularExpression("<[^>]*>"));
    return Unescape(text.simplified());
}

} // namespace

class TestGuide : public QObject
{
    Q_OBJECT

private slots:
    // The guide names every entry of the Option menu and every output style, as the window
    // shows them.
    void helpNamesEveryOptionAndStyle()
    {
        const QString help = HelpText();
        QVERIFY(!help.isEmpty());
        MainFixture f;
        MainWindow& form = f.Open();
        QStringList names;
        const auto entries = [](const QMenu& menu) {
            QStringList texts;
            for (const QAction* action : menu.actions()) {
                if (!action->isSeparator())
                    texts << action->text().remove(QRegularExpression("&(?!&)")).trimmed();
            }
            return texts;
        };
        names << entries(*Child<QMenu>(form, "N3")) << entries(*Child<QMenu>(form, "OptOutStyle"));
        QVERIFY(names.contains("Include https://"));
        for (const OutputFormat* format : OutputFormats())
            names << QString::fromStdString(std::string(format->Name()));
        for (const QString& name : names)
            QVERIFY2(help.contains(name), qPrintable("help.html does not name " + name));
    }

    // The guide lists exactly the characters besides letters and digits that an address is
    // made of, as the scanner takes them, and names the others as ends.
    void helpListsTheAddressCharacters()
    {
        QFile file(QString(HARVIX_SOURCE_DIR) + "/data/help.html");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        const QRegularExpressionMatch list =
            QRegularExpression("<span id=\"address-characters\">(.*?)</span>",
                               QRegularExpression::DotMatchesEverythingOption)
                .match(html);
        QVERIFY(list.hasMatch());
        QSet<QString> listed;
        for (const QRegularExpressionMatch& code :
             QRegularExpression("<code>(.*?)</code>").globalMatch(list.captured(1)))
            listed << Unescape(code.captured(1));
        QSet<QString> taken;
        QSet<QString> ends;
        for (int c = 0x21; c < 0x7F; ++c) {
            if (QChar(c).isLetterOrNumber())
                continue;
            (IsUrlByte(static_cast<unsigned char>(c)) ? taken : ends) << QString(QChar(c));
        }
        QCOMPARE(listed, taken);
        // Every other printable character is named where the guide says what ends an address.
        const QString after =
            HelpText().section("Any other character ends it", 1).section("outside ASCII", 0, 0);
        QVERIFY(!after.isEmpty());
        for (const QString& end : ends)
            QVERIFY2(after.contains(end), qPrintable("not named as an end: " + end));
    }
};

QTEST_MAIN(TestGuide)
#include "tst_guide.moc"
