// Open in Browser through the desktop's real opener: on an X display Qt hands each address to
// xdg-open, here a stand-in on PATH that records what it was given.

#include "support/FakeDialogs.h"
#include "ui/common/OpenInBrowser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace harvix;

class TestXdgOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile script(m_dir.filePath("xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$HARVIX_OPENED\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Before the first address: Qt looks for the opener once.
        qputenv("PATH", m_dir.path().toLocal8Bit() + ':' + qgetenv("PATH"));
        qputenv("HARVIX_OPENED", Record().toLocal8Bit());
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
    }

    void handsTheExactAddressesOver()
    {
        DialogLog log;
        log.yesAnswers = {false, true};
        FakeDialogs dialogs(&log);
        const QByteArrayList three{"http://example.org/a?x=1&y=2", "http://b.example/%25p",
                                   "https://c.example:8443/"};
        QCOMPARE(OpenInBrowser(three, dialogs, nullptr), 3);
        // Each is started on its own, so they may arrive in any order.
        QTRY_COMPARE(Recorded().size(), 3);
        QCOMPARE(Sorted(Recorded()), Sorted(three));

        QByteArrayList many;
        for (int i = 0; i < 11; ++i)
            many << "http://many.example/" + QByteArray::number(i);
        QCOMPARE(OpenInBrowser(many, dialogs, nullptr), 0); // "No"
        QCOMPARE(OpenInBrowser(many, dialogs, nullptr), 11);
        QCOMPARE(log.questions, (QStringList{"Open 11 addresses in the browser?",
                                             "Open 11 addresses in the browser?"}));
        QTRY_COMPARE(Recorded().size(), 14);
        QCOMPARE(Sorted(Recorded().mid(3)), Sorted(many));
        QVERIFY(log.errors.isEmpty());
    }

private:
    static QByteArrayList Sorted(QByteArrayList lines)
    {
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    QString Record() const { return m_dir.filePath("opened.txt"); }
    QByteArrayList Recorded() const
    {
        QFile file(Record());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArrayList lines = file.readAll().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }

    QTemporaryDir m_dir;
};

QTEST_MAIN(TestXdgOpen)
#include "tst_xdgopen.moc"
