/*
 * Asks first when there are many addresses, then passes them one at a time to the desktop's opener
 * until one is refused.
 */
#include "ui/common/OpenInBrowser.h"

#include "ui/common/DialogHost.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

namespace harvix {

namespace {

QString Grouped(qsizetype n)
{
    QString digits = QString::number(n);
    // Working from the right keeps the places still to come unshifted: 1234567 gets a comma at 4,
    // then at 1, giving 1,234,567. Stopping at 0 keeps 123 from becoming ",123".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

} // namespace

int OpenInBrowser(const QByteArrayList& addresses, DialogHost& dialogs, QWidget* parent)
{
    // Exactly 10 addresses open unasked, 11 ask. A No returns 0, as a failure on the first address
    // does.
    if (addresses.size() > kOpenWithoutAsking &&
        !dialogs.AskYesNo(parent, QCoreApplication::translate("OpenInBrowser",
                                                              "Open %1 addresses in the browser?")
                                      .arg(Grouped(addresses.size()))))
        return 0;
    int opened = 0;
    for (const QByteArray& address : addresses) {
        // Tolerant: bytes a browser would escape are escaped, the rest goes as found.
        if (!QDesktopServices::openUrl(QUrl::fromEncoded(address, QUrl::TolerantMode))) {
            dialogs.ShowError(parent, QCoreApplication::translate(
                                          "OpenInBrowser",
                                          "Cannot open %1 in the browser: no program to open "
                                          "web addresses was found.")
                                          .arg(QString::fromUtf8(address)));
            break;
        }
        ++opened;
    }
    return opened;
}

} // namespace harvix
