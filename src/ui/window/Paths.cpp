/*
 * Locates the running executable's folder and, from there, the help page. Both are worked out anew
 * on each call.
 */
#include "ui/window/Paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace harvix {

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString HelpPagePath()
{
    const QString beside = ProgramFolder() + QStringLiteral("help.html");
    if (QFileInfo::exists(beside))
        return beside;
    // An installed copy: its own prefix first (…/bin/../share), then the usual data folders.
    const QString prefixed = ProgramFolder() + QStringLiteral("../share/harvix/help.html");
    if (QFileInfo::exists(prefixed))
        return QFileInfo(prefixed).canonicalFilePath();
    const QString installed = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                     QStringLiteral("harvix/help.html"));
    // With no copy found, the path beside the executable is returned though nothing is there, so
    // the result names where the page was expected and does not prove it exists.
    return installed.isEmpty() ? beside : installed;
}

} // namespace harvix
