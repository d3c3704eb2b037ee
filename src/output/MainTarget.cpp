// The main window's target: Save To with the folder box or the open dialog, and the rules that
// offer the Save button only with items to save and a valid target.

#include "shell/Main.h"

#include "platform/FileQueries.h"

#include <QLineEdit>
#include <QPushButton>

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

void TMainForm::FileSaveToClick() {}

} // namespace harvix
