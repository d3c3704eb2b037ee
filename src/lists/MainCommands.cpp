// The main window's list commands (Add, Add All, Delete, Delete All) and the states of the
// Item, popup and File menus.

#include "shell/ColumnFit.h"
#include "shell/Main.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

namespace harvix {

void TMainForm::PageControlChange()
{
    const bool save = SavePageActive();
    const QString single = save ? QStringLiteral("&Delete") : QStringLiteral("&Add");
    const QString all = save ? QStringLiteral("Delete Al&l") : QStringLiteral("Add Al&l");
    ItemSingle->setText(single);
    PopSingle->setText(single);
    ItemAll->setText(all);
    PopAll->setText(all);
    for (QAction* action : {ItemSingle, ItemAll, ItemProperty, PopSingle, PopAll, PopProperty})
        action->setEnabled(false);
}

void TMainForm::MenuItemClick()
{
    if (!CurrentModel()->Empty())
        ItemAll->setEnabled(true);
    if (SelectedRow(CurrentView()) >= 0) {
        ItemSingle->setEnabled(true);
        ItemProperty->setEnabled(true);
    }
}

void TMainForm::PopupMenuPopup()
{
    if (!CurrentModel()->Empty())
        PopAll->setEnabled(true);
    if (SelectedRow(CurrentView()) >= 0) {
        PopSingle->setEnabled(true);
        PopProperty->setEnabled(true);
    }
}

void TMainForm::MenuFileClick()
{
    FileSave->setEnabled(SaveBtn->isEnabled());
    FileClear->setEnabled(!FoundModel->Empty());
}

void TMainForm::ItemSingleClick()
{
    // The entries are only enabled when the menus open, so a shortcut or a stale menu can
    // reach here without a selection: then nothing happens.
    if (ItemSingle->text() == QStringLiteral("&Add")) {
        const int row = SelectedRow(ListView);
        if (row >= 0) {
            ListItem copy = FoundModel->Item(row);
            if (m_outStyle == OutStyle::TextFile)
                copy.subItem.clear();
            SaveModel->Append(std::move(copy));
        }
    } else {
        const int row = SelectedRow(SaveListView);
        if (row >= 0)
            SaveModel->Remove(row);
    }
    UpdateStatusBar();
}

void TMainForm::ItemAllClick()
{
    if (ItemAll->text() == QStringLiteral("Add Al&l")) {
        if (!FoundModel->Empty()) {
            SaveListView->setUpdatesEnabled(false);
            SaveModel->Append(std::vector<ListItem>(FoundModel->Items()));
            SetFitToContent(*SaveListView, *SaveModel,
                            m_outStyle == OutStyle::ShortCutFile ? 1 : 0);
            SaveListView->setUpdatesEnabled(true);
        }
    } else if (!SaveModel->Empty()) {
        SaveModel->Clear();
    }
    UpdateStatusBar();
}

} // namespace harvix
