// Open in Browser: the exact addresses reach the desktop's opener, in order; more than ten ask
// first; a failure is reported once and stops the rest. (The desktop's own opener, xdg-open,
// is run through a stand-in by tests/ui/realwindow/tst_xdgopen.)

#include "support/FakeDialogs.h"
#include "ui/common/OpenInBrowser.h"

#include <QDesktopServices>
#include <QtTest>

using namespace harvix;

// Takes the place of the desktop for http and https.
class Recorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

class TestOpenInBrowser : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QDesktopServices::setUrlHandler("http", &m_recorder, "open");
        QDesktopServices::setUrlHandler("https", &m_recorder, "open");
        m_recorder.opened.clear();
    }

    void cleanup()
    {
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
    }

    void opensTheAddresses_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("opened");
        QTest::addColumn<int>("asked");
        QTest::newRow("one") << 1 << QList<bool>{} << 1 << 0;
        QTest::newRow("ten, no question") << 10 << QList<bool>{} << 10 << 0;
        QTest::newRow("eleven, yes") << 11 << QList<bool>{true} << 11 << 1;
        QTest::newRow("eleven, no") << 11 << QList<bool>{false} << 0 << 1;
        QTest::newRow("none") << 0 << QList<bool>{} << 0 << 0;
    }

    void opensTheAddresses()
    {
        QFETCH(int, count);
        QFETCH(QList<bool>, answers);
        QFETCH(int, opened);
        QFETCH(int, asked);
        DialogLog log;
        log.yesAnswers = answers;
        FakeDialogs dialogs(&log);
        QByteArrayList addresses;
        for (int i = 0; i < count; ++i)
            addresses << "http://example.org/" + QByteArray::number(i) + "?q=a+b&r=%25";
        QCOMPARE(OpenInBrowser(addresses, dialogs, nullptr), opened);
        QCOMPARE(log.questions.size(), asked);
        if (asked > 0)
            QCOMPARE(log.questions.first(), QString("Open 11 addresses in the browser?"));
        QCOMPARE(m_recorder.opened.size(), opened);
        for (int i = 0; i < opened; ++i)
            QCOMPARE(m_recorder.opened[i].toEncoded(), addresses[i]);
        QVERIFY(log.errors.isEmpty());
    }

    // Bytes a browser escapes are escaped; the rest goes as found, but for escapes of letters,
    // digits and "-._~", which a URL means the same without.
    void escapesWhatMustBe()
    {
        DialogLog log;
        FakeDialogs dialogs(&log);
        OpenInBrowser({"http://x/\xc3\xa4/%7e", "https://y/a|b"}, dialogs, nullptr);
        QCOMPARE(m_recorder.opened.size(), 2);
        QCOMPARE(m_recorder.opened[0].toEncoded(), QByteArray("http://x/%C3%A4/~"));
        QCOMPARE(m_recorder.opened[1].host(), QString("y"));
    }

    // With nothing to open them (the offscreen platform has no opener), the user is told once,
    // naming the address, and the rest is not tried.
    void failureIsReported()
    {
        cleanup();
        DialogLog log;
        FakeDialogs dialogs(&log);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*openUrl.*"));
        QCOMPARE(OpenInBrowser({"http://a/", "http://b/"}, dialogs, nullptr), 0);
        QCOMPARE(log.errors.size(), 1);
        QVERIFY(log.errors.first().contains("http://a/"));
    }

private:
    Recorder m_recorder;
};

QTEST_MAIN(TestOpenInBrowser)
#include "tst_openinbrowser.moc"
