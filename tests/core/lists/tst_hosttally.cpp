// Hosts of addresses and the per-host counts the hosts panel shows.

#include "core/lists/HostTally.h"

#include <QtTest>
#include <string>

using namespace harvix;

class TestHostTally : public QObject
{
    Q_OBJECT

private slots:
    void hostOfAnAddress_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("host");
        QTest::newRow("plain") << QByteArray("http://example.org/a/b") << QByteArray("example.org");
        QTest::newRow("no path") << QByteArray("http://example.org") << QByteArray("example.org");
        QTest::newRow("port") << QByteArray("http://example.org:8080/")
                              << QByteArray("example.org");
        QTest::newRow("user and port")
            << QByteArray("http://me:pw@Example.ORG:81/x") << QByteArray("Example.ORG");
        QTest::newRow("query at once") << QByteArray("http://h?q=a/b@c") << QByteArray("h");
        QTest::newRow("fragment at once") << QByteArray("http://h#x@y") << QByteArray("h");
        QTest::newRow("ipv6") << QByteArray("http://[::1]:8080/") << QByteArray("[::1]");
        QTest::newRow("ipv6 unclosed") << QByteArray("http://[::1/") << QByteArray("[::1");
        QTest::newRow("https") << QByteArray("https://s.example/") << QByteArray("s.example");
        QTest::newRow("empty host") << QByteArray("http:///path") << QByteArray("");
        QTest::newRow("no scheme") << QByteArray("example.org/a") << QByteArray("");
    }

    void hostOfAnAddress()
    {
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, host);
        QCOMPARE(QByteArray::fromStdString(std::string(HostOf(address.toStdString()))), host);
    }

    // Distinct addresses and sightings per host, case-blind; most addresses first, ties by
    // sightings, then by name.
    void countsHostsMostFirst()
    {
        HostTally tally;
        tally.Add("http://b.org/1", 5);
        tally.Add("http://a.org/1", 1);
        tally.Add("http://B.ORG/2", 2);
        tally.Add("http://c.org/", 9);
        tally.Add("http://a.org:80/2", 0);
        tally.Add("http://d.org/", 9);
        const std::vector<HostCount> hosts = tally.Take();
        QCOMPARE(hosts.size(), std::size_t(4));
        QCOMPARE(hosts[0].name, std::string("b.org"));
        QCOMPARE(hosts[0].addresses, 2u);
        QCOMPARE(hosts[0].sightings, 7u);
        QCOMPARE(hosts[1].name, std::string("a.org"));
        QCOMPARE(hosts[1].addresses, 2u);
        QCOMPARE(hosts[1].sightings, 1u);
        QCOMPARE(hosts[2].name, std::string("c.org"));
        QCOMPARE(hosts[3].name, std::string("d.org"));
        QVERIFY(tally.Take().empty());
        QCOMPARE(HostKey("WWW.Example.Org"), std::string("www.example.org"));
    }
};

QTEST_APPLESS_MAIN(TestHostTally)
#include "tst_hosttally.moc"
