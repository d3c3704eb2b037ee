#include "ui/window/AppMain.h"

#include "core/platform/PendingFiles.h"
#include "core/platform/ProgramInfo.h"
#include "core/settings/SettingsPath.h"
#include "ui/common/DialogHost.h"
#include "ui/common/DisplayText.h"
#include "ui/window/AppOptions.h"
#include "ui/window/MainWindow.h"
#include "ui/window/Paths.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>
#include <cstdio>

namespace harvix {
QIcon AppIcon()
{
    return QIcon::fromTheme(QStringLiteral(HARVIX_APP_ID),
                            QIcon(QStringLiteral(":/icons/" HARVIX_APP_ID ".svg")));
}

void ConfigureApplication()
{
    QApplication::setApplicationName(QStringLiteral("Harvix"));
    // No display name: Qt would append it to every other window's title ("About — Harvix").
    QApplication::setApplicationVersion(QStringLiteral(HARVIX_VERSION));
    // Lets the desktop match the window to its desktop entry and icon (Wayland's app id).
    QApplication::setDesktopFileName(QStringLiteral(HARVIX_APP_ID));
    QApplication::setWindowIcon(AppIcon());
}

void InstallTranslations()
{
    const QLocale locale; // from LANGUAGE, LC_ALL, LC_MESSAGES or LANG
    auto* own = new QTranslator(qApp);
    if (!own->load(locale, QStringLiteral("harvix"), QStringLiteral("_"),
                   QStringLiteral(":/i18n"))) {
        // Qt's translation alone would mix languages in the window.
        delete own;
        return;
    }
    QCoreApplication::installTranslator(own);
    auto* qt = new QTranslator(qApp);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

int RunApp(int argc, char** argv)
{
    // Options are judged before there is an application object, which needs a display.
    const AppCommandLine line = ParseAppCommandLine(argc, argv);
    switch (line.action) {
    case CommandAction::Fail:
        return 2;
    case CommandAction::Help:
        return AnswerOnStandardOutput(AppUsageText(), "harvix");
    case CommandAction::Version:
        return AnswerOnStandardOutput(VersionText("harvix"), "harvix");
    case CommandAction::Run:
        break;
    }

    // A logout or a kill while a file is being saved leaves no half-written file behind.
    RemovePendingFilesOnSignals();
    QApplication app(argc, argv);
    ConfigureApplication();
    InstallTranslations();

    // HX.ini sits beside the executable; an installed copy keeps it in the user's
    // configuration folder (~/.config/Harvix) instead.
    const QString configFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const std::string settingsPath =
        ChooseSettingsPath(ToBytes(ProgramFolder()), ToBytes(configFolder));

    // The file arguments are the command line's bytes: a name that is not valid text is
    // opened by the bytes it was given as.
    MainWindow form(settingsPath, line.files);
    form.show();
    return QApplication::exec();
}

} // namespace harvix
