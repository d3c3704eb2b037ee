// The main window's Save command: one shortcut file per Save list item into the target folder,
// or all addresses appended to the target text file.

#include "output/ShortcutWriter.h"
#include "output/TextAppender.h"
#include "platform/FileQueries.h"
#include "shell/Main.h"

namespace harvix {

// Both styles build a summary and share the closing message; each failure returns before it, so
// the message means that the whole list was written. The list is read in place, so SaveModel must
// not change while the writers run.
void TMainForm::FileSaveClick()
{
    const std::size_t count = static_cast<std::size_t>(SaveModel->Count());
    if (count == 0) {
        m_dialogs->ShowMessage(this, QStringLiteral("File Not Exist!"));
        return;
    }
    const std::string target = Edit2Text();
    const std::vector<ListItem>& items = SaveModel->Items();
    std::string summary;
    if (m_outStyle == OutStyle::ShortCutFile) {
        // A missing folder ends the command without a message.
        if (!IsExistingFolder(target))
            return;
        const SaveShortcutsResult result = SaveShortcuts(target, count, [&](std::size_t i) {
            return ShortcutItemView{items[i].caption, items[i].subItem};
        });
        if (!result.Ok()) {
            ShowError(result.error);
            return;
        }
        summary = "You Get " + std::to_string(count) + " URL\r\r\"" + target + "\"";
    } else {
        // In the text layout the caption holds the URL, so the sub-item is not read.
        const std::string error = AppendUrlsToTextFile(
            target, count, [&](std::size_t i) { return std::string_view(items[i].caption); });
        if (!error.empty()) {
            ShowError(error);
            return;
        }
        // Shows the name without its folder: 3 addresses saved to /f/a.txt give 3 URL Saved to
        // "a.txt".
        summary = std::to_string(count) + " URL Saved to \"" + FileNamePart(target) + "\"";
    }
    m_dialogs->ShowInformation(this, QStringLiteral("Save URL to File. Complete!\r\r") +
                                         ToDisplay(summary));
}

void TMainForm::SaveBtnClick()
{
    FileSaveClick();
}

} // namespace harvix
