#include "ui/extract/Extraction.h"

#include "ui/common/DisplayText.h"
#include "ui/lists/UrlLists.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <new>
#include <sys/stat.h>

namespace harvix {

Extraction::Extraction(const UrlLists& lists, std::string path, const UrlRules& rules,
                       const QFont& font)
    : m_lists(lists), m_path(std::move(path)), m_rules(rules),
      m_listedBefore(lists.Found().Count()), m_named(lists.Named()),
      m_firstNumber(lists.ItemCounter()), m_widths(font)
{
    struct stat st
    {
    };
    if (::stat(m_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        m_size = static_cast<std::uint64_t>(st.st_size);
}

QString Extraction::ProgressText() const
{
    return QCoreApplication::translate("ExtractTask", "Reading \"%1\"...").arg(ToDisplay(m_path));
}

void Extraction::Run(const std::function<bool(std::uint64_t)>& progress)
{
    // Running out of memory fails the read like any other reason; the list goes back as it was.
    StartMaking();
    try {
        Read(progress);
    } catch (const std::bad_alloc&) {
        m_result = ScanResult();
        FailForMemory();
    }
    // Whatever is still to be made is not wanted now: the read ended early.
    StopMaking(true);
}

void Extraction::StartMaking()
{
    try {
        m_maker = std::thread([this] { MakeRows(); });
    } catch (const std::system_error&) {
        // No thread to spare: the reading thread makes the rows itself (Publish).
    }
}

void Extraction::StopMaking(bool dropRest)
{
    {
        const std::lock_guard lock(m_mutex);
        m_allHandedOver = true;
        if (dropRest)
            m_toMake.clear();
    }
    m_handedOver.notify_one();
    if (m_maker.joinable())
        m_maker.join();
}

void Extraction::MakeRows()
{
    try {
        for (;;) {
            Addresses next;
            {
                std::unique_lock lock(m_mutex);
                m_handedOver.wait(lock, [this] { return !m_toMake.empty() || m_allHandedOver; });
                if (m_toMake.empty())
                    return;
                next = std::move(m_toMake.front());
                m_toMake.pop_front();
            }
            Make(std::move(next.urls), next.firstNumber);
        }
    } catch (const std::bad_alloc&) {
        ListingFailed();
    }
}

void Extraction::ListingFailed()
{
    // The read stops, and Commit says why.
    m_listingFailed = true;
    {
        const std::lock_guard lock(m_mutex);
        m_allShown = true;
    }
    m_shown.notify_one();
}

void Extraction::Read(const std::function<bool(std::uint64_t)>& progress)
{
    // The addresses already listed come first, so a second file merges behind them. They are
    // queued rather than added one by one: looked up in groups, they wait less on memory.
    // Their counts and first places carry over: a file merged in adds to them.
    for (const std::string& source : m_lists.Sources())
        m_collected.AddSource(source);
    for (const ListItem& item : m_lists.Found().Items())
        m_collected.Queue(m_lists.UrlOf(item),
                          Tally{item.count, static_cast<std::uint32_t>(item.source), item.line});
    m_collected.AddSource(m_path);
    m_collected.Flush();
    m_seeded = m_published = m_collected.Size();
    {
        // The list's items are taken: from now on the window may move them (ShowSome).
        const std::lock_guard lock(m_mutex);
        m_listTaken = true;
    }

    ScanOptions options;
    options.https = m_rules.https;
    options.full = m_rules.full;
    options.clean = m_rules.clean;
    options.every = m_rules.every;
    options.text = m_rules.text;
    // Between two chunks, what was found so far goes to the list, in order.
    std::uint64_t bytesSoFar = 0;
    options.progress = [&](std::uint64_t bytesRead) {
        bytesSoFar = bytesRead;
        m_collected.Flush();
        Publish(m_collected.Size());
        return !m_listingFailed && progress(bytesRead);
    };
    m_result = CollectFile(m_path, m_collected, options);
    if (!m_result.Ok())
        return;
    m_collected.Flush();
    // What was not shown yet (the end, and with two threads the part the second one read) goes
    // in pieces, so that the window lists the first while the next are made.
    while (m_published < m_collected.Size() && !m_listingFailed) {
        Publish(std::min(m_collected.Size(), m_published + kPublishedPerPiece));
        if (!progress(bytesSoFar))
            return; // cancelled: the list goes back as it was
    }
    StopMaking(false); // the rows are all made once it returns
    {
        const std::lock_guard lock(m_mutex);
        m_scanned = true;
    }
    std::unique_lock lock(m_mutex);
    while (!m_allShown) {
        if (m_shown.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_allShown; }))
            break;
        lock.unlock();
        if (!progress(bytesSoFar))
            return; // cancelled: the list goes back as it was
        lock.lock();
    }
}

void Extraction::Publish(std::size_t end)
{
    if (end <= m_published)
        return;
    Addresses found{{}, m_firstNumber + static_cast<int>(m_published - m_seeded)};
    found.urls.reserve(end - m_published);
    for (std::size_t i = m_published; i < end; ++i)
        found.urls.push_back(m_collected.SharedAt(i));
    m_published = end;
    if (!m_maker.joinable()) {
        Make(std::move(found.urls), found.firstNumber);
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_toMake.push_back(std::move(found));
    }
    m_handedOver.notify_one();
}

void Extraction::Make(std::vector<SharedText> urls, int firstNumber)
{
    // Made and measured here, where the window's thread need only take them in.
    const bool printable = TakesOnlyPrintable(m_rules);
    std::vector<Rows> pieces;
    for (std::size_t i = 0; i < urls.size(); ++i) {
        if (pieces.empty() || pieces.back().items.size() == kShownPerStep) {
            Rows& rows = pieces.emplace_back();
            const std::size_t size = std::min(kShownPerStep, urls.size() - i);
            rows.items.reserve(size);
            rows.urlWidths.reserve(size);
            if (m_named)
                rows.nameWidths.reserve(size);
        }
        Rows& rows = pieces.back();
        const int number = firstNumber + static_cast<int>(i);
        ListItem& item =
            rows.items.emplace_back(UrlLists::FoundItem(std::move(urls[i]), m_named, number));
        const SharedText& url = item.Url(m_named);
        rows.urlWidths.push_back(printable ? m_widths.MeasurePrintable(url)
                                           : m_widths.Measure(url));
        if (m_named)
            rows.nameWidths.push_back(m_widths.Measure(item.caption));
    }
    {
        const std::lock_guard lock(m_mutex);
        m_found.insert(m_found.end(), std::make_move_iterator(pieces.begin()),
                       std::make_move_iterator(pieces.end()));
    }
    m_made += urls.size();
}

bool Extraction::ShowFound(UrlLists& lists)
{
    if (m_listingFailed)
        return false;
    // As many small steps as fit in a short turn, however fast this machine is just now.
    QElapsedTimer clock;
    clock.start();
    try {
        bool more = ShowSome(lists);
        while (more && clock.elapsed() < kTurnMs)
            more = ShowSome(lists);
        return more;
    } catch (const std::bad_alloc&) {
        ListingFailed();
        return false;
    }
}

bool Extraction::ShowSome(UrlLists& lists)
{
    if (!m_reserved) {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_listTaken)
                return false;
        }
        // Moving a list of a million items as it doubles stops the window for a moment, so
        // room for what the file may hold is taken at once: one address per 64 bytes at most
        // (plenty: a log line holds more), up to a bound.
        constexpr std::uint64_t kBytesPerAddress = 64;
        constexpr std::uint64_t kMostReserved = 16'000'000;
        lists.ReserveFound(
            static_cast<std::size_t>(m_listedBefore) +
            static_cast<std::size_t>(std::min(m_size / kBytesPerAddress, kMostReserved)));
        m_reserved = true;
    }
    Rows rows;
    bool scanned = false;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_found.empty()) {
            rows = std::move(m_found.front());
            m_found.pop_front();
        }
        scanned = m_scanned && m_found.empty();
    }
    if (!rows.items.empty()) {
        lists.AppendFound(std::move(rows.items), &m_widths, rows.urlWidths, rows.nameWidths);
        return true;
    }
    if (!scanned)
        return false;
    {
        const std::lock_guard lock(m_mutex);
        m_allShown = true;
    }
    m_shown.notify_one();
    return false;
}

