/*
 * Collects a file's addresses while a callback reports progress and answers whether to go on. The
 * dialog is made on the first call at or after 500 ms, so a quick read shows none. The callback
 * holds references to this function's locals and must not outlive the call.
 */
#include "extract/ExtractTask.h"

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

} // namespace

ScanResult CollectWithProgress(QWidget* parent, const std::string& path, UrlCollector& collected,
                               ScanOptions options)
{
    struct stat st
    {
    };
    // Only a regular file with bytes in it has a usable total; otherwise the dialog gets the range
    // 0 to 0, a busy indicator, and the division by total is skipped.
    const bool sized = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    const auto total = sized ? static_cast<std::uint64_t>(st.st_size) : 0;

    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> progress;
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
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
            progress->setAutoClose(false);
            progress->setAutoReset(false);
            progress->show();
        }
        // Events get a turn at most every 30 ms; calls in between only report the cancel state.
        if (now - lastTurn < 30)
            return !progress->wasCanceled();
        lastTurn = now;
        // Capped at total in case the file grows meanwhile: 3 MB read of 12 MB gives step 250 of
        // 1000.
        if (sized)
            progress->setValue(
                static_cast<int>(std::min<std::uint64_t>(bytesRead, total) * kSteps / total));
        QApplication::processEvents();
        return !progress->wasCanceled();
    };
    return CollectFile(path, collected, options);
}

} // namespace harvix
