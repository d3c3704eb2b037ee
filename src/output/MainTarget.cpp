// The main window's target: Save To with the folder box or the open dialog, and the rules that
// offer the Save button only with items to save and a valid target.

#include "output/FB.h"
#include "platform/FileQueries.h"
#include "shell/IniSettings.h"
#include "shell/Main.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace harvix {

bool TMainForm::TargetValid() const
{
    const std::string target = Edit2Text();
    return m_outStyle == OutStyle::ShortCutFile ? IsExistingFolder(target) : IsExistingFile(target);
}

void TMainForm::Edit2Change()
{
    if (!TargetValid())
        SaveBtn->setEnabled(false);
    else if (!SaveModel->Empty())
        SaveBtn->setEnabled(true);
}

void TMainForm::Edit1Change()
{
    if (IsExistingFile(Edit1Text()))
        Edit2Change();
}

void TMainForm::SaveListViewChange()
{
    if (SaveModel->Empty())
        SaveBtn->setEnabled(false);
    else if (TargetValid())
        SaveBtn->setEnabled(true);
}

void TMainForm::FileSaveToClick()
{
    if (m_outStyle == OutStyle::ShortCutFile) {
        // The main window's size is its frame, as the settings file keeps it.
        const QSize main = frameGeometry().size();
        const IniSettings ini(m_settingsPath);
        TFolderBox box(*this);
        box.resize(
            std::min(ini.ReadInteger("FolderBox", "Width", main.width() / 2), main.width()),
            std::min(ini.ReadInteger("FolderBox", "Height", main.height() / 2), main.height()));
        CenterOnMain(&box);
        box.exec();
        return;
    }

    OpenDialog->setWindowTitle(QStringLiteral("Select Save File"));
    OpenDialog->selectNameFilter(OpenDialog->nameFilters().at(SavePageActive() ? 1 : 0));
    // A name typed here need not exist yet: it becomes the target text, and the Save button
    // rules keep Save off until it does.
    OpenDialog->setFileMode(QFileDialog::AnyFile);
    const std::optional<QString> path = m_dialogs->RunOpenDialog(*OpenDialog);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialogClose();
    if (path)
        Edit2->setText(*path);
}

} // namespace harvix
