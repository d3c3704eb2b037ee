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

Extraction::Extraction(UrlLists& lists, std::string path, const UrlRules& rules, const QFont& font)
    : m_lists(lists), m_path(std::move(path)), m_rules(rules),
      m_listedBefore(lists.Found().Count()), m_named(lists.Named()), m_widths(font)
{
    struct stat st
    {
    };
    if (::stat(m_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        m_size = static_cast<std::uint64_t>(st.st_size);
    // Moving a list of a million items as it doubles stops the window for a moment, so room
    // for what the file may hold is taken at once: one address per 64 bytes at most (plenty: a
    // log line holds more), up to a bound. Here, before the reading thread looks at the items.
    constexpr std::uint64_t kBytesPerAddress = 64;
    constexpr std::uint64_t kMostReserved = 16'000'000;
    lists.ReserveFound(
        static_cast<std::size_t>(m_listedBefore) +
        static_cast<std::size_t>(std::min(m_size / kBytesPerAddress, kMostReserved)));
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
    m_maker.reset(QThread::create([this] { MakeRows(); }));
    m_maker->start();
    // No thread to spare: the reading thread makes the rows itself (Publish).
    if (!m_maker->isRunning() && !m_maker->isFinished())
        m_maker.reset();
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
    if (m_maker) {
        m_maker->wait();
        m_maker.reset();
    }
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
            if (!Make(std::move(next.urls), next.firstNumber, next.now))
                return;
        }
    } catch (const std::bad_alloc&) {
        ListingFailed();
    }
}

void Extraction::ListingFailed()
{
    // The read stops, and Commit says why.
    m_listingFailed = true;
    m_rows.Close();
}

void Extraction::StopWaiting()
{
    m_rows.Close();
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

    ScanOptions options;
    options.https = m_rules.https;
    options.full = m_rules.full;
    options.clean = m_rules.clean;
    options.every = m_rules.every;
    options.text = m_rules.text;
    // Between two chunks, what was found so far goes to the list, in order.
    std::uint64_t bytesSoFar = 0;
    options.progress = [&](std::uint64_t bytesRead) {
        // Less than a chunk: the input has no more just now (a pipe), what was found is shown.
        // (Nothing read: a call while a pipe waits, or between pieces of a join; neither has
        // anything new to show.)
        const bool waiting = bytesRead > bytesSoFar && bytesRead - bytesSoFar < options.chunkSize;
        bytesSoFar = bytesRead;
        m_collected.Flush();
        Publish(m_collected.Size(), waiting);
        return !m_listingFailed && progress(bytesRead);
    };
    m_result = CollectFile(m_path, m_collected, options);
    if (!m_result.Ok())
        return;
    m_collected.Flush();
    // What was not shown yet (the end, and with two threads the part the second one read) goes
    // in pieces, so that the window lists the first while the next are made.
    while (m_published < m_collected.Size() && !m_listingFailed) {
        Publish(std::min(m_collected.Size(), m_published + kPublishedPerPiece), false);
        if (!progress(bytesSoFar))
            return; // cancelled: the list goes back as it was
    }
    // The rows are all made once it returns; the read ends once the window has taken them in,
    // in its own turns.
    StopMaking(false);
    if (m_rows.TellRest())
        QMetaObject::invokeMethod(
            &m_intake, [this] { TakeIn(); }, Qt::QueuedConnection);
    m_rows.WaitTaken();
}

void Extraction::Publish(std::size_t end, bool now)
{
    if (end <= m_published)
        return;
    // Numbered as the list is once the read is done: from 1, each address once.
    Addresses found{{}, static_cast<int>(m_published) + 1, now};
    found.urls.reserve(end - m_published);
    for (std::size_t i = m_published; i < end; ++i)
        found.urls.push_back(m_collected.SharedAt(i));
    m_published = end;
    if (!m_maker) {
        Make(std::move(found.urls), found.firstNumber, now);
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_toMake.push_back(std::move(found));
    }
    m_handedOver.notify_one();
}

