/*
 * Works through the asked paths one file at a time. Enqueue fills the queue, Next picks the next
 * file and ReadFile starts a job for it, whose `done` commits the rows and calls Next again, until
 * the queue is empty and Idle is emitted. An open folder's files go before the waiting paths.
 */
#include "ui/extract/ReadSession.h"

#include "core/platform/FileQueries.h"
#include "core/platform/FolderWalk.h"
#include "ui/common/DisplayText.h"
#include "ui/extract/Extraction.h"
#include "ui/jobs/JobRunner.h"
#include "ui/lists/UrlLists.h"

#include <QCoreApplication>
#include <QWidget>
#include <cerrno>
#include <memory>

namespace harvix {

ReadSession::ReadSession(UrlLists& lists, JobRunner& jobs, const QWidget& view,
                         std::function<UrlRules()> rules, QObject* parent)
    : QObject(parent), m_lists(lists), m_jobs(jobs), m_view(view), m_rules(std::move(rules))
{
    setObjectName(QStringLiteral("Reads"));
}

void ReadSession::Enqueue(const std::vector<std::string>& paths, bool folders)
{
    // While this is set, `done` returns before it calls Next: paths added behind a read still
    // being cancelled would never start.
    m_cancelled = false;
    for (const std::string& path : paths)
        m_waiting.emplace_back(path, folders);
    if (!m_reading)
        Next();
}

bool ReadSession::Busy() const
{
    // m_reading is false between two files, while `done` emits its signals; an open folder, even
    // with no file left, or a waiting path covers that gap.
    return m_reading || m_folder.active || !m_waiting.empty();
}

void ReadSession::CancelAll()
{
    m_waiting.clear();
    m_folder = {};
    if (m_reading) {
        m_cancelled = true;
        m_jobs.Cancel();
    }
}

void ReadSession::Next()
{
    if (m_folder.active) {
        if (!m_folder.files.empty()) {
            const std::string file = m_folder.files.front();
            m_folder.files.pop_front();
            ReadFile(file);
            return;
        }
        // Reached once the last file's `done` has run, so the folder's errors are told before the
        // next path's Started.
        EndFolder();
    }
    if (m_waiting.empty()) {
        emit Idle();
        return;
    }
    const auto [path, folders] = m_waiting.front();
    m_waiting.pop_front();
    emit Started(path);
    if (folders && IsFolder(path)) {
        FolderListing listing = ListFilesBelow(path);
        m_folder.active = true;
        m_folder.files.assign(listing.files.begin(), listing.files.end());
        m_folder.errors = listing.errors;
        // A folder with no files is ended by this call, which then goes on to the next path.
        Next();
        return;
    }
    ReadFile(path);
}

void ReadSession::EndFolder()
{
    m_folder.active = false;
    m_folder.files.clear();
    // Closed and emptied before the signal, so a slot that calls back in finds no folder open.
    if (const std::vector<Error> errors = std::exchange(m_folder.errors, {}); !errors.empty())
        emit Failed(errors);
}

void ReadSession::FileFailed(const std::vector<Error>& errors)
{
    // Below a folder, with the folder's other errors at its end.
    if (m_folder.active)
        m_folder.errors.insert(m_folder.errors.end(), errors.begin(), errors.end());
    else
        emit Failed(errors);
}

void ReadSession::ReadFile(const std::string& path)
{
    auto read = std::make_shared<Extraction>(m_lists, path, m_rules(), m_view.font());
    JobRunner::Job job;
    job.progressText = read->ProgressText();
    job.cancelText = QCoreApplication::translate("ExtractTask", "Cancel");
    job.title = QStringLiteral("Harvix");
    job.maximum = static_cast<std::int64_t>(read->Size());
    job.work = [read](JobRunner::Control& control) {
        read->Run([&control](std::uint64_t bytesRead) {
            control.Report(static_cast<std::int64_t>(bytesRead));
            return !control.Cancelled();
        });
    };
    // A read that waits for the list to take its rows must not wait for a list that will not.
    job.cancel = [read] { read->StopWaiting(); };
    job.done = [this, read](bool cancelled) {
        m_reading = false;
        // Also needed after a cancel, since Commit puts the list back; hence before the early
        // return below.
        const ExtractOutcome outcome = read->Commit(cancelled);
        if (std::exchange(m_cancelled, false))
            return;
        // One that cannot be read is reported, and the files after it are still read. Cancel
        // stops a folder there.
        if (outcome.status == ExtractOutcome::Status::Failed)
            FileFailed(outcome.errors);
        if (outcome.status == ExtractOutcome::Status::Cancelled) {
            emit Cancelled();
            // The folder stays active, so Next still tells its errors. Cancelled at the second of
            // five files, the other three are skipped and the next waiting path is read.
            if (m_folder.active)
                m_folder.files.clear();
        }
        if (outcome.truncated)
            emit Notice(QStringLiteral("%1: %2").arg(
                ToDisplay(read->Path()),
                QCoreApplication::translate("MainWindow", "file truncated while being read")));
        if (!outcome.tooLong.empty())
            emit Notice(QStringLiteral("%1:%2: %3")
                            .arg(ToDisplay(read->Path()), QString::number(outcome.tooLong.front()),
                                 QCoreApplication::translate(
                                     "MainWindow", "address longer than 128 MiB, not listed")));
        // Start accepts a job here, as the runner has let go of its thread before it calls `done`.
        Next();
    };
    // Set before Start, which emits the runner's Started before it returns: a slot asking Busy
    // gets true.
    m_reading = true;
    if (m_jobs.Start(std::move(job)))
        return;
    // No thread for the read (a limit on processes or memory): it fails as any read does.
    m_reading = false;
    read->Commit(true);
    FileFailed({FileError(FileAction::Read, path, EAGAIN)});
    // Queued, so that many files failing to start in a row don't nest one call inside another.
    QMetaObject::invokeMethod(this, &ReadSession::Next, Qt::QueuedConnection);
}

} // namespace harvix
