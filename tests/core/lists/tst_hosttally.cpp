// Hosts of addresses and the per-host counts the hosts panel shows.

#include "core/lists/HostTally.h"

#include <QtTest>
#include <algorithm>
#include <cctype>
#include <map>
#include <numeric>
#include <random>
#include <span>
#include <string>
#include <vector>

using namespace harvix;

// Checks how hosts are cut out of addresses and tallied, first on hand-written cases and then on
// thousands of generated ones. Addresses go in one at a time, in batches, or as ready counts for a
// host, and each new host, compared without regard to case, gets the next id from 0. Names, counts
// and sorted orders are read back through these ids and compared with literal values or with a
// plain model built beside the tally. A host's name may be a view into its address, so the address
// strings are declared before the tally and outlive it.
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
        // The query starts before any slash, so the slash and the @ inside it must not be read as
        // the end of the host or of user information.
        QTest::newRow("query at once") << QByteArray("http://h?q=a/b@c") << QByteArray("h");
        QTest::newRow("fragment at once") << QByteArray("http://h#x@y") << QByteArray("h");
        QTest::newRow("ipv6") << QByteArray("http://[::1]:8080/") << QByteArray("[::1]");
        // Without a closing bracket the host runs up to the slash, and its colons still do not
        // count as the start of a port.
        QTest::newRow("ipv6 unclosed") << QByteArray("http://[::1/") << QByteArray("[::1");
        QTest::newRow("https") << QByteArray("https://s.example/") << QByteArray("s.example");
        QTest::newRow("empty host") << QByteArray("http:///path") << QByteArray("");
        QTest::newRow("no scheme") << QByteArray("example.org/a") << QByteArray("");
        // The last @ before the path ends the user information: in a@b:c@Host:1 the user part is
        // a@b:c, and :1 is the port.
        QTest::newRow("two @") << QByteArray("http://a@b:c@Host:1/") << QByteArray("Host");
        QTest::newRow("colon in the user only") << QByteArray("http://u:p@h/") << QByteArray("h");
        // The scheme is looked for inside the text, not only at its start, and the colon after
        // "see" is not taken for it.
        QTest::newRow("text before the scheme")
            << QByteArray("see: http://h:1/x") << QByteArray("h");
        QTest::newRow("scheme ends the text") << QByteArray("http:/") << QByteArray("");
        // Counting in batches reads eight bytes a step: hosts ending at, before and after a
        // step's end, at the address's end, and what sends it back to reading byte by byte.
        QTest::newRow("host of 8, then a path")
            << QByteArray("http://abcdefgh/x") << QByteArray("abcdefgh");
        QTest::newRow("host of 8 ends the address")
            << QByteArray("http://abcdefgh") << QByteArray("abcdefgh");
        QTest::newRow("host of 9 ends the address")
            << QByteArray("https://abcdefghi") << QByteArray("abcdefghi");
        QTest::newRow("host of 1 ends the address") << QByteArray("https://H") << QByteArray("H");
        QTest::newRow("long host, query") << QByteArray("http://www.Example-Sites.org?a=b/c")
                                          << QByteArray("www.Example-Sites.org");
        QTest::newRow("port in the second step")
            << QByteArray("http://abcdefghij:8/") << QByteArray("abcdefghij");
        // The @ is the 11th byte after the scheme, so a whole step has already passed as host
        // bytes before it turns out to be user information and the host starts anew.
        QTest::newRow("user in the second step")
            << QByteArray("http://abcdefghij@k.org/") << QByteArray("k.org");
        // The slash and the @ fall into the same eight bytes, "h.org/a@". The slash comes first,
        // so the @ after it must not make the host start again.
        QTest::newRow("@ after the path")
            << QByteArray("http://h.org/a@b:c") << QByteArray("h.org");
        QTest::newRow("ipv6 after https") << QByteArray("https://[::1]/") << QByteArray("[::1]");
        QTest::newRow("capital scheme") << QByteArray("HTTP://h.org/") << QByteArray("h.org");
        QTest::newRow("ends after the scheme") << QByteArray("https://") << QByteArray("");
    }

    // The same host whether found alone or counted in a batch, with its name a view or a copy.
    void hostOfAnAddress()
    {
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, host);
        const std::string text = address.toStdString();
        // HostOf keeps the case as written, while the names in a tally are lower-cased, which is
        // why the check further down goes through HostKey.
        QCOMPARE(QByteArray::fromStdString(std::string(HostOf(text))), host);
        for (const bool lasting : {false, true}) {
            HostTally tally;
            const HostTally::Sighted one[] = {{text, 3, lasting}};
            tally.Add(one);
            QCOMPARE(tally.Size(), std::size_t(1));
            QCOMPARE(std::string(tally.Name(0)), HostKey(host.toStdString()));
            // This also holds for the rows with an empty host: such an address is counted under
            // the empty name, which gets id 0 like any first host and can be found again.
            QCOMPARE(tally.Find(host.toStdString()), HostTally::Id(0));
            QCOMPARE(tally.Sightings(0), 3u);
        }
    }

    // Hosts of lasting addresses are views of them unless written with capitals; others are
    // copies. A tally emptied with its room kept counts again as a new one.
    void lastingNamesAreViews()
    {
        const std::string addresses[] = {"http://www.example.org/a", "http://Shop.example/b",
                                         "http://www.example.org/c"};
        for (const bool lasting : {false, true}) {
            HostTally tally;
            // The second round counts the same batch after Clear(true), so ids must start at 0
            // again and no count may carry over from the first round.
            for (int round = 0; round < 2; ++round) {
                std::vector<HostTally::Sighted> batch;
                for (const std::string& address : addresses)
                    batch.push_back({address, 2, lasting});
                tally.Add(batch);
                QCOMPARE(tally.Size(), std::size_t(2));
                QCOMPARE(tally.Name(0), std::string_view("www.example.org"));
                QCOMPARE(tally.Name(1), std::string_view("shop.example"));
                QCOMPARE(tally.Name(0).data() == addresses[0].data() + 7, lasting);
                // "Shop.example" needs a lower-case S, so its name cannot be a view of the address
                // even when that address lasts.
                QVERIFY(tally.Name(1).data() != addresses[1].data() + 7);
                QCOMPARE(tally.Addresses(0), 2u);
                QCOMPARE(tally.Sightings(0), 4u);
                QCOMPARE(tally.MostAddresses(), 2u);
                // The first host has two addresses with 2 sightings each, so 4; the other host has
                // only 2.
                QCOMPARE(tally.MostSightings(), 4u);
                tally.Clear(true);
                QVERIFY(tally.Empty());
                QCOMPARE(tally.Find("www.example.org"), HostTally::kNone);
                QCOMPARE(tally.MostSightings(), 0u);
            }
        }
    }

    // Distinct addresses and sightings per host, case-blind; most addresses first, ties by
    // sightings, then in first-seen order.
    void countsHostsMostFirst()
    {
        HostTally tally;
        tally.Add("http://b.org/1", 5);
        tally.Add("http://a.org/1", 1);
        tally.Add("http://B.ORG/2", 2);
        tally.Add("http://d.org/", 9);
        // An address with no sightings still counts as an address: a.org ends with 2 addresses and
        // 1 sighting, and so stays ahead of d.org with its 1 address and 9 sightings.
        tally.Add("http://a.org:80/2", 0);
        tally.Add("http://c.org/", 9);
        const std::vector<HostCount> hosts = tally.Take();
        QCOMPARE(hosts.size(), std::size_t(4));
        QCOMPARE(hosts[0].name, std::string("b.org"));
        QCOMPARE(hosts[0].addresses, 2u);
        QCOMPARE(hosts[0].sightings, 7u);
        QCOMPARE(hosts[1].name, std::string("a.org"));
        QCOMPARE(hosts[1].addresses, 2u);
        QCOMPARE(hosts[1].sightings, 1u);
        // d.org and c.org tie at 1 address and 9 sightings, so the one seen first leads, against
        // the order of their names.
        QCOMPARE(hosts[2].name, std::string("d.org"));
        QCOMPARE(hosts[3].name, std::string("c.org"));
        // Take hands the counts over and leaves the tally empty, so a second call has nothing to
        // give.
        QVERIFY(tally.Take().empty());
        QCOMPARE(HostKey("WWW.Example.Org"), std::string("www.example.org"));
    }

    // Many hosts in random case, with ports and user information, counted one by one and in
    // batches: the same as a plain map of lower-cased hosts, in every order, and each host
    // found again in any case.
    void manyHostsEqualAReferenceTally()
    {
        // The fixed seed gives the same draws on every run, so a failure can be repeated.
        std::mt19937 random(22);
        const auto pick = [&](int n) {
            return static_cast<int>(random() % static_cast<unsigned>(n));
        };
        struct Counted
        {
            std::uint64_t addresses = 0;
            std::uint64_t sightings = 0;
            // Place in first-seen order, counted from 1: the map sorts by name and would otherwise
            // lose it.
            std::size_t first = 0;
        };
        std::map<std::string, Counted> reference;
        std::vector<std::string> addresses;
        std::vector<std::uint64_t> sightings;
        for (int i = 0; i < 30000; ++i) {
            // Long names share their first 16 bytes, so whole names must be compared.
            std::string host = pick(2) ? "h" + std::to_string(pick(4000)) + ".example"
                                       : "a-very-long-shared-prefix-" + std::to_string(pick(500));
            // Only this copy gets random capitals; host stays in lower case, as the reference's
            // key and the name the tally must report.
            std::string written = host;
            for (char& c : written)
                c = pick(3) == 0 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                                 : c;
            const char* shapes[] = {"http://%1/p", "http://user@%1:8080/", "https://%1?q",
                                    "http://%1#f", "http://%1"};
            std::string address = shapes[pick(5)];
            address.replace(address.find("%1"), 2, written);
            // The last shape ends at the host: nothing may follow it.
            addresses.push_back(address.ends_with(written) ? address : address + std::to_string(i));
            sightings.push_back(static_cast<std::uint64_t>(pick(50)));
            // Looking the host up inserts it when new, so the size read below already includes it:
            // the first host gets 1, the second 2. A count of zero addresses marks a new host,
            // since every entry adds one.
            Counted& counted = reference[host];
            if (counted.addresses == 0)
                counted.first = reference.size();
            ++counted.addresses;
            counted.sightings += sightings.back();
        }
        HostTally one;
        HostTally batched;
        // Counted once into room kept from another count, its names views of the addresses.
        HostTally again;
        std::vector<HostTally::Sighted> all;
        std::vector<HostTally::Sighted> lasting;
        // Runs only once addresses is complete: the batch entries refer to the strings' bytes,
        // which could move while the vector still grows.
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            one.Add(addresses[i], sightings[i]);
            all.push_back({addresses[i], sightings[i]});
            lasting.push_back({addresses[i], sightings[i], true});
        }
        batched.Reserve(all.size());
        // Batches of 1000, so hosts recur across batches and must keep their ids; the minimum
        // keeps the last span within the vector whatever its size.
        for (std::size_t at = 0; at < all.size(); at += 1000)
            batched.Add(std::span(all).subspan(at, std::min<std::size_t>(1000, all.size() - at)));
        batched.ShrinkToFit();
        // Leaves counts of the first 5000 addresses behind for Clear(true) to remove. Any that
        // survived would be added twice and exceed the reference.
        again.Add(std::span(lasting).subspan(0, 5000));
        again.Clear(true);
        again.Add(lasting);

        // First-seen order: the order in which ids are handed out.
        std::vector<std::string> seen(reference.size());
        for (const auto& [host, counted] : reference)
            seen[counted.first - 1] = host;
        const auto expected = [&](HostTally::Order order, bool descending) {
            std::vector<std::string> hosts = seen;
            const auto key = [&](const std::string& host) {
                const Counted& c = reference.at(host);
                return order == HostTally::Order::Sightings ? std::pair(c.sightings, c.addresses)
                                                            : std::pair(c.addresses, c.sightings);
            };
            if (order == HostTally::Order::Name) {
                // Names are distinct, so a plain sort is enough and reversing it gives the exact
                // descending order.
                std::sort(hosts.begin(), hosts.end());
                if (descending)
                    std::reverse(hosts.begin(), hosts.end());
            } else {
                // Descending swaps the comparison rather than reversing the result, because a
                // reversal would also turn round the hosts with equal counts, which stay in
                // first-seen order both ways.
                std::stable_sort(hosts.begin(), hosts.end(), [&](const auto& a, const auto& b) {
                    return descending ? key(a) > key(b) : key(a) < key(b);
                });
            }
            return hosts;
        };
        // The two maxima are taken separately, as they may belong to different hosts.
        std::uint64_t most[2] = {0, 0};
        for (const auto& [host, counted] : reference) {
            most[0] = std::max(most[0], counted.addresses);
            most[1] = std::max(most[1], counted.sightings);
        }
        for (HostTally* tally : {&one, &batched, &again}) {
            QCOMPARE(tally->Size(), reference.size());
            QCOMPARE(tally->MostAddresses(), most[0]);
            QCOMPARE(tally->MostSightings(), most[1]);
            for (const auto& [host, counted] : reference) {
                const HostTally::Id id = tally->Find(host);
                QVERIFY(id != HostTally::kNone);
                QCOMPARE(tally->Name(id), std::string_view(host));
                QCOMPARE(tally->Addresses(id), counted.addresses);
                QCOMPARE(tally->Sightings(id), counted.sightings);
                std::string upper = host;
                for (char& c : upper)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                QCOMPARE(tally->Find(upper), id);
            }
            // The generated numbers end at 3999, so this host was never counted; nor was the empty
            // one, since every generated address has a host.
            QCOMPARE(tally->Find("h4000.example"), HostTally::kNone);
            QCOMPARE(tally->Find(""), HostTally::kNone);
            for (const auto order : {HostTally::Order::Name, HostTally::Order::Addresses,
                                     HostTally::Order::Sightings}) {
                for (const bool descending : {false, true}) {
                    std::vector<std::string> got;
                    for (const HostTally::Id id : tally->Sorted(order, descending))
                        got.emplace_back(tally->Name(id));
                    QCOMPARE(got, expected(order, descending));
                }
            }
        }
    }

    // Counts of every size order alike: both in 16 bits together, in 32, in 64, and beyond 32
    // bits each. Many ties: equal counts stay in first-seen order both ways.
    void countsOfEverySizeKeepTheirOrder_data()
    {
        // Counts are at most 5 and 8 times their scales. With a sighting scale of 2^12 the largest
        // is 2^15, 16 bits, which with 3 bits of addresses no longer fits in 16 but does in 32.
        // With 2^28 it is 2^31, 32 bits, so the pair needs 35. With 2^36 it is 2^39, past 32 bits
        // alone.
        QTest::addColumn<quint64>("addressScale");
        QTest::addColumn<quint64>("sightingScale");
        QTest::newRow("16 bits together") << quint64(1) << quint64(1);
        QTest::newRow("32 bits together") << quint64(1) << (quint64(1) << 12);
        QTest::newRow("64 bits together") << quint64(1) << (quint64(1) << 28);
        QTest::newRow("sightings beyond 32 bits") << quint64(1) << (quint64(1) << 36);
        QTest::newRow("all counts zero") << quint64(0) << quint64(0);
    }
    void countsOfEverySizeKeepTheirOrder()
    {
        QFETCH(quint64, addressScale);
        QFETCH(quint64, sightingScale);
        std::mt19937 random(7);
        HostTally tally;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> counts;
        for (int i = 0; i < 5000; ++i) {
            // Six by nine possible values over 5000 hosts leave at most 54 different pairs, so
            // long runs of ties test the first-seen order.
            counts.emplace_back(addressScale * (random() % 6), sightingScale * (random() % 9));
            // Each name is new, so host i gets id i, even with both counts zero. The ids that
            // Sorted returns can therefore be compared directly with indices into counts.
            tally.Count("h" + std::to_string(i), counts.back().first, counts.back().second);
        }
        for (const auto order : {HostTally::Order::Addresses, HostTally::Order::Sightings}) {
            for (const bool descending : {false, true}) {
                std::vector<std::size_t> expected(counts.size());
                std::iota(expected.begin(), expected.end(), std::size_t(0));
                // The chosen count leads and the other breaks its ties; what is still equal is
                // left to the stable sort, which starts from first-seen order.
                const auto key = [&](std::size_t i) {
                    return order == HostTally::Order::Addresses
                               ? counts[i]
                               : std::pair(counts[i].second, counts[i].first);
                };
                std::stable_sort(expected.begin(), expected.end(), [&](auto a, auto b) {
                    return descending ? key(a) > key(b) : key(a) < key(b);
                });
                const HostTally::Ids got = tally.Sorted(order, descending);
                QCOMPARE(got.size(), expected.size());
                for (std::size_t i = 0; i < got.size(); ++i)
                    QCOMPARE(std::size_t(got[i]), expected[i]);
            }
        }
    }

    // Counts beyond 32 bits are ordered as exactly as small ones.
    void hugeCountsKeepTheirOrder()
    {
        HostTally tally;
        tally.Count("small.org", 3, 1);
        tally.Count("huge.org", 1, std::uint64_t(1) << 40);
        // Differs from huge.org only in the lowest bit. Cut to 32 bits the two would be 1 and 0
        // and fall behind small.org's 2; rounded to a float they would tie and huge.org, seen
        // first, would lead.
        tally.Count("bigger.org", 1, (std::uint64_t(1) << 40) + 1);
        // Adds a sighting but no address to the host already there under another case, which
        // brings small.org to 3 addresses and 2 sightings.
        tally.Count("Small.org", 0, 1);
        std::vector<std::string_view> bySightings;
        for (const HostTally::Id id : tally.Sorted(HostTally::Order::Sightings, true))
            bySightings.push_back(tally.Name(id));
        QCOMPARE(bySightings,
                 (std::vector<std::string_view>{"bigger.org", "huge.org", "small.org"}));
        // Three addresses beat one, however large the other hosts' sightings are: the second key
        // must not spill over into the first.
        QCOMPARE(tally.Name(tally.Sorted(HostTally::Order::Addresses, true).front()),
                 std::string_view("small.org"));
        QCOMPARE(tally.Sightings(tally.Find("SMALL.ORG")), 2u);
    }
};

// Makes a main function without an application object, as no test here needs an event loop. The
// moc output is included below because the Q_OBJECT class is declared in a source file, not in a
// header.
QTEST_APPLESS_MAIN(TestHostTally)
#include "tst_hosttally.moc"
