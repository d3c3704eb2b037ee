#include "shell/AppMain.h"

#include "platform/PendingFiles.h"
#include "platform/ProgramInfo.h"
#include "shell/AppOptions.h"
#include "shell/MainWindow.h"
#include "shell/Paths.h"
#include "shell/SettingsPath.h"
#include "uicommon/DialogHost.h"
#include "uicommon/DisplayText.h"

#include <QApplication>
#include <QStandardPaths>
#include <cstdio>

namespace harvix {
namespace {

// The files as the window takes them: bytes of the command line, shown in the local encoding.
QStringList FileArguments(const std::vector<std::string>& files)
{
    QStringList arguments;
    for (const std::string& file : files)
        arguments << QString::fromLocal8Bit(file);
    return arguments;
}

} // namespace

QIcon AppIcon()
{
    return QIcon::fromTheme(QStringLiteral(HARVIX_APP_ID),
                            QIcon(QStringLiteral(":/icons/" HARVIX_APP_ID ".svg")));
}

int RunApp(int argc, char** argv)
{
    // Options are judged before there is an application object, which needs a display.
    const AppCommandLine line = ParseAppCommandLine(argc, argv);
    switch (line.action) {
    case AppCommandLine::Action::Fail:
        return 2;
    case AppCommandLine::Action::Help:
        return AnswerOnStandardOutput(AppUsageText(), "harvix");
    case AppCommandLine::Action::Version:
        return AnswerOnStandardOutput(VersionText("harvix"), "harvix");
    case AppCommandLine::Action::Run:
        break;
    }

    // A logout or a kill while a file is being saved leaves no half-written file behind.
    RemovePendingFilesOnSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Harvix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Harvix"));
    QApplication::setApplicationVersion(QStringLiteral(HARVIX_VERSION));
    // Lets the desktop match the window to its desktop entry and icon (Wayland's app id).
    QApplication::setDesktopFileName(QStringLiteral(HARVIX_APP_ID));
    QApplication::setWindowIcon(AppIcon());

    // HX.ini sits beside the executable; an installed copy keeps it in the user's
    // configuration folder (~/.config/Harvix) instead.
    const QString configFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const std::string settingsPath =
        ChooseSettingsPath(ToBytes(ProgramFolder()), ToBytes(configFolder));

    MainWindow form(settingsPath, FileArguments(line.files));
    form.show();
    return QApplication::exec();
}

} // namespace harvix
