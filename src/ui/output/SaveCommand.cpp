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
    case SaveStatus::State::Failed: {
        QString text = ErrorText(m_result.error);
        // Files saved before the failure stay: the user needs to know how far it got.
        if (m_result.saved > 0)
            text += '\n' + QCoreApplication::translate("SaveList",
                                                       "Files written before the error: %1 of %2")
                               .arg(m_result.added)
                               .arg(m_count);
        return {SaveReport::Kind::Failed, text};
    }
    case SaveStatus::State::Cancelled:
        return {SaveReport::Kind::Saved,
                QCoreApplication::translate("SaveList", "Save URL to File. Cancelled!\r\r") +
                    Summary()};
    case SaveStatus::State::Done:
        break;
    }
    return {SaveReport::Kind::Saved,
            QCoreApplication::translate("SaveList", "Save URL to File. Complete!\r\r") + Summary()};
}

QString SaveTask::Completion(std::size_t saved) const
{
    // The format's words in the window's language; in English exactly CompletionText's.
    const std::string words(m_format.Words().completion);
    return QCoreApplication::translate(kFormatWordsContext, words.c_str())
        .arg(saved)
        .arg(ToDisplay(m_format.CompletionSubject(m_target)));
}

QString SaveTask::Summary() const
{
    const SaveStatus& r = m_result;
    // The design's sentence counts every item; once some were not written, or not under their
    // own names, it counts what was really written and says what became of the rest.
    if (r.present == 0 && r.renamed == 0)
        return Completion(r.saved);
    QString text = Completion(r.saved - r.present);
    if (r.present > 0)
        text += QStringLiteral("\r\r") +
                QCoreApplication::translate("SaveList", "Already there, not written again: %1")
                    .arg(r.present);
    if (r.renamed > 0)
        text += QStringLiteral("\r\r") +
                QCoreApplication::translate("SaveList",
                                            "Saved under a new name, as theirs was taken: %1 "
                                            "(the first as \"%2\")")
                    .arg(r.renamed)
                    .arg(ToDisplay(r.renamedAs));
    return text;
}

} // namespace harvix
