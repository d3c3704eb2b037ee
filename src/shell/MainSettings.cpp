// The main window's settings: applied at start, written when the window closes.

#include "platform/FileQueries.h"
#include "shell/IniSettings.h"
#include "shell/Main.h"

#include <QLineEdit>
#include <QTreeView>

namespace harvix {

void TMainForm::ApplySettings()
{
    const IniSettings ini(m_settingsPath);
    QFont font = ListView->font();
    m_fontCharset = ini.ReadInteger("Font", "Charset", 0);
    font.setFamily(ToDisplay(ini.ReadText("Font", "Name", "Courier New")));
    const int size = ini.ReadInteger("Font", "Size", 11);
    if (size > 0)
        font.setPointSize(size);
    const int width = ini.ReadInteger("Form", "Width", 600);
    const int height = ini.ReadInteger("Form", "Height", 400);
    const int left = ini.ReadInteger("Form", "Left", 50);
    const int top = ini.ReadInteger("Form", "Top", 50);
    m_restoredFrame = QRect(left, top, width, height);
    ApplyFrameGeometry();
    const std::string style = ini.ReadText("Font", "Style", "");
    if (style == "Bold") {
        font.setBold(true);
    } else if (style == "Italic") {
        font.setItalic(true);
    } else if (style == "BoldItalic") {
        font.setBold(true);
        font.setItalic(true);
    }
    ListView->setFont(font);
    const std::string path = ini.ReadText("Output", "Path", "");
    if (IsExistingFolder(path))
        Edit2->setText(ToDisplay(path));
}

void TMainForm::ApplyFrameGeometry()
{
    // The frame's size and position are what is saved. Its decorations are known only once the
    // window is shown, so this runs again then and gives the inside what the frame leaves.
    const int frameWidth = frameGeometry().width() - width();
    const int frameHeight = frameGeometry().height() - height();
    resize(std::max(1, m_restoredFrame.width() - frameWidth),
           std::max(1, m_restoredFrame.height() - frameHeight));
    move(m_restoredFrame.topLeft());
}

bool TMainForm::FormCloseQuery()
{
    IniSettings ini(m_settingsPath);
    const QRect frame = frameGeometry();
    const QFont font = ListView->font();
    std::string styleName;
    if (font.bold() && !font.italic())
        styleName = "Bold";
    else if (font.italic() && !font.bold())
        styleName = "Italic";
    else if (font.bold() && font.italic())
        styleName = "BoldItalic";

    // Values are written in order; the first that fails is reported and the rest are not
    // written, so the user can fix the cause and close again.
    std::string error = ini.WriteInteger("Form", "Width", frame.width());
    if (error.empty())
        error = ini.WriteInteger("Form", "Height", frame.height());
    if (error.empty())
        error = ini.WriteInteger("Form", "Left", frame.left());
    if (error.empty())
        error = ini.WriteInteger("Form", "Top", frame.top());
    if (error.empty())
        error = ini.WriteText("Font", "Name", ToBytes(font.family()));
    if (error.empty())
        error = ini.WriteInteger("Font", "Size", font.pointSize());
    if (error.empty())
        error = ini.WriteInteger("Font", "Charset", m_fontCharset);
    // A regular font (or one with underline or strike-out only) gets no style key, so a
    // style that was never chosen is not invented.
    if (error.empty() && !styleName.empty())
        error = ini.WriteText("Font", "Style", styleName);
    if (error.empty()) {
        const std::string target = Edit2Text();
        if (m_outStyle == OutStyle::ShortCutFile && IsExistingFolder(target))
            error = ini.WriteText("Output", "Path", target);
        else if (m_outStyle == OutStyle::TextFile && IsExistingFile(target))
            error = ini.WriteText("Output", "File", target);
    }
    if (!error.empty()) {
        ShowError(error);
        return false;
    }
    return true;
}

} // namespace harvix
