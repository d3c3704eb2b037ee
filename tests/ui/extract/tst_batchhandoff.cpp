// The hand-off between a read's thread and the window's: when the window is told to take rows
// in, what it takes, and that a full hand-off holds the giver until rows are taken or it closes.

#include "ui/extract/BatchHandOff.h"

#include <QtTest>
#include <atomic>
#include <thread>

using namespace harvix;

class TestBatchHandOff : public QObject
{
    Q_OBJECT

private slots:
    void tellsOncePerRun_data()
    {
        // Steps: "g" gives a batch of one row, "n" gives one to be shown at once, "t" takes all
        // that wait, "2" takes at most two rows (the taker then comes back for the rest itself).
        // Told: for each give, whether it told the window (T) or not (-); taken: how many each take
        // got.
        QTest::addColumn<int>("places");
        QTest::addColumn<int>("tellAt"); // rows
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QList<int>>("taken");
        QTest::newRow("the first tells at once, then none until taken")
            << 8 << 4 << "gggggggt"
            << "T------" << QList<int>{7};
        QTest::newRow("after a take, the fourth waiting tells") << 8 << 4 << "gtggggtggg"
                                                                << "T---T---" << QList<int>{1, 4};
        QTest::newRow("one to be shown at once tells") << 8 << 4 << "gtgnnt"
                                                       << "T-T-" << QList<int>{1, 3};
        QTest::newRow("every place taken tells, however few the rows") << 3 << 100 << "gtggg"
                                                                       << "T--T" << QList<int>{1};
        QTest::newRow("a take of some: not told of the rest") << 8 << 100 << "gggg2gn2t"
                                                              << "T-----" << QList<int>{2, 2, 2};
        QTest::newRow("a take of some that leaves none") << 8 << 100 << "g2gggggn"
                                                         << "T-----T" << QList<int>{1};
        QTest::newRow("a take of nothing") << 8 << 4 << "tgt"
                                           << "T" << QList<int>{0, 1};
    }

    void tellsOncePerRun()
    {
        QFETCH(int, places);
        QFETCH(int, tellAt);
        QFETCH(QString, steps);
        QFETCH(QString, told);
        QFETCH(QList<int>, taken);
        BatchHandOff<int> handOff(places, static_cast<std::size_t>(tellAt));
        QString tells;
        QList<int> takes;
        int next = 0;
        int expected = 0;
        for (const QChar step : steps) {
            if (step == 't' || step == '2') {
                bool more = false;
                const std::vector<int> batches =
                    step == 't' ? handOff.TakeAll() : handOff.Take(2, more);
                for (const int batch : batches)
                    QCOMPARE(batch, expected++); // oldest first, none lost
                takes << static_cast<int>(batches.size());
                continue;
            }
            const auto put = handOff.Give(next++, 1, step == 'n');
            QVERIFY(put != BatchHandOff<int>::Put::Closed);
            tells += put == BatchHandOff<int>::Put::Tell ? 'T' : '-';
        }
        QCOMPARE(tells, told);
        QCOMPARE(takes, taken);
    }

    // A full hand-off holds the giver until a take frees a place; closing it frees the giver,
    // and what is given after is dropped.
    void fullHoldsTheGiverUntilTakenOrClosed_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("a take frees it") << false;
        QTest::newRow("closing frees it") << true;
    }

    void fullHoldsTheGiverUntilTakenOrClosed()
    {
        QFETCH(bool, close);
        BatchHandOff<int> handOff(2, 100);
        handOff.Give(1, 1);
        handOff.Give(2, 1);
        std::atomic<bool> given{false};
        BatchHandOff<int>::Put put = BatchHandOff<int>::Put::Later;
        std::thread giver([&] {
            put = handOff.Give(3, 1);
            given = true;
        });
        QThread::msleep(100);
        QVERIFY(!given);
        if (close)
            handOff.Close();
        else
            QCOMPARE(handOff.TakeAll().size(), std::size_t{2});
        giver.join();
        QVERIFY(given);
        if (close) {
            QVERIFY(put == BatchHandOff<int>::Put::Closed);
            QVERIFY(handOff.Give(4, 1) == BatchHandOff<int>::Put::Closed);
            QVERIFY(handOff.TakeAll().empty());
        } else {
            QVERIFY(put == BatchHandOff<int>::Put::Later); // one row waits, of 100 to tell at
            QCOMPARE(handOff.TakeAll(), std::vector<int>{3});
        }
    }
};

QTEST_MAIN(TestBatchHandOff)
#include "tst_batchhandoff.moc"
