// The main window's property commands: editing the selected item in the property box, and
// File > Create for a single shortcut on the desktop.

#include "propertybox/PB.h"
#include "shell/Main.h"

#include <QCursor>
#include <QLineEdit>
#include <QStandardPaths>
#include <QWidget>

namespace harvix {

// A folder set in m_desktopFolder takes precedence over the one Qt reports.
std::string TMainForm::DesktopFolder() const
{
    if (!m_desktopFolder.empty())
        return m_desktopFolder;
    return ToBytes(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

void TMainForm::ListViewDblClick()
{
    if (SelectedRow(CurrentView()) < 0)
        return;
    // Placed up and to the left of the pointer, so the box opens around it: a click at (300, 200)
    // puts the corner at (250, 150).
    OpenPropertyBox(QCursor::pos() - QPoint(50, 50));
}

void TMainForm::ListViewKeyPress(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    if (SelectedRow(CurrentView()) < 0)
        return;
    // A key press says nothing about the pointer, so the box is placed relative to the main
    // window. With the frame at (100, 100) and a panel 40 high, it opens at (180, 240).
    const QRect main = frameGeometry();
    OpenPropertyBox(QPoint(main.left() + 80, main.top() + Panel2->height() + 100));
}

void TMainForm::Create1Click()
{
    TPropertyBox box(*this, PropertyMode::Create);
    box.setWindowTitle(QStringLiteral("Create a URL ShortCut!"));
    box.NameEdit->clear();
    box.URLEdit->clear();
    CenterOnMain(&box);
    box.exec();
}

void TMainForm::OpenPropertyBox(const QPoint& topLeft)
{
    // The output style decides what a list item holds, and so which fields can be edited.
    TPropertyBox box(*this, m_outStyle == OutStyle::ShortCutFile ? PropertyMode::NameAndUrl
                                                                 : PropertyMode::UrlOnly);
    box.move(topLeft);
    box.exec();
}

} // namespace harvix
