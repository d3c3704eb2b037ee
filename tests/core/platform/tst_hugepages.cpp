// Memory for large arrays: aligned to huge pages, and given back to the system as soon as it is
// freed, from whichever thread, rather than kept in a pool another thread does not draw from.

#include "core/platform/HugePages.h"

#include <QtTest>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

using namespace harvix;

namespace {

// Whether the page at `p` is mapped at all: mincore answers ENOMEM for an address outside
// every mapping.
bool Mapped(void* p)
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(p) & ~(page - 1));
    unsigned char resident = 0;
    return ::mincore(start, page, &resident) == 0 || errno != ENOMEM;
}

} // namespace

class TestHugePages : public QObject
{
    Q_OBJECT

private slots:
    void largePiecesAreAlignedAndGoBackAtOnce_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("otherThread");
        QTest::newRow("one huge page") << int(kHugePage) << false;
        QTest::newRow("not a multiple") << int(3 * kHugePage + 17) << false;
        QTest::newRow("freed on another thread") << int(5 * kHugePage) << true;
    }

    void largePiecesAreAlignedAndGoBackAtOnce()
    {
        QFETCH(int, bytes);
        QFETCH(bool, otherThread);
        auto* p = static_cast<char*>(AllocateHuge(std::size_t(bytes)));
        QCOMPARE(reinterpret_cast<std::uintptr_t>(p) % kHugePage, std::uintptr_t{0});
        std::memset(p, 'x', std::size_t(bytes)); // every byte asked for is there
        QCOMPARE(p[bytes - 1], 'x');
        QVERIFY(Mapped(p) && Mapped(p + bytes - 1));
        if (otherThread)
            std::thread([p] { FreeHuge(p); }).join();
        else
            FreeHuge(p);
        QVERIFY(!Mapped(p));
        QVERIFY(!Mapped(p + bytes - 1));
    }

    // Only the huge pages wholly inside the range go: every byte outside it, and in the pages
    // the range only touches, stays.
    void discardKeepsWhatIsOutsideWholePages()
    {
        const std::size_t bytes = 6 * kHugePage;
        auto* p = static_cast<char*>(AllocateHuge(bytes));
        std::memset(p, 'z', bytes);
        const std::size_t from = kHugePage / 2;               // inside the first page
        const std::size_t to = 4 * kHugePage + kHugePage / 3; // inside the fifth
        Discard(p + from, to - from);
        for (std::size_t i = 0; i < bytes; i += 4096) {
            const bool gone = i >= kHugePage && i < 4 * kHugePage;
            QCOMPARE(p[i], gone ? '\0' : 'z');
        }
        QCOMPARE(p[kHugePage - 1], 'z');
        QCOMPARE(p[4 * kHugePage], 'z');
        Discard(p + 1, kHugePage); // no whole page inside: nothing goes
        QCOMPARE(p[kHugePage / 2], 'z');
        FreeHuge(p);
    }

    void smallPiecesAndNull()
    {
        auto* p = static_cast<char*>(AllocateHuge(100));
        std::memset(p, 'y', 100);
        FreeHuge(p);
        FreeHuge(nullptr);
        void* zero = AllocateHuge(0);
        QVERIFY(zero != nullptr);
        FreeHuge(zero);
    }
};

QTEST_GUILESS_MAIN(TestHugePages)
#include "tst_hugepages.moc"
