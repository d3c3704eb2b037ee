// Every vector kernel against the byte-at-a-time one, on random text at every length and
// alignment up to a few of their steps, so that both the wide loops and their tails are met.

#include "core/scan/ScanKernel.h"

#include <QtTest>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace harvix;

namespace {

// The yardstick for the other kernels is whatever stands first in ScanKernels(), so the
// byte-at-a-time one must stay at the front of that list.
const ScanKernel& Generic()
{
    return *ScanKernels().front();
}

// Text made of the bytes the searches tell apart, with whole schemes now and then.
std::string Noise(std::mt19937& random, std::size_t size, bool plentiful)
{
    // The NUL is added as a char of its own: inside the literal it would end the text that
    // std::string copies.
    static const std::string alphabet = std::string("htpsHTPS:/\\a.-_~|?=%$&#@ \t\r\n\"<>^`{}") +
                                        '\x7f' + '\x80' + '\xc3' + '\xff' + '\x01' + '\0';
    std::string text;
    while (text.size() < size) {
        // Three picks of 64 give a whole scheme. Without `plentiful`, picks 3 to 19 give a special
        // byte and the other 44 a plain letter, so that longer runs pass between stops.
        const unsigned pick = random() % 64;
        if (pick == 0)
            text += "http://";
        else if (pick == 1)
            text += "https://";
        else if (pick == 2)
            text += "HTTP:";
        else if (plentiful || pick < 20)
            text += alphabet[random() % alphabet.size()];
        else
            text += static_cast<char>('a' + random() % 26);
    }
    text.resize(size);
    return text;
}

// The numbers before the later bytes are distances from the first one: the colon of "http:" is 4
// on, that of "https:" 5 on.
const SchemeMark kMarks[] = {
    {},                          // 'h', ':' after "http"
    {'h', 0, 4, ':', 5, ':'},    // or after "https"
    {'h', 0x20, 4, ':', 5, ':'}, // either, in any case
    {'h', 0x20, 4, ':', 0, 0},
    {'h', 0, 6, '/', 0, 0},       // 'h', '/' six on
    {'x', 0, 1, 'x', 9, 'y'},     // marks further on than any scheme's
    {'h', 0, 4, ':', 0, 0, true}, // and a NUL
    {'h', 0x20, 4, ':', 5, ':', true},
};

} // namespace

// The data slots make one row for each kernel in ScanKernels(), and each row runs every search of
// that kernel beside the same search of Generic(). Results are compared as distances from the
// start of the text, so a failure shows two offsets and not two addresses. choice() stands apart
// and checks which kernel is picked.
class TestScanKernels : public QObject
{
    Q_OBJECT

private slots:
    void sameAnswers_data()
    {
        QTest::addColumn<QString>("kernel");
        for (const ScanKernel* kernel : ScanKernels()) {
            const QString name = QString::fromLatin1(kernel->name.data(),
                                                     static_cast<qsizetype>(kernel->name.size()));
            // Kernels this processor can't run get a row too, so that the skip is reported under
            // their name.
            QTest::newRow(qPrintable(name)) << name;
        }
    }

