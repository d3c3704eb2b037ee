#pragma once

// Long work (a read, a save) on a worker thread, one job at a time, while the window stays live:
// it repaints, moves, resizes and opens its menus. A job that takes longer than half a second
// shows its progress in a box whose Cancel (also Escape, or Space on the button, or the box's
// close button) asks the work to stop; the work checks that between two steps. The work's
// progress comes back as queued calls, at most one waiting; its end as the thread's finished
// signal. Nothing here waits or polls.
//
// The work must not touch widgets. What it reads must not change while it runs: the window
// disables the commands that would change it for the duration (see Started / Finished).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QProgressDialog;
class QThread;
class QWidget;

namespace harvix {

class JobRunner : public QObject
{
    Q_OBJECT

public:
    // What the work sees of its job: whether to stop, and where it got to.
    class Control
    {
    public:
        bool Cancelled() const { return m_cancel.load(std::memory_order_relaxed); }
        // `value` of the job's maximum; the box shows it a moment later.
        void Report(std::int64_t value);

    private:
        friend class JobRunner;
        QPointer<JobRunner> m_runner;
        std::atomic<bool> m_cancel{false};
        std::atomic<std::int64_t> m_value{0};
        std::atomic<bool> m_shownPending{false}; // a call to show the value waits
        std::atomic<std::int64_t> m_lastPostNs{0};
    };

    struct Job
    {
        QString progressText;     // the box's label
        QString cancelText;       // its button
        QString title;            // its title
        std::int64_t maximum = 0; // 0: no measure of the work, the box shows that it is busy
        std::function<void(Control&)> work;       // runs on the worker thread
        std::function<void(bool cancelled)> done; // runs here after `work` returned
        // Runs here when the job is asked to stop (Cancel, or the runner going away) while
        // `work` runs: work that waits for this thread to take its results stops waiting.
        std::function<void()> cancel;
    };

    // The progress box is shown over `window`.
    explicit JobRunner(QWidget* window);
    // Cancels a running job and waits for its work to return; its `done` does not run.
    ~JobRunner() override;

    // False (and nothing starts, neither Started nor Finished follows) while another job runs
    // or when no thread can be made for it (a limit on processes or memory): the caller says
    // so, and its commands stay as they were.
    bool Start(Job job);
    bool Running() const { return m_thread != nullptr; }
    // Asks the running job to stop; its `done` follows once the work has returned.
    void Cancel();

    // How long a job runs before its box appears.
    void SetShowAfterMs(int ms) { m_showAfterMs = ms; }
    int ShowAfterMs() const { return m_showAfterMs; }

signals:
    void Started();
    // After the job's `done`; `cancelled` when it was asked to stop.
    void Finished(bool cancelled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowProgress();
    void ShowBox();
    void WorkReturned();

    QWidget* m_window;
    QThread* m_thread = nullptr;
    std::shared_ptr<Control> m_control;
    Job m_job;
    QPointer<QProgressDialog> m_box;
    QTimer m_showBox; // once, when the job has run for m_showAfterMs
    int m_showAfterMs = 500;
};

} // namespace harvix
