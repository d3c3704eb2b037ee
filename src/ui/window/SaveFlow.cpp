#include "ui/window/SaveFlow.h"

#include "core/output/OutputFormat.h"
#include "core/platform/FileQueries.h"
#include "ui/common/DialogHost.h"
#include "ui/common/DisplayText.h"
#include "ui/common/ErrorText.h"
#include "ui/common/PathField.h"
#include "ui/common/WindowPlacement.h"
#include "ui/jobs/JobRunner.h"
#include "ui/lists/UrlListModel.h"
#include "ui/lists/UrlLists.h"
#include "ui/output/FolderBox.h"
#include "ui/output/SaveCommand.h"
#include "ui/window/KeptFileDialog.h"
#include "ui/window/StatusBar.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTimer>
#include <cerrno>

namespace harvix {
namespace {

QString FormatText(std::string_view text)
{
    return QCoreApplication::translate(kFormatWordsContext, std::string(text).c_str());
}

} // namespace

SaveFlow::SaveFlow(std::string settingsPath, UrlLists& lists, JobRunner& jobs, DialogHost& dialogs,
                   const Fields& fields, QWidget& window)
    : QObject(&window), m_settingsPath(std::move(settingsPath)), m_lists(lists), m_jobs(jobs),
      m_dialogs(dialogs), m_fields(fields), m_window(window)
{
    connect(m_fields.target, &QLineEdit::textChanged, this, &SaveFlow::TargetChanged);
    connect(m_fields.input, &QLineEdit::textChanged, this, &SaveFlow::InputChanged);
    // The Save list reports changes of its items' texts and states.
    UrlListModel* save = &m_lists.Save();
    connect(save, &QAbstractItemModel::rowsInserted, this, &SaveFlow::SaveListChanged);
    connect(save, &QAbstractItemModel::rowsRemoved, this, &SaveFlow::SaveListChanged);
    connect(save, &QAbstractItemModel::modelReset, this, &SaveFlow::SaveListChanged);
    connect(save, &QAbstractItemModel::dataChanged, this, &SaveFlow::SaveListChanged);
    connect(m_fields.saveSelection, &QItemSelectionModel::currentChanged, this,
            &SaveFlow::SaveListChanged);
    connect(m_fields.saveSelection, &QItemSelectionModel::selectionChanged, this,
            &SaveFlow::SaveListChanged);
}

std::string SaveFlow::TargetText() const
{
    return m_fields.targetPath->Bytes();
}

bool SaveFlow::TargetValid() const
{
    return m_lists.Format().TargetValid(TargetText());
}

void SaveFlow::ShowErrors(const std::vector<Error>& errors)
{
    if (!errors.empty())
        m_dialogs.ShowError(&m_window, ErrorsText(errors));
}

void SaveFlow::Save()
{
    if (m_lists.Save().Empty()) {
        m_dialogs.ShowMessage(&m_window, SaveTask::NothingToSave().text);
        return;
    }
    auto save = std::make_shared<SaveTask>(m_lists.Format(), TargetText(), m_lists.Save());
    JobRunner::Job job;
    job.progressText = save->ProgressText();
    job.cancelText = QCoreApplication::translate("SaveList", "Cancel");
    job.title = QCoreApplication::translate("SaveList", "Harvix");
    job.maximum = static_cast<std::int64_t>(save->Count());
    job.work = [save](JobRunner::Control& control) {
        save->Run([&control](std::size_t saved) {
            control.Report(static_cast<std::int64_t>(saved));
            return !control.Cancelled();
        });
    };
    job.done = [this, save](bool) {
        if (m_closing)
            return;
        const SaveReport report = save->Report();
        switch (report.kind) {
        case SaveReport::Kind::NothingToSave:
            m_dialogs.ShowMessage(&m_window, report.text);
            break;
        case SaveReport::Kind::Failed:
            m_dialogs.ShowError(&m_window, report.text);
            break;
        case SaveReport::Kind::Saved:
            m_dialogs.ShowInformation(&m_window, report.text);
            break;
        case SaveReport::Kind::Skipped:
            // No box, as always; but a Save that does nothing says why.
            m_fields.statusBar->showMessage(
                tr("Not saved: \"%1\" is not an existing folder.").arg(ToDisplay(save->Target())),
                StatusBar::kNoticeMs);
            break;
        }
    };
    if (!m_jobs.Start(std::move(job)))
        ShowErrors({FileError(FileAction::Write, TargetText(), EAGAIN)});
}

void SaveFlow::ChooseTarget(bool savePage)
{
    const OutputFormat& format = m_lists.Format();
    if (format.Target() == TargetKind::Folder) {
        FolderBox box(&m_window, m_settingsPath, m_fields.target->text(), m_dialogs);
        connect(&box, &FolderBox::FolderChosen, this, [this](const QString& folder) {
            m_fields.target->setText(folder);
            // Again even when the text did not change: the folder may have appeared since.
            TargetChanged();
        });
        // The main window's size is its frame, as the settings file keeps it.
        box.resize(FolderBox::OpeningSize(m_settingsPath, m_window.frameGeometry().size()));
        CenterOver(box, m_window);
        box.exec();
        return;
    }

    QFileDialog& dialog = m_fields.openDialog->Dialog();
    dialog.setWindowTitle(tr("Select Save File"));
    dialog.selectNameFilter(savePage ? FormatText(format.FileFilter())
                                     : dialog.nameFilters().at(0));
    // A name typed here need not exist yet: it becomes the target text, and the Save button
    // rules keep Save off until the format can take it.
    dialog.setFileMode(QFileDialog::AnyFile);
    const std::optional<QString> path = m_fields.openDialog->Run(
        [this](QFileDialog& shown) { return m_dialogs.RunOpenDialog(shown); });
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setWindowTitle(tr("Open Target File"));
    if (path)
        m_fields.target->setText(*path);
}

void SaveFlow::TargetChanged()
{
    if (!TargetValid())
        emit Offered(false);
    else if (!m_lists.Save().Empty())
        emit Offered(true);
}

void SaveFlow::InputChanged()
{
    if (IsExistingFile(m_fields.inputPath->Bytes()))
        TargetChanged();
}

void SaveFlow::SaveListChanged()
{
    if (m_lists.Save().Empty())
        emit Offered(false);
    else if (TargetValid())
        emit Offered(true);
}

void SaveFlow::CompleteInterruptedSaves()
{
    // Only a target with an interrupted save is touched; what came of it is said once the
    // window is up, in one box.
    std::vector<Error> failures;
    QStringList notices;
    for (const OutputFormat* format : OutputFormats()) {
        const std::string target = ReadSavedTarget(m_settingsPath, *format);
        if (target.empty())
            continue;
        std::string notice;
        const Expected<void> completed = format->CompleteInterruptedSave(target, notice);
        if (!completed)
            failures.push_back(completed.error());
        else if (!notice.empty())
            notices << ToDisplay(notice);
    }
    if (failures.empty() && notices.isEmpty())
        return;
    QTimer::singleShot(0, this, [this, failures = std::move(failures), notices] {
        if (!notices.isEmpty())
            m_dialogs.ShowInformation(&m_window, notices.join('\n'));
        ShowErrors(failures);
    });
}

void SaveFlow::ShowSavedTarget()
{
    m_fields.targetPath->Set(ReadSavedTarget(m_settingsPath, m_lists.Format()));
}

void SaveFlow::StyleChanged(const OutputFormat& previous)
{
    m_targets.Keep(previous, TargetText());
    const OutputFormat& format = m_lists.Format();
    // A file target is chosen with the open dialog, which then offers the format's files.
    if (!format.FileFilter().empty())
        m_fields.openDialog->Dialog().selectNameFilter(FormatText(format.FileFilter()));
    m_fields.target->clear();
    m_fields.targetPath->Set(m_targets.For(m_settingsPath, format));
}

std::vector<std::pair<const OutputFormat*, std::string>> SaveFlow::Targets()
{
    m_targets.Keep(m_lists.Format(), TargetText());
    return m_targets.All();
}

} // namespace harvix