    void sameAnswers()
    {
        QFETCH(QString, kernel);
        const ScanKernel* wide = SupportedScanKernel(kernel.toStdString());
        if (wide == nullptr)
            QSKIP(qPrintable("this processor lacks the " + kernel + " kernel"));
        const ScanKernel& one = Generic();
        // A fixed seed, and `%` in place of a standard distribution, whose results differ between
        // libraries: a failing round comes back the same.
        std::mt19937 random(7);
        for (int round = 0; round < 600; ++round) {
            const std::size_t size = static_cast<std::size_t>(random() % 400);
            // At an odd place in its buffer, with guard bytes that must never be reported.
            const std::size_t offset = static_cast<std::size_t>(random() % 64);
            // 'h' begins most of the marks, so a search that looked before its start would meet
            // candidates here.
            std::string buffer(offset, 'h');
            buffer += Noise(random, size, round % 2 == 0);
            // '/' belongs to addresses and completes the mark with '/' six on, so reading past the
            // end as if it were text would change an answer.
            buffer += std::string(64, '/');
            const char* p = buffer.data() + offset;
            const char* end = p + size;
            // `from` may reach `size`, which makes the range empty: q equals end.
            for (std::size_t from = 0; from <= size; from += 1 + random() % 23) {
                const char* q = p + from;
                for (const SchemeMark& mark : kMarks) {
                    const char* hit = one.findMark(q, end, mark);
                    QCOMPARE(wide->findMark(q, end, mark) - p, hit - p);
                    for (const bool afterCr : {false, true}) {
                        // Starting from 5 shows that the count is added to the caller's total:
                        // with two line ends before the hit it must become 7.
                        std::uint64_t wideEnds = 5;
                        bool wideCr = afterCr;
                        bool oneCr = afterCr;
                        QCOMPARE(wide->findMarkCounting(q, end, mark, wideEnds, wideCr) - p,
                                 hit - p);
                        // Only line ends between q and the hit count. A wide step that holds the
                        // hit may hold more of them behind it, and those must stay out of the
                        // count and of the CR flag.
                        QCOMPARE(wideEnds, 5 + one.countLineEnds(q, hit, oneCr));
                        QCOMPARE(wideCr, oneCr);
                    }
                }
                QCOMPARE(wide->urlEnd(q, end) - p, one.urlEnd(q, end) - p);
                QCOMPARE(wide->fullUrlEnd(q, end) - p, one.fullUrlEnd(q, end) - p);
                QCOMPARE(wide->lineEnd(q, end) - p, one.lineEnd(q, end) - p);
                QCOMPARE(wide->lineOrNulEnd(q, end) - p, one.lineOrNulEnd(q, end) - p);
                for (const bool afterCr : {false, true}) {
                    // The flag goes in and comes out: it carries a CR over from the text before,
                    // so that an LF at the start can be taken as the second half of a CR LF.
                    bool wideCr = afterCr;
                    bool oneCr = afterCr;
                    QCOMPARE(wide->countLineEnds(q, end, wideCr), one.countLineEnds(q, end, oneCr));
                    QCOMPARE(wideCr, oneCr);
                }
            }
        }
    }

    // Every byte value, alone in a run of address bytes: where each kernel stops.
    void everyByte_data() { sameAnswers_data(); }

    void everyByte()
    {
        QFETCH(QString, kernel);
        const ScanKernel* wide = SupportedScanKernel(kernel.toStdString());
        if (wide == nullptr)
            QSKIP(qPrintable("this processor lacks the " + kernel + " kernel"));
        for (int b = 0; b < 256; ++b) {
            // The first byte, both sides of a 64-byte step, and places just past 16 and 128 bytes.
            for (const std::size_t at : {std::size_t{0}, std::size_t{17}, std::size_t{63},
                                         std::size_t{64}, std::size_t{130}}) {
                std::string text(200, 'a');
                text[at] = static_cast<char>(b);
                const char* p = text.data();
                const char* end = p + text.size();
                QCOMPARE(wide->urlEnd(p, end) - p, Generic().urlEnd(p, end) - p);
                QCOMPARE(wide->fullUrlEnd(p, end) - p, Generic().fullUrlEnd(p, end) - p);
                QCOMPARE(wide->lineEnd(p, end) - p, Generic().lineEnd(p, end) - p);
                QCOMPARE(wide->lineOrNulEnd(p, end) - p, Generic().lineOrNulEnd(p, end) - p);
                // One odd byte among 'a's can't make up a mark of two bytes, so apart from the
                // marks that also stop at a NUL this compares how the kernels report finding
                // nothing.
                for (const SchemeMark& mark : kMarks)
                    QCOMPARE(wide->findMark(p, end, mark) - p,
                             Generic().findMark(p, end, mark) - p);
            }
        }
    }

    // The one in use is the widest this processor runs, unless the environment names another.
    void choice()
    {
        const ScanKernel& active = ActiveScanKernel();
        QVERIFY(active.supported());
        // A name that is unknown or can't run here is passed over, and the widest kernel is
        // expected as if none were given.
        if (const char* wanted = std::getenv("HARVIX_SCAN_KERNEL");
            wanted != nullptr && SupportedScanKernel(wanted) != nullptr) {
            QCOMPARE(QString::fromLatin1(active.name.data(), qsizetype(active.name.size())),
                     QString::fromLatin1(wanted));
            // A kernel asked for by name may be narrower than others that run here, so the check
            // below would not hold.
            return;
        }
        const auto all = ScanKernels();
        const auto activeAt = std::find(all.begin(), all.end(), &active);
        QVERIFY(activeAt != all.end());
        // This needs ScanKernels() to go from narrow to wide: whatever follows the active one must
        // be unsupported.
        for (auto it = activeAt + 1; it != all.end(); ++it)
            QVERIFY2(!(*it)->supported(), (*it)->name.data());
        QVERIFY(SupportedScanKernel("no such kernel") == nullptr);
    }
};

QTEST_APPLESS_MAIN(TestScanKernels)
#include "tst_scankernels.moc"
