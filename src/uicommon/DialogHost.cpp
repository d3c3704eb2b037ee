/*
 * Shows the standard dialogs and opens documents through Qt. The two choosers return an empty
 * optional when the user cancels, and the three message methods differ only in the icon they pass
 * to ShowBox.
 */
#include "uicommon/DialogHost.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QUrl>

namespace harvix {
namespace {

// Messages use CR as their line break; a label wants LF.
QString ShownText(const QString& text)
{
    // Each CR becomes an LF, so a CR LF pair would show as two line breaks.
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
    // An accepted dialog with no file selected counts as cancelled, which keeps constFirst() off
    // an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QFont> DialogHost::ChooseFont(QWidget* parent, const QFont& initial)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parent);
    // After a cancel getFont still returns a font, the initial one, so only the flag tells the two
    // cases apart.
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

void DialogHost::OpenDocument(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

} // namespace harvix
