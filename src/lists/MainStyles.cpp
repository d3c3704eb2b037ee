// The main window's output styles: the two menu commands and the conversion of both lists
// between the shortcut layout (name + URL) and the text layout (URL alone).

#include "platform/FileQueries.h"
#include "shell/ColumnFit.h"
#include "shell/IniSettings.h"
#include "shell/Main.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QTreeView>

namespace harvix {
namespace {

const QString kFileNameHeader = QStringLiteral("FileName");

} // namespace

void TMainForm::opsTextClick()
{
    if (m_outStyle == OutStyle::TextFile) {
        opsText->setChecked(true); // a click on a checked entry must not uncheck it
        return;
    }
    opsShortCut->setChecked(false);
    opsText->setChecked(true);
    m_outStyle = OutStyle::TextFile;
    OpenDialog->selectNameFilter(OpenDialog->nameFilters().at(1));
    Edit2->clear();
    const std::string file = IniSettings(m_settingsPath).ReadText("Output", "File", "");
    if (IsExistingFile(file))
        Edit2->setText(ToDisplay(file));
    UpdateStatusBar();
    ListToText(*ListView, *FoundModel, QStringLiteral("Found URL"));
    ListToText(*SaveListView, *SaveModel, QStringLiteral("Save URL"));
}

void TMainForm::opsShortCutClick()
{
    if (m_outStyle == OutStyle::ShortCutFile) {
        opsShortCut->setChecked(true);
        return;
    }
    opsText->setChecked(false);
    opsShortCut->setChecked(true);
    m_outStyle = OutStyle::ShortCutFile;
    Edit2->clear();
    const std::string path = IniSettings(m_settingsPath).ReadText("Output", "Path", "");
    if (IsExistingFolder(path))
        Edit2->setText(ToDisplay(path));
    UpdateStatusBar();
    ListToShortCut(*ListView, *FoundModel, QStringLiteral("Found URL"));
    ListToShortCut(*SaveListView, *SaveModel, QStringLiteral("Save URL"));
}

void TMainForm::ListToText(QTreeView& view, UrlListModel& model, const QString& urlHeader)
{
    view.setUpdatesEnabled(false);
    // In place: the URL moves into the caption and the name goes, no string is copied.
    model.Relayout({urlHeader}, {1, -1}, [](ListItem& item, std::size_t) {
        item.caption = std::move(item.subItem);
        item.subItem.clear();
    });
    if (model.Empty())
        SetColumnWidth(view, 0, 200);
    else
        SetFitToContent(view, model, 0);
    view.setUpdatesEnabled(true);
}

void TMainForm::ListToShortCut(QTreeView& view, UrlListModel& model, const QString& urlHeader)
{
    view.setUpdatesEnabled(false);
    // In place; names like "URL 123456" fit inside the string object itself, so nothing is
    // allocated and the conversion cannot stop half way.
    model.Relayout({kFileNameHeader, urlHeader}, {-1, 0}, [](ListItem& item, std::size_t row) {
        item.subItem = std::move(item.caption);
        item.caption = "URL " + std::to_string(row + 1);
    });
    SetFitToHeader(view, model, 0);
    if (model.Empty())
        SetColumnWidth(view, 1, 200);
    else
        SetFitToContent(view, model, 1);
    view.setUpdatesEnabled(true);
}

} // namespace harvix
