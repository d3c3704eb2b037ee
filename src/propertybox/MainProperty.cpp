#include "shell/Main.h"

namespace harvix {

void TMainForm::ListViewDblClick() {}
void TMainForm::ListViewKeyPress(int) {}
void TMainForm::Create1Click() {}
void TMainForm::OpenPropertyBox(const QPoint&) {}

} // namespace harvix
