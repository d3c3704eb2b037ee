/*
 * Lays out a small fixed dialog, fills it from the selected list item and writes the edits back,
 * or creates a desktop shortcut instead. The mode given to the constructor steers each step: which
 * field is enabled, what is loaded and what OK does. The row is looked up once, at construction,
 * and used again on OK.
 */
#include "propertybox/PB.h"

#include "output/ShortcutWriter.h"
#include "shell/Main.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace harvix {

TPropertyBox::TPropertyBox(TMainForm& form, PropertyMode mode)
    : QDialog(&form), m_form(form), m_mode(mode)
{
    setWindowTitle(QStringLiteral("PropertyBox"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(442, 114);

    Label1 = new QLabel(QStringLiteral("FileName"), this);
    Label1->move(16, 19);
    Label2 = new QLabel(QStringLiteral("URL"), this);
    Label2->move(16, 48);
    NameEdit = new QLineEdit(this);
    NameEdit->setGeometry(80, 15, 200, 20);
    URLEdit = new QLineEdit(this);
    URLEdit->setGeometry(80, 44, 346, 20);
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setGeometry(267, 80, 75, 25);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setGeometry(351, 80, 75, 25);
    // Without this, Cancel would become the default button while it has the focus, and Enter would
    // cancel instead of confirming.
    CancelBtn->setAutoDefault(false);
    connect(OkBtn, &QPushButton::clicked, this, &TPropertyBox::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    if (m_mode == PropertyMode::UrlOnly) {
        Label1->setEnabled(false);
        NameEdit->setEnabled(false);
        URLEdit->setFocus();
    } else {
        NameEdit->setFocus();
    }

    // Must come last, since it writes into the edit fields created above.
    FormCreate();
}

void TPropertyBox::FormCreate()
{
    // Leaves m_row at -1, as does a missing selection.
    if (m_mode == PropertyMode::Create)
        return;
    m_row = m_form.SelectedRow(m_form.CurrentView());
    if (m_row < 0)
        return;
    const ListItem& item = m_form.CurrentModel()->Item(m_row);
    if (m_mode == PropertyMode::NameAndUrl) {
        NameEdit->setText(ToDisplay(item.caption));
        URLEdit->setText(ToDisplay(item.subItem));
    } else {
        URLEdit->setText(ToDisplay(item.caption));
    }
}

void TPropertyBox::OkBtnClick()
{
    if (m_mode == PropertyMode::Create) {
        // Closed first, so that a failure is reported over the main window.
        accept();
        // The fields can still be read here, because accept hides the dialog without destroying
        // its widgets.
        CreateDesktopShortCut();
        return;
    }
    if (m_row >= 0) {
        UrlListModel& model = *m_form.CurrentModel();
        // Edits a copy and hands it back through SetItem, so whatever the dialog does not show is
        // kept; in UrlOnly mode that includes subItem.
        ListItem item = model.Item(m_row);
        if (m_mode == PropertyMode::NameAndUrl) {
            item.caption = ToBytes(NameEdit->text());
            item.subItem = ToBytes(URLEdit->text());
        } else {
            item.caption = ToBytes(URLEdit->text());
        }
        model.SetItem(m_row, std::move(item));
    }
    accept();
}

void TPropertyBox::CreateDesktopShortCut()
{
    if (NameEdit->text().isEmpty() || URLEdit->text().isEmpty())
        return;
    std::string error;
    const std::string path =
        ShortcutPath(m_form.DesktopFolder(), ToBytes(NameEdit->text()), &error);
    // An empty path means no name could be formed, and the error from ShortcutPath is reported.
    // Otherwise the result of the write replaces it.
    if (!path.empty())
        error = WriteShortcutFile(path, ToBytes(URLEdit->text()));
    if (!error.empty())
        m_form.ShowError(error);
}

} // namespace harvix
