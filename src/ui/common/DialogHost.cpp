#include "ui/common/DialogHost.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>

namespace harvix {
namespace {

// Messages use CR as their line break; a label wants LF.
QString ShownText(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, QStringLiteral("Harvix"), ShownText(text), QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

std::optional<QString> DialogHost::RunOpenDialog(QFileDialog& dialog)
{
    PrepareFileDialog(dialog);
    const int result = dialog.exec();
    CloseFileDialogPopups(dialog);
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

QStringList DialogHost::RunOpenDialogFiles(QFileDialog& dialog)
{
    PrepareFileDialog(dialog);
    const int result = dialog.exec();
    CloseFileDialogPopups(dialog);
    if (result != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

void PrepareFileDialog(QFileDialog& dialog)
{
    // The name typed last time would stay in the field, unselected, and a new name typed would
    // be appended to it.
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clear();
}

void CloseFileDialogPopups(QFileDialog& dialog)
{
    // A completion list still open when Return accepted the dialog would float on over the
    // window and take the next key.
    for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
        if (completer->popup() != nullptr)
            completer->popup()->hide();
    }
}

std::optional<QFont> DialogHost::ChooseFont(QWidget* parent, const QFont& initial)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parent);
    if (!ok)
        return std::nullopt;
    return font;
}

void DialogHost::ShowMessage(QWidget* parent, const QString& text)
{
    ShowBox(parent, QMessageBox::NoIcon, text);
}

void DialogHost::ShowInformation(QWidget* parent, const QString& text)
{
    ShowBox(parent, QMessageBox::Information, text);
}

void DialogHost::ShowError(QWidget* parent, const QString& text)
{
    ShowBox(parent, QMessageBox::Critical, text);
}

bool DialogHost::AskYesNo(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Harvix"), ShownText(text),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void DialogHost::OpenDocument(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

} // namespace harvix
