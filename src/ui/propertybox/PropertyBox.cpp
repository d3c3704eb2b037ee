#include "ui/propertybox/PropertyBox.h"

#include "ui/common/DialogHost.h"
#include "ui/common/DisplayText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>
#include <tuple>

namespace harvix {
namespace {

// Gives back the same pointer with its type kept, so a widget can be created, named and stored in
// one expression.
template <typename Widget> Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

bool HasControlCharacter(const QString& text)
{
    // Tab, line feed and carriage return (9, 10, 13) lie below 0x20 and are refused; a space
    // (0x20) and accented letters pass. An empty text holds none.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

} // namespace

PropertyBox::PropertyBox(QWidget* parent, PropertyMode mode, const QString& name,
                         const QString& url, DialogHost* dialogs)
    : QDialog(parent), m_mode(mode), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("PropertyBox"));
    setWindowTitle(tr("PropertyBox"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(442, 114);

    m_nameLabel = Named(new QLabel(tr("FileName"), this), "Label1");
    m_nameLabel->move(16, 19);
    auto* urlLabel = Named(new QLabel(tr("URL"), this), "Label2");
    urlLabel->move(16, 48);
    m_nameEdit = Named(new QLineEdit(this), "NameEdit");
    m_nameEdit->setGeometry(80, 15, 200, 20);
    m_urlEdit = Named(new QLineEdit(this), "URLEdit");
    m_urlEdit->setGeometry(80, 44, 346, 20);
    m_nameLabel->setBuddy(m_nameEdit);
    urlLabel->setBuddy(m_urlEdit);
    m_nameEdit->setAccessibleName(m_nameLabel->text());
    m_urlEdit->setAccessibleName(urlLabel->text());
    // Addresses of any length go through whole (a line edit cuts at 32767 characters).
    for (QLineEdit* edit : {m_nameEdit, m_urlEdit})
        edit->setMaxLength(std::numeric_limits<int>::max());
    auto* okButton = Named(new QPushButton(tr("OK"), this), "OkBtn");
    okButton->setGeometry(267, 80, 75, 25);
    okButton->setDefault(true);
    auto* cancelButton = Named(new QPushButton(tr("Cancel"), this), "CancelBtn");
    cancelButton->setGeometry(351, 80, 75, 25);
    cancelButton->setAutoDefault(false);
    connect(okButton, &QPushButton::clicked, this, &PropertyBox::OkBtnClick);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    if (m_mode == PropertyMode::UrlOnly) {
        m_nameLabel->setEnabled(false);
        m_nameEdit->setEnabled(false);
        m_urlEdit->setFocus();
    } else {
        m_nameEdit->setFocus();
    }
    if (m_mode != PropertyMode::UrlOnly)
        m_nameEdit->setText(name);
    m_urlEdit->setText(url);
}

void PropertyBox::SetItem(std::string name, std::string url)
{
    if (m_mode == PropertyMode::UrlOnly)
        name.clear();
    m_shownName = ToDisplay(name);
    m_shownUrl = ToDisplay(url);
    m_nameBytes = std::move(name);
    m_urlBytes = std::move(url);
    m_fromItem = true;
    m_nameEdit->setText(m_shownName);
    m_urlEdit->setText(m_shownUrl);
}

bool PropertyBox::NameChanged() const
{
    return !m_fromItem || m_nameEdit->text() != m_shownName;
}

bool PropertyBox::UrlChanged() const
{
    return !m_fromItem || m_urlEdit->text() != m_shownUrl;
}

std::string PropertyBox::NameBytes() const
{
    return NameChanged() ? ToBytes(Name()) : m_nameBytes;
}

std::string PropertyBox::UrlBytes() const
{
    return UrlChanged() ? ToBytes(Url()) : m_urlBytes;
}

void PropertyBox::ShowTally(const QString& count, const QString& firstSeen)
{
    // Two more rows between the URL and the buttons; the box grows by them.
    constexpr int kRow = 29;
    int y = 73;
    for (const auto& [label, text, name] :
         {std::tuple{tr("Count"), count, "CountEdit"},
          std::tuple{tr("First Seen"), firstSeen, "FirstSeenEdit"}}) {
        auto* caption = new QLabel(label, this);
        caption->move(16, y + 4);
        auto* edit = Named(new QLineEdit(text, this), name);
        edit->setReadOnly(true);
        // Looks read-only too: on the window's own background, as a label would be, in
        // whatever palette is in force.
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        edit->setPalette(palette);
        edit->setGeometry(80, y, 346, 20);
        caption->setBuddy(edit);
        edit->setAccessibleName(label);
        y += kRow;
    }
    for (QPushButton* button : findChildren<QPushButton*>())
        button->move(button->x(), button->y() + 2 * kRow);
    setFixedSize(width(), height() + 2 * kRow);
}

QString PropertyBox::Name() const
{
    return m_nameEdit->text();
}

QString PropertyBox::Url() const
{
    return m_urlEdit->text();
}

void PropertyBox::OkBtnClick()
{
    // Only what the user typed is checked: an item's own text goes back as it came.
    const bool nameUsed = m_mode != PropertyMode::UrlOnly;
    if ((nameUsed && NameChanged() && HasControlCharacter(Name())) ||
        (UrlChanged() && HasControlCharacter(Url()))) {
        const QString text = nameUsed ? tr("The FileName and the URL cannot contain line breaks "
                                           "or other control characters.")
                                      : tr("The URL cannot contain line breaks or other control "
                                           "characters.");
        if (m_dialogs) {
            m_dialogs->ShowMessage(this, text);
        } else {
            DialogHost standard;
            standard.ShowMessage(this, text);
        }
        return;
    }
    if (m_acceptCheck) {
        if (const QString error = m_acceptCheck(Name(), Url()); !error.isEmpty()) {
            if (m_dialogs) {
                m_dialogs->ShowError(this, error);
            } else {
                DialogHost standard;
                standard.ShowError(this, error);
            }
            return;
        }
    }
    accept();
}

} // namespace harvix
