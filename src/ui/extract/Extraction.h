#pragma once

// A read of one file into the Found list, in three steps: set up on the lists' thread, Run on a
// worker thread, Commit back on the lists' thread. The addresses already listed come first,
// those of the file follow, each once, and the list is renumbered from 1. The rows go one way:
// file, collector, rows made and measured, a bounded hand-off, the list's model.

#include "core/extract/FileScan.h"
#include "core/extract/UrlCollector.h"
#include "core/extract/UrlScanner.h"
#include "core/platform/Error.h"
#include "ui/extract/BatchHandOff.h"
#include "ui/lists/ColumnFit.h"
#include "ui/lists/UrlListModel.h"
#include "ui/lists/UrlLists.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace harvix {

struct ExtractOutcome
{
    enum class Status
    {
        Read,     // the file was read (the list may be unchanged: it held no new address)
        Failed,   // `errors` says which file and why; the list is as it was
        Cancelled // the read was cancelled; the list is as it was
    };
    Status status = Status::Read;
    std::vector<Error> errors;
    // Read, but the file shrank while it was read (a log rotated by copying and truncating):
    // the list holds a true start of it.
    bool truncated = false;
    // The lines of addresses too long to list (see kLongestUrl), which were left out.
    std::vector<std::uint64_t> tooLong;
};

class Extraction
{
public:
    // Addresses are taken by `rules` (https, full addresses, cleaned); the Found list shows
    // them in `font`. Made on the lists' thread, which the rows are sent to as they are found.
    Extraction(UrlLists& lists, std::string path, const UrlRules& rules, const QFont& font);

    const std::string& Path() const { return m_path; }
    // The file's size when it is a regular file, else 0 (a pipe: no measure of the work).
    std::uint64_t Size() const { return m_size; }
    // "Reading "NAME"...": the progress box's text.
    QString ProgressText() const;

    // On a worker thread, while the Found list changes only by this read: reads the file after
    // the addresses listed. `progress` is called with the bytes read so far; false stops the
    // read. The rows found go to the end of the Found list as they come, by queued calls on
    // the lists' thread, a few batches at most waiting there; when the lists' thread falls
    // behind, the read waits for it.
    void Run(const std::function<bool(std::uint64_t bytesRead)>& progress);
    // On the lists' thread: a Run that waits for the list to take rows stops waiting (the read
    // is being cancelled, or the window goes).
    void StopWaiting();

    // Back on the lists' thread once Run has returned: the Found list takes the rest of the
    // addresses, unless the read failed or was cancelled (then it is as it was).
    ExtractOutcome Commit(bool cancelled);

private:
    // Rows found, not yet listed; their texts in m_collected's blocks.
    using Rows = UrlLists::FoundRows;
    // Addresses handed over by the reading thread, not yet made into rows.
    struct Addresses
    {
        std::vector<SharedText> urls;
        int firstNumber;
        bool now; // the input has no more just now (a pipe): shown at once
    };

    void Read(const std::function<bool(std::uint64_t bytesRead)>& progress);
    // On the reading thread: the collector's addresses up to `end` go to be made into rows;
    // with `now`, to be shown at once.
    void Publish(std::size_t end, bool now);
    // Rows are made and measured on a thread of their own, so that the reading thread, which
    // the whole read waits for, only hands addresses over. Started by Run, joined before it
    // returns.
    void StartMaking();
    // With `dropRest`, addresses not yet made into rows are let go.
    void StopMaking(bool dropRest);
    void MakeRows();
    // No memory for the rows (either thread): the read stops.
    void ListingFailed();
    // Makes the rows of `urls`, numbered from `firstNumber`, and hands them to the lists; false
    // when they are not wanted any more.
    bool Make(std::vector<SharedText> urls, int firstNumber, bool now);
    // On the lists' thread: the rows that wait join the Found list, in one change; as many as
    // fit in a short turn (kTurnMs), so that the window answers between two. With `all`, every
    // row that waits.
    void TakeIn(bool all = false);
    // The read fails for want of memory, naming the file.
    void FailForMemory();
    // The list as it was before the read, and why.
    ExtractOutcome Stopped(bool cancelled);

    static constexpr std::size_t kRowsPerBatch = 8192;
    static constexpr int kBatchesWaiting = 32;
    static constexpr std::size_t kRowsTold = 131072;
    static constexpr qint64 kTurnMs = 15;
    static constexpr std::size_t kPublishedPerPiece = 16384;

    UrlLists& m_lists;
    std::string m_path;
    UrlRules m_rules;
    std::uint64_t m_size = 0;
    int m_listedBefore; // the Found list's items when the read began
    bool m_named;       // the items have names
    TextWidths m_widths;
    // The widest address and name measured so far (by the thread that makes the rows).
    std::int64_t m_widestUrl = -1;
    std::int64_t m_widestName = -1;
    UrlCollector m_collected{true};
    ScanResult m_result;
    std::size_t m_seeded = 0;    // the addresses listed before, as the collector has them
    std::size_t m_published = 0; // the collector's addresses handed over to be made into rows
    BatchHandOff<Rows> m_rows{kBatchesWaiting, kRowsTold};
    // How many rows one turn takes in: halved after a turn that took longer than kTurnMs,
    // doubled after one that took less than a third of it (a slow machine, or a sanitizer's).
    std::size_t m_rowsPerTurn = 2 * kRowsPerBatch;
    // The queued calls that take rows in go to this, on the lists' thread: once the read is
    // gone, calls still on their way are dropped with it.
    QObject m_intake;

    std::mutex m_mutex;
    std::deque<Addresses> m_toMake;
    std::condition_variable m_handedOver;
    bool m_allHandedOver = false;     // the reading thread hands over no more (read or stopped)
    std::unique_ptr<QThread> m_maker; // makes the rows beside the reading thread
    std::atomic<bool> m_listingFailed{false}; // no memory for the rows
};

} // namespace harvix