ExtractOutcome Extraction::Commit(UrlLists& lists, bool cancelled)
{
    if (m_listingFailed && !cancelled)
        FailForMemory();
    if (cancelled || m_result.status != ScanResult::Status::Ok)
        return Stopped(lists, cancelled);
    ExtractOutcome read;
    read.truncated = m_result.truncated;
    read.tooLong = m_result.tooLong;
    if (m_collected.Empty())
        return read;
    try {
        if (m_seeded != static_cast<std::size_t>(m_listedBefore)) {
            // Items listed before shared an address (an edit made them so): the collector holds
            // each once, so the list is refilled from it.
            lists.DropFoundFrom(m_listedBefore);
            lists.ReplaceFound(m_collected);
            return read;
        }
        lists.FinishFound(m_collected, m_listedBefore);
    } catch (const std::bad_alloc&) {
        FailForMemory();
        return Stopped(lists, false);
    }
    return read;
}

void Extraction::FailForMemory()
{
    m_result.status = ScanResult::Status::Failed;
    m_result.error = FileError(FileAction::Read, m_path, ENOMEM);
}

ExtractOutcome Extraction::Stopped(UrlLists& lists, bool cancelled)
{
    lists.DropFoundFrom(m_listedBefore);
    ExtractOutcome stopped;
    stopped.status = m_result.status == ScanResult::Status::Failed && !cancelled
                         ? ExtractOutcome::Status::Failed
                         : ExtractOutcome::Status::Cancelled;
    if (stopped.status == ExtractOutcome::Status::Failed)
        stopped.errors.push_back(m_result.error);
    return stopped;
}

} // namespace harvix
