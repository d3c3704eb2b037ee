// The main window's extraction commands: Open, the extraction itself and Clear.

#include "shell/Main.h"

#include "extract/ExtractTask.h"
#include "extract/UrlCollector.h"
#include "shell/ColumnFit.h"
#include "shell/DialogHost.h"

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

    // The addresses already listed come first, so a second file merges behind them.
    UrlCollector collected;
    const bool shortcut = m_outStyle == OutStyle::ShortCutFile;
    for (const ListItem& item : FoundModel->Items())
        collected.Add(shortcut ? item.subItem : item.caption);

    const ScanResult result = ScanWithProgress(this, ToBytes(path),
                                               [&](std::string_view url) { collected.Add(url); });
    if (result.status == ScanResult::Status::Failed) {
        ShowError(result.error);
        return false;
    }
    if (result.status == ScanResult::Status::Cancelled)
        return false;
    if (collected.Empty())
        return true;

    std::vector<std::string> urls = collected.Take();
    ListView->setUpdatesEnabled(false);
    FileClearClick();
    std::vector<ListItem> items;
    items.reserve(urls.size());
    for (std::string& url : urls) {
        if (shortcut)
            items.push_back({"URL " + std::to_string(m_itemCounter), std::move(url)});
        else
            items.push_back({std::move(url), {}});
        ++m_itemCounter;
    }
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
