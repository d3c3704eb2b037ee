#include "shell/AppMain.h"

#include "platform/ProgramInfo.h"
#include "shell/MainWindow.h"
#include "shell/Paths.h"
#include "shell/SettingsPath.h"
#include "uicommon/DialogHost.h"
#include "uicommon/DisplayText.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStandardPaths>
#include <cstdio>

namespace harvix {
namespace {

constexpr const char* kUsage =
    "Usage: harvix [OPTION]... [FILE]\n"
    "Open a window that lists every web address beginning with \"http://\" found in FILE,\n"
    "typically a log file. More files can be opened from the window or dropped onto it;\n"
    "further FILE arguments are ignored.\n"
    "\n"
    "  -h, --help     display this help and exit\n"
    "  -V, --version  output version information and exit\n"
    "\n"
    "Qt's standard options, such as -platform NAME and -style NAME, are accepted too.\n"
    "harvix-cli prints the addresses without a window.\n";

const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");

void AddOptions(QCommandLineParser& parser)
{
    // Qt's own options are single-dash words ("-stylesheet"); read as bundles of letters they
    // would turn into -h or -V.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), kHelp}));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("V"), kVersion}));
}

QStringList RawArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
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
    // --help and --version answer before there is an application object, which would need a
    // display. Anything else is judged once QApplication has taken the options that are Qt's.
    {
        QCommandLineParser early;
        AddOptions(early);
        early.parse(RawArguments(argc, argv));
        if (early.isSet(kHelp)) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (early.isSet(kVersion)) {
            std::fputs(VersionText("harvix").c_str(), stdout);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Harvix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Harvix"));
    QApplication::setApplicationVersion(QStringLiteral(HARVIX_VERSION));
    // Lets the desktop match the window to its desktop entry and icon (Wayland's app id).
    QApplication::setDesktopFileName(QStringLiteral(HARVIX_APP_ID));
    QApplication::setWindowIcon(AppIcon());

    QCommandLineParser parser;
    AddOptions(parser);
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "harvix: %s\nTry 'harvix --help' for more information.\n",
                     qPrintable(parser.errorText()));
        return 2;
    }

    // HX.ini sits beside the executable; an installed copy, whose folder is not writable,
    // keeps it in the user's configuration folder instead.
    const QString configFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const std::string settingsPath =
        ChooseSettingsPath(ToBytes(ProgramFolder()), ToBytes(configFolder));

    MainWindow form(settingsPath, parser.positionalArguments());
    form.show();
    return QApplication::exec();
}

} // namespace harvix
