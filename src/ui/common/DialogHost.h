#pragma once

// The standard dialogs and message boxes the window shows. The window reaches them through this
// one interface, so tests can answer them without a modal loop.

#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QFileDialog;
class QWidget;
class QUrl;

namespace harvix {

class DialogHost
{
public:
    virtual ~DialogHost() = default;

    // Shows the window's open dialog; the chosen path, or nothing when cancelled. The dialog is
    // kept between showings: each starts with an empty name field, and no popup of it outlives
    // a showing.
    virtual std::optional<QString> RunOpenDialog(QFileDialog& dialog);
    // The same for a dialog that takes several files: all of them, in the order chosen or
    // typed; none when cancelled.
    virtual QStringList RunOpenDialogFiles(QFileDialog& dialog);
    // The font dialog preset with `initial`; the chosen font, or nothing when cancelled.
    virtual std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial);
    // A plain message box with one OK button.
    virtual void ShowMessage(QWidget* parent, const QString& text);
    // An information box with one OK button.
    virtual void ShowInformation(QWidget* parent, const QString& text);
    // The one error routine: every failure reaches the user here, naming the file and reason.
    virtual void ShowError(QWidget* parent, const QString& text);
    // A question with Yes and No (the default); true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& text);
    // Hands a document to the desktop, as a double-click in the file manager would.
    virtual void OpenDocument(const QUrl& url);
};

// What RunOpenDialog does around a showing, for callers that show the dialog themselves.
void PrepareFileDialog(QFileDialog& dialog);
void CloseFileDialogPopups(QFileDialog& dialog);

} // namespace harvix
