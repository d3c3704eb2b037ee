/*
 * Hands the items of a list one by one to an output format and turns the outcome into a message
 * for the user. Run stores the status the format returns and Report words it, so Report has to
 * follow Run. Neither the format nor the list is copied: both must outlive the task.
 */
#include "ui/output/SaveCommand.h"

#include "ui/common/DisplayText.h"
#include "ui/common/ErrorText.h"
#include "ui/lists/UrlListModel.h"

#include <QCoreApplication>

namespace harvix {

SaveTask::SaveTask(const OutputFormat& format, std::string target, const UrlListModel& list)
    : m_format(format), m_target(std::move(target)), m_list(list),
      m_count(static_cast<std::size_t>(list.Count()))
{
}

QString SaveTask::ProgressText() const
{
    return QCoreApplication::translate("SaveList", "Saving to \"%1\"...").arg(ToDisplay(m_target));
}

SaveReport SaveTask::NothingToSave()
{
    return {SaveReport::Kind::NothingToSave,
            QCoreApplication::translate("SaveList", "File Not Exist!")};
}

void SaveTask::Run(const SaveProgress& progress)
{
    // The item count was fixed at construction, so a list that shrank since then would be read
    // past its end.
    const bool named = m_list.Named();
    const ListItems& items = m_list.Items();
    m_result = m_format.Save(
        m_target, m_count,
        [&](std::size_t i) {
            // The caption goes out as a view into the list's own item, without a copy; items
            // without names give an empty one.
            const ListItem& item = items[i];
            return OutputItem{named ? std::string_view(item.caption) : std::string_view(),
                              item.Url(named)};
        },
        progress);
}

SaveReport SaveTask::Report() const
{
    switch (m_result.state) {
    case SaveStatus::State::Skipped:
        return {SaveReport::Kind::Skipped, {}};
    case SaveStatus::State::Failed:
        return {SaveReport::Kind::Failed, ErrorText(m_result.error)};
    case SaveStatus::State::Cancelled:
        // A cancelled save still counts as Saved, because part of it may be written: stopped after
        // 3 of 10 items, the completion text is built from 3.
        return {SaveReport::Kind::Saved,
                QCoreApplication::translate("SaveList", "Save URL to File. Cancelled!\r\r") +
                    ToDisplay(m_format.CompletionText(m_target, m_result.saved))};
    case SaveStatus::State::Done:
        break;
    }
    return {SaveReport::Kind::Saved,
            QCoreApplication::translate("SaveList", "Save URL to File. Complete!\r\r") +
                ToDisplay(m_format.CompletionText(m_target, m_result.saved))};
}

} // namespace harvix
