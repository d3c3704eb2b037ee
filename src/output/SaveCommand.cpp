/*
 * Saves a list through whichever output format is passed in and turns the outcome into a report
 * kind with display text. It shows nothing itself, so presenting the report is left to the caller.
 */
#include "output/SaveCommand.h"

#include "lists/UrlListModel.h"
#include "output/OutputFormat.h"
#include "uicommon/DisplayText.h"

#include <QCoreApplication>

namespace harvix {

SaveReport SaveList(const OutputFormat& format, const std::string& target, const UrlListModel& list)
{
    const auto count = static_cast<std::size_t>(list.Count());
    // An empty list is answered here, before the format can touch the target.
    if (count == 0)
        return {SaveReport::Kind::NothingToSave,
                QCoreApplication::translate("SaveList", "File Not Exist!")};
    const bool named = list.Named();
    const std::vector<ListItem>& items = list.Items();
    // The callback hands out views into the list's own strings, so the list must stay unchanged
    // until Save returns.
    const OutputResult result = format.Save(target, count, [&](std::size_t i) {
        const ListItem& item = items[i];
        return OutputItem{named ? std::string_view(item.caption) : std::string_view(),
                          item.Url(named)};
    });
    switch (result.status) {
    case OutputResult::Status::Skipped:
        // The empty text leaves the caller nothing to show for a skipped save.
        return {SaveReport::Kind::Skipped, {}};
    case OutputResult::Status::Failed:
        return {SaveReport::Kind::Failed, ToDisplay(result.error)};
    case OutputResult::Status::Saved:
        break;
    }
    return {SaveReport::Kind::Saved,
            QCoreApplication::translate("SaveList", "Save URL to File. Complete!\r\r") +
                ToDisplay(format.CompletionText(target, count))};
}

} // namespace harvix
