#include "shell/Main.h"

namespace harvix {

void TMainForm::FileSaveClick() {}

void TMainForm::SaveBtnClick()
{
    FileSaveClick();
}

} // namespace harvix
