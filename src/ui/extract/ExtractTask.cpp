#include "ui/extract/ExtractTask.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <memory>
#include <sys/stat.h>

namespace harvix {
namespace {

constexpr int kShowAfterMs = 500;
constexpr int kSteps = 1000;

// While a read turns the event loop, only its progress box takes input; close requests still
// reach the windows (a modal box would have the toolkit drop them).
class InputBlocker : public QObject
{
public:
    explicit InputBlocker(QWidget* box) : m_box(box) { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin: {
            const auto* widget = qobject_cast<QWidget*>(watched);
            return widget == nullptr || widget->window() != m_box;
        }
        default:
            return false;
        }
    }

private:
    QWidget* m_box;
};

} // namespace

ScanResult CollectWithProgress(QWidget* parent, const std::string& path, UrlCollector& collected,
                               ScanOptions options, const bool* cancel)
{
    struct stat st
    {
    };
    const bool sized = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    const auto total = sized ? static_cast<std::uint64_t>(st.st_size) : 0;

    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> progress;
    std::unique_ptr<InputBlocker> blocker; // declared after the box: removed before it goes
    qint64 lastTurn = 0;

    options.progress = [&](std::uint64_t bytesRead) {
        const qint64 now = clock.elapsed();
        if (!progress) {
            if (now < kShowAfterMs)
                return true;
            progress = std::make_unique<QProgressDialog>(
                QCoreApplication::translate("ExtractTask", "Reading \"%1\"...")
                    .arg(QString::fromLocal8Bit(path.c_str())),
                QCoreApplication::translate("ExtractTask", "Cancel"), 0, sized ? kSteps : 0,
                parent);
            progress->setWindowTitle(QStringLiteral("Harvix"));
            // Not modal: the toolkit would drop the window's close button and Alt+F4 then.
            // Input to the window is held back by `blocker` instead.
            blocker = std::make_unique<InputBlocker>(progress.get());
            progress->setMinimumDuration(0);
            progress->setAutoClose(false);
            progress->setAutoReset(false);
            progress->show();
        }
        const auto goOn = [&] { return !progress->wasCanceled() && !(cancel && *cancel); };
        if (now - lastTurn < 30)
            return goOn();
        lastTurn = now;
        if (sized)
            progress->setValue(
                static_cast<int>(std::min<std::uint64_t>(bytesRead, total) * kSteps / total));
        QApplication::processEvents();
        return goOn();
    };
    return CollectFile(path, collected, options);
}

} // namespace harvix
