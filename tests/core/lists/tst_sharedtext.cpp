// The list items' text type: short texts inside, long ones in shared blocks, copies that share,
// and every way of assigning, including from a text's own bytes.

#include "core/lists/SharedText.h"

#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace harvix;

class TestSharedText : public QObject
{
    Q_OBJECT

private slots:
    void holdsWhatItWasGiven_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("inside, longest") << 14;
        QTest::newRow("shared, shortest") << 15;
        QTest::newRow("shared, typical") << 60;
        QTest::newRow("block of its own") << 300000;
        QTest::newRow("over 16 MiB") << (17 << 20);
    }

    void holdsWhatItWasGiven()
    {
        QFETCH(int, size);
        std::string bytes;
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>('a' + i % 26);
        bytes += '\0'; // kept as a byte like any other
        bytes += "\x90z";
        SharedText text(bytes);
        QCOMPARE(text.View(), std::string_view(bytes));
        QCOMPARE(text.c_str()[text.size()], '\0');
        SharedText copy = text;
        QCOMPARE(copy.data(), text.data()); // shared, not copied
        text = "other";
        QCOMPARE(copy.View(), std::string_view(bytes));
        SharedText moved = std::move(copy);
        QVERIFY(copy.empty());
        QCOMPARE(moved.View(), std::string_view(bytes));
        moved = moved.View().substr(1); // from its own bytes
        QCOMPARE(moved.View(), std::string_view(bytes).substr(1));
        moved = moved;
        QCOMPARE(moved.View(), std::string_view(bytes).substr(1));
        moved.clear();
        QVERIFY(moved.empty());
        QCOMPARE(std::string(moved.c_str()), std::string());
    }

    // Many texts over many blocks, dropped in any order: each keeps its bytes to the end.
    void manyTextsOverManyBlocks()
    {
        std::vector<std::string> expected;
        std::vector<SharedText> texts;
        for (int i = 0; i < 60000; ++i) {
            expected.push_back("http://host" + std::to_string(i) + ".example/" +
                               std::string(static_cast<std::size_t>(i % 70), 'p'));
            texts.emplace_back(expected.back());
        }
        std::vector<SharedText> copies(texts.begin(), texts.end());
        for (std::size_t i = 0; i < texts.size(); i += 2)
            texts[i].clear();
        texts.clear();
        for (std::size_t i = 0; i < copies.size(); ++i)
            QCOMPARE(copies[i].View(), std::string_view(expected[i]));
    }

    // Texts of one block copied and dropped on two threads at once, as a read's thread and the
    // window's do: a lost count frees the block under a text (which AddressSanitizer reports)
    // or never frees it.
    void copiesOnTwoThreads()
    {
        std::vector<SharedText> texts;
        for (int i = 0; i < 200; ++i)
            texts.emplace_back("http://shared.example/" + std::to_string(i));
        auto churn = [&texts] {
            for (int round = 0; round < 2000; ++round) {
                std::vector<SharedText> copies(texts.begin(), texts.end());
                copies.clear();
            }
        };
        std::thread other(churn);
        churn();
        other.join();
        for (int i = 0; i < 200; ++i)
            QCOMPARE(texts[std::size_t(i)].View(),
                     std::string_view("http://shared.example/" + std::to_string(i)));
    }

    // A block made by someone else: its texts are referred to, not copied, and it goes with the
    // last of them, its maker's reference first or last.
    void textsInABlockMadeElsewhere_data()
    {
        QTest::addColumn<bool>("makerFirst");
        QTest::newRow("maker drops first") << true;
        QTest::newRow("texts drop first") << false;
    }

    void textsInABlockMadeElsewhere()
    {
        QFETCH(bool, makerFirst);
        const std::string a = "http://in.a.block.example/first";
        const std::string b = "short";
        auto* block = static_cast<char*>(std::malloc(SharedText::kBlockHeader + 64));
        SharedText::StartBlock(block);
        char* bytes = block + SharedText::kBlockHeader;
        std::memcpy(bytes, a.c_str(), a.size() + 1);
        std::memcpy(bytes + a.size() + 1, b.c_str(), b.size() + 1);
        SharedText first = SharedText::InBlock(block, SharedText::kBlockHeader, a.size());
        SharedText second =
            SharedText::InBlock(block, SharedText::kBlockHeader + a.size() + 1, b.size());
        QCOMPARE(static_cast<const void*>(first.data()), static_cast<const void*>(bytes));
        QCOMPARE(first.View(), std::string_view(a));
        QCOMPARE(second.View(), std::string_view(b)); // short: inside the text
        if (makerFirst)
            SharedText::DropBlock(block);
        SharedText copy = first;
        first.clear();
        QCOMPARE(copy.View(), std::string_view(a));
        QCOMPARE(copy.c_str()[copy.size()], '\0');
        if (!makerFirst) {
            copy.clear();
            SharedText::DropBlock(block);
        }
    }
};

QTEST_GUILESS_MAIN(TestSharedText)
#include "tst_sharedtext.moc"
