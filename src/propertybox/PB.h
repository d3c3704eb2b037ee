#pragma once

// The property box: edits the name and URL of the selected item of the current list, or takes
// a name and URL for a new shortcut on the desktop (File > Create). Created for one modal
// showing.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace harvix {

class TMainForm;

enum class PropertyMode
{
    Create,     // both fields typed in; OK writes a desktop shortcut
    NameAndUrl, // the selected item's caption and URL (shortcut layout)
    UrlOnly     // the selected item's caption, which is its URL (text layout)
};

class TPropertyBox : public QDialog
{
    Q_OBJECT

public:
    TPropertyBox(TMainForm& form, PropertyMode mode);

    PropertyMode Mode() const { return m_mode; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLineEdit* URLEdit = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void OkBtnClick();
    // Writes the shortcut named by the name field into the desktop folder; nothing when either
    // field is empty. Failures are reported through the main window.
    void CreateDesktopShortCut();

private:
    void FormCreate();

    TMainForm& m_form;
    PropertyMode m_mode;
    int m_row = -1; // the item being edited, in the current list
};

} // namespace harvix