bool Extraction::Make(std::vector<SharedText> urls, int firstNumber, bool now)
{
    // Made and measured here, where the window's thread need only take them in.
    const bool printable = TakesOnlyPrintable(m_rules);
    for (std::size_t first = 0; first < urls.size(); first += kRowsPerBatch) {
        const std::size_t size = std::min(kRowsPerBatch, urls.size() - first);
        Rows rows;
        rows.items.reserve(size);
        rows.urlWidths.reserve(size);
        if (m_named)
            rows.nameWidths.reserve(size);
        for (std::size_t i = first; i < first + size; ++i) {
            const int number = firstNumber + static_cast<int>(i);
            ListItem& item =
                rows.items.emplace_back(UrlLists::FoundItem(std::move(urls[i]), m_named, number));
            const SharedText& url = item.Url(m_named);
            // Only what could be the widest of the read is measured: the list takes in the
            // widest of what it is given, and these rows all reach it, in order.
            const std::int64_t urlWidth = printable
                                              ? m_widths.MeasurePrintableBeyond(url, m_widestUrl)
                                              : m_widths.Measure(url);
            m_widestUrl = std::max(m_widestUrl, urlWidth);
            rows.urlWidths.push_back(urlWidth);
            if (m_named) {
                const std::int64_t nameWidth =
                    m_widths.MeasurePrintableBeyond(item.caption, m_widestName);
                m_widestName = std::max(m_widestName, nameWidth);
                rows.nameWidths.push_back(nameWidth);
            }
        }
        switch (m_rows.Give(std::move(rows), size, now && first + size == urls.size())) {
        case BatchHandOff<Rows>::Put::Tell:
            // The window takes in all that wait by the time it gets to it.
            QMetaObject::invokeMethod(
                &m_intake, [this] { TakeIn(); }, Qt::QueuedConnection);
            break;
        case BatchHandOff<Rows>::Put::Later:
            break;
        case BatchHandOff<Rows>::Put::Closed:
            return false; // stopped: the rows are not wanted
        }
    }
    return true;
}

void Extraction::TakeIn(bool all)
{
    QElapsedTimer clock;
    clock.start();
    bool more = false;
    std::vector<Rows> waiting =
        m_rows.Take(all ? static_cast<std::size_t>(-1) : m_rowsPerTurn, more);
    if (waiting.empty() || m_listingFailed)
        return;
    try {
        // One insertion for all of them: the view lays out and paints once for the lot.
        m_lists.AppendFound(std::move(waiting), m_widths);
    } catch (const std::bad_alloc&) {
        ListingFailed();
        return;
    }
    const qint64 took = clock.elapsed();
    if (took > kTurnMs)
        m_rowsPerTurn = std::max(m_rowsPerTurn / 2, kRowsPerBatch);
    else if (took < kTurnMs / 3)
        m_rowsPerTurn = std::min(m_rowsPerTurn * 2, kRowsTold);
    // The rest in the next turn, after the window has answered whatever came meanwhile.
    if (more)
        QMetaObject::invokeMethod(
            &m_intake, [this] { TakeIn(); }, Qt::QueuedConnection);
}

ExtractOutcome Extraction::Commit(bool cancelled)
{
    // The last rows, posted before the read ended, may not have been taken in yet.
    if (!cancelled && m_result.Ok())
        TakeIn(true);
    if (m_listingFailed && !cancelled)
        FailForMemory();
    if (cancelled || m_result.status != ScanResult::Status::Ok)
        return Stopped(cancelled);
    ExtractOutcome read;
    read.truncated = m_result.truncated;
    read.tooLong = m_result.tooLong;
    if (m_collected.Empty())
        return read;
    try {
        m_lists.FinishFound(m_collected, m_listedBefore);
    } catch (const std::bad_alloc&) {
        FailForMemory();
        return Stopped(false);
    }
    return read;
}

void Extraction::FailForMemory()
{
    m_result.status = ScanResult::Status::Failed;
    m_result.error = FileError(FileAction::Read, m_path, ENOMEM);
}

ExtractOutcome Extraction::Stopped(bool cancelled)
{
    m_rows.Close();
    m_lists.DropFoundFrom(m_listedBefore);
    ExtractOutcome stopped;
    stopped.status = m_result.status == ScanResult::Status::Failed && !cancelled
                         ? ExtractOutcome::Status::Failed
                         : ExtractOutcome::Status::Cancelled;
    if (stopped.status == ExtractOutcome::Status::Failed)
        stopped.errors.push_back(m_result.error);
    return stopped;
}

} // namespace harvix
