#include "ui/output/SaveCommand.h"

#include "core/output/OutputFormat.h"
#include "ui/common/DisplayText.h"
#include "ui/common/ErrorText.h"
#include "ui/lists/UrlListModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <climits>
#include <memory>

namespace harvix {
namespace {

constexpr int kTurnMs = 30;

} // namespace

SaveReport SaveList(const OutputFormat& format, const std::string& target, const UrlListModel& list,
                    QWidget* parent, int showProgressAfterMs)
{
    const auto count = static_cast<std::size_t>(list.Count());
    if (count == 0)
        return {SaveReport::Kind::NothingToSave,
                QCoreApplication::translate("SaveList", "File Not Exist!")};
    const bool named = list.Named();
    const std::vector<ListItem>& items = list.Items();

    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> progress;
    qint64 lastTurn = -kTurnMs;
    const SaveProgress showProgress = [&](std::size_t saved) {
        const qint64 now = clock.elapsed();
        if (!progress) {
            if (now < showProgressAfterMs)
                return true;
            progress = std::make_unique<QProgressDialog>(
                QCoreApplication::translate("SaveList", "Saving to \"%1\"...")
                    .arg(ToDisplay(target)),
                QCoreApplication::translate("SaveList", "Cancel"), 0,
                static_cast<int>(std::min<std::size_t>(count, INT_MAX)), parent);
            progress->setWindowTitle(QCoreApplication::translate("SaveList", "Harvix"));
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
            progress->setAutoClose(false);
            progress->setAutoReset(false);
            progress->show();
        }
        if (now - lastTurn < kTurnMs)
            return !progress->wasCanceled();
        lastTurn = now;
        progress->setValue(static_cast<int>(std::min<std::size_t>(saved, INT_MAX)));
        QApplication::processEvents();
        return !progress->wasCanceled();
    };

    const SaveStatus result = format.Save(
        target, count,
        [&](std::size_t i) {
            const ListItem& item = items[i];
            return OutputItem{named ? std::string_view(item.caption) : std::string_view(),
                              item.Url(named)};
        },
        showProgress);
    progress.reset();
    switch (result.state) {
    case SaveStatus::State::Skipped:
        return {SaveReport::Kind::Skipped, {}};
    case SaveStatus::State::Failed:
        return {SaveReport::Kind::Failed, ErrorText(result.error)};
    case SaveStatus::State::Cancelled:
        return {SaveReport::Kind::Saved,
                QCoreApplication::translate("SaveList", "Save URL to File. Cancelled!\r\r") +
                    ToDisplay(format.CompletionText(target, result.saved))};
    case SaveStatus::State::Done:
        break;
    }
    return {SaveReport::Kind::Saved,
            QCoreApplication::translate("SaveList", "Save URL to File. Complete!\r\r") +
                ToDisplay(format.CompletionText(target, result.saved))};
}

} // namespace harvix
