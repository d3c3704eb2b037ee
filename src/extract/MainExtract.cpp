// The main window's extraction commands: Open, the extraction itself and Clear.

#include "extract/ExtractTask.h"
#include "extract/UrlCollector.h"
#include "shell/ColumnFit.h"
#include "shell/DialogHost.h"
#include "shell/Main.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTreeView>

namespace harvix {

void TMainForm::FileOpenClick()
{
    OpenDialog->selectNameFilter(OpenDialog->nameFilters().at(0));
    const std::optional<QString> path = m_dialogs->RunOpenDialog(*OpenDialog);
    OpenDialogClose();
    if (!path)
        return;
    if (!ExtractFromFile(*path))
        return;
    FitColumns();
    UpdateStatusBar();
}

void TMainForm::OpenDialogClose()
{
    OpenDialog->setWindowTitle(QStringLiteral("Open Target File"));
}

bool TMainForm::ExtractFromFile(const QString& path)
{
    Edit1->setText(path);

    // The addresses already listed come first, so a second file merges behind them. They are
    // queued rather than added one by one: looked up in groups, they wait less on memory.
    UrlCollector collected;
    const bool shortcut = m_outStyle == OutStyle::ShortCutFile;
    for (const ListItem& item : FoundModel->Items())
        collected.Queue(shortcut ? item.subItem : item.caption);

    const ScanResult result =
        ScanWithProgress(this, ToBytes(path), [&](std::string_view url) { collected.Queue(url); });
    if (result.status == ScanResult::Status::Failed) {
        ShowError(result.error);
        return false;
    }
    if (result.status == ScanResult::Status::Cancelled)
        return false;
    collected.Flush();
    if (collected.Empty())
        return true;

    ListView->setUpdatesEnabled(false);
    FileClearClick();
    // Built once the old items are gone, and the collector goes before the list takes them:
    // old items, collector and new items never all take memory at once.
    std::vector<ListItem> items(collected.Size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (shortcut) {
            items[i].caption = "URL " + std::to_string(m_itemCounter);
            items[i].subItem = collected.At(i);
        } else {
            items[i].caption = collected.At(i);
        }
        ++m_itemCounter;
    }
    collected.Clear();
    FoundModel->SetItems(std::move(items));
    if (shortcut) {
        SetFitToHeader(*ListView, *FoundModel, 0);
        SetFitToContent(*ListView, *FoundModel, 1);
    } else {
        SetFitToContent(*ListView, *FoundModel, 0);
    }
    ListView->setUpdatesEnabled(true);
    return true;
}

void TMainForm::FileClearClick()
{
    ListView->setUpdatesEnabled(false);
    m_itemCounter = 1;
    FoundModel->Clear();
    if (m_outStyle == OutStyle::ShortCutFile) {
        SetFitToHeader(*ListView, *FoundModel, 0);
        SetColumnWidth(*ListView, 1, 200);
    } else {
        SetColumnWidth(*ListView, 0, 200);
    }
    ListView->setUpdatesEnabled(true);
}

} // namespace harvix
