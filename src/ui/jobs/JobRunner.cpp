#include "ui/jobs/JobRunner.h"

#include <QProgressDialog>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/resource.h>
#include <unistd.h>

namespace harvix {
namespace {

// The box's bar moves at most this often, however often the work reports.
constexpr std::chrono::nanoseconds kShowEvery = std::chrono::milliseconds(30);
constexpr int kWorkNicer = 5; // below the window's own priority, whatever that is
constexpr int kNicest = 19;
constexpr int kSteps = 1000; // the box's range for a job whose maximum is too large for an int

} // namespace

void JobRunner::Control::Report(std::int64_t value)
{
    m_value.store(value, std::memory_order_relaxed);
    const std::int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    if (now - m_lastPostNs.load(std::memory_order_relaxed) < kShowEvery.count() ||
        m_shownPending.exchange(true))
        return;
    m_lastPostNs.store(now, std::memory_order_relaxed);
    // The runner outlives the work (it waits for it as it goes), so the pointer is good here.
    QMetaObject::invokeMethod(m_runner.data(), &JobRunner::ShowProgress, Qt::QueuedConnection);
}

JobRunner::JobRunner(QWidget* window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("Jobs"));
    m_showBox.setSingleShot(true);
    connect(&m_showBox, &QTimer::timeout, this, &JobRunner::ShowBox);
}

JobRunner::~JobRunner()
{
    if (m_thread == nullptr)
        return;
    m_control->m_cancel = true;
    if (m_job.cancel)
        m_job.cancel();
    m_thread->wait();
    delete m_thread;
    delete m_box;
}

bool JobRunner::Start(Job job)
{
    if (Running())
        return false;
    m_job = std::move(job);
    m_control = std::make_shared<Control>();
    m_control->m_runner = this;
    // The work and its control are the thread's own: nothing it uses goes before it returns.
    m_thread = QThread::create([control = m_control, work = m_job.work] {
        // The work (and the threads it starts) gives way to the window's thread when both
        // want a core: with two cores busy reading, the window waited tens of ms for a turn.
        // Counted from the window's priority (which the thread starts with): a window started
        // under nice must not see its work raised above it.
        const auto thread = static_cast<id_t>(::gettid());
        errno = 0;
        const int own = ::getpriority(PRIO_PROCESS, thread);
        if (errno == 0)
            ::setpriority(PRIO_PROCESS, thread, std::min(own + kWorkNicer, kNicest));
        work(*control);
    });
    connect(m_thread, &QThread::finished, this, &JobRunner::WorkReturned, Qt::QueuedConnection);
    m_thread->start();
    if (!m_thread->isRunning() && !m_thread->isFinished()) {
        // No thread could be made: the job never ran, and nothing waits for it.
        delete std::exchange(m_thread, nullptr);
        m_control.reset();
        m_job = {};
        return false;
    }
    emit Started();
    if (m_showAfterMs <= 0)
        ShowBox();
    else
        m_showBox.start(m_showAfterMs);
    return true;
}

void JobRunner::Cancel()
{
    if (m_control) {
        m_control->m_cancel = true;
        if (m_job.cancel)
            m_job.cancel();
    }
    if (m_box)
        m_box->hide();
}

void JobRunner::ShowProgress()
{
    if (!m_control)
        return;
    m_control->m_shownPending = false;
    if (!m_box || m_job.maximum <= 0)
        return;
    const std::int64_t value = std::clamp<std::int64_t>(m_control->m_value, 0, m_job.maximum);
    m_box->setValue(m_job.maximum <= INT_MAX ? static_cast<int>(value)
                                             : static_cast<int>(value * kSteps / m_job.maximum));
}

void JobRunner::ShowBox()
{
    if (m_box || m_control->Cancelled())
        return;
    const int maximum = m_job.maximum <= 0         ? 0
                        : m_job.maximum <= INT_MAX ? static_cast<int>(m_job.maximum)
                                                   : kSteps;
    m_box = new QProgressDialog(m_job.progressText, m_job.cancelText, 0, maximum, m_window);
    m_box->setAttribute(Qt::WA_DeleteOnClose, false);
    m_box->setWindowTitle(m_job.title);
    // Not modal: the window repaints, resizes and closes meanwhile; the commands that would
    // change what the work reads are disabled instead.
    m_box->setWindowModality(Qt::NonModal);
    m_box->setMinimumDuration(0);
    m_box->setAutoClose(false);
    m_box->setAutoReset(false);
    m_box->setValue(0);
    // A progress box has nothing to show at another size: the window manager offers neither
    // maximising nor resizing it.
    m_box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    m_box->setFixedSize(m_box->sizeHint());
    connect(m_box, &QProgressDialog::canceled, this, &JobRunner::Cancel);
    // Its cancel() slot, called by a caller of the box rather than its button, emits nothing
    // but hides the box, and says so once it returns.
    m_box->installEventFilter(this);
    m_box->show();
    m_box->raise();
    m_box->activateWindow();
}

bool JobRunner::eventFilter(QObject* watched, QEvent* event)
{
    // A box being destroyed is a plain QWidget by then (qobject_cast fails): its last events
    // must not be taken for the box's, whose pointer would be cast to a type it no longer has.
    if (event->type() == QEvent::Hide && qobject_cast<QProgressDialog*>(watched) != nullptr &&
        watched == m_box)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_box && m_box->wasCanceled())
                    Cancel();
            },
            Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void JobRunner::WorkReturned()
{
    m_showBox.stop();
    m_thread->wait();
    m_thread->deleteLater();
    m_thread = nullptr;
    const bool cancelled = m_control->Cancelled();
    m_control.reset();
    // A box being destroyed is no longer a progress box: it must not reach the filter.
    if (m_box)
        m_box->removeEventFilter(this);
    delete m_box;
    // The next job may start from `done`.
    const Job job = std::exchange(m_job, {});
    if (job.done)
        job.done(cancelled);
    emit Finished(cancelled);
}

} // namespace harvix
