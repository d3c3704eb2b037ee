#include "shell/AppMain.h"

#include "shell/SettingsPath.h"
#include "shell/Main.h"
#include "shell/Paths.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

namespace harvix {

int RunApp(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Harvix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Harvix"));
    QApplication::setApplicationVersion(QStringLiteral(HARVIX_VERSION));

    // HX.ini sits beside the executable; an installed copy, whose folder is not writable,
    // keeps it in the user's configuration folder instead.
    const QString configFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const std::string settingsPath =
        ChooseSettingsPath(ToBytes(ProgramFolder()), ToBytes(configFolder));

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    TMainForm form(settingsPath, arguments);
    form.show();
    return QApplication::exec();
}

} // namespace harvix
