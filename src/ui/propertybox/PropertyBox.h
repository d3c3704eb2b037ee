#pragma once

// The property box: a name and a URL, for editing an item of either list or for a new shortcut
// on the desktop (File > Create). Created for one modal showing; exec() answers Accepted when
// the user confirmed, and Name() and Url() then give what the fields hold. The box itself
// changes nothing. A name or URL with a line break or another control character would add lines
// of its own to the file it goes into: OK then says so and the box stays open.
//
// An item's texts are bytes that the fields may not be able to show (a Latin-1 byte, say):
// filled by SetItem, a field the user leaves as it was gives back the item's own bytes.

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace harvix {

class DialogHost;

enum class PropertyMode
{
    Create,     // both fields typed in, for a new desktop shortcut
    NameAndUrl, // an item with a name: both fields
    UrlOnly     // an item without a name: the name field is greyed out
};

class PropertyBox : public QDialog
{
    Q_OBJECT

public:
    // `name` and `url` fill the fields (the name is left out in UrlOnly mode). The refusal is
    // shown through `dialogs` (the standard message box when null).
    PropertyBox(QWidget* parent, PropertyMode mode, const QString& name = {},
                const QString& url = {}, DialogHost* dialogs = nullptr);

    PropertyMode Mode() const { return m_mode; }
    QString Name() const;
    QString Url() const;

    // Fills the fields with an item's name and address (the name is left out in UrlOnly mode).
    void SetItem(std::string name, std::string url);
    // What OK confirms, as bytes: the item's own where the field shows them unchanged.
    std::string NameBytes() const;
    std::string UrlBytes() const;
    // Whether the field differs from what SetItem put into it (always, without an item).
    bool NameChanged() const;
    bool UrlChanged() const;

    // Read-only lines below the URL: how often the address was seen and where first.
    void ShowTally(const QString& count, const QString& firstSeen);

    // Run on OK once the texts pass their own checks: "" lets the box close; a message is shown
    // as an error and the box stays open with what was typed, so nothing typed is lost.
    using AcceptCheck = std::function<QString(const QString& name, const QString& url)>;
    void SetAcceptCheck(AcceptCheck check) { m_acceptCheck = std::move(check); }

public slots:
    void OkBtnClick();

private:
    PropertyMode m_mode;
    DialogHost* m_dialogs;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_urlEdit = nullptr;
    AcceptCheck m_acceptCheck;
    // The item SetItem filled the fields with, as shown and as its bytes.
    bool m_fromItem = false;
    QString m_shownName;
    QString m_shownUrl;
    std::string m_nameBytes;
    std::string m_urlBytes;
};

} // namespace harvix
