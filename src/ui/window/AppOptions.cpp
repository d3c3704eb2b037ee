#include "ui/window/AppOptions.h"

#include <algorithm>
#include <cstdio>
#include <getopt.h>
#include <string_view>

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

// Qt's options that take a value as the next argument (or after "="), and those that take
// none, with one dash or two, as QGuiApplication and QApplication read them.
constexpr std::string_view kQtValueOptions[] = {"platform",
                                                "platformpluginpath",
                                                "platformtheme",
                                                "plugin",
                                                "qwindowgeometry",
                                                "qwindowicon",
                                                "qwindowtitle",
                                                "style",
                                                "stylesheet",
                                                "session",
                                                "display",
                                                "geometry",
                                                "title",
                                                "name",
                                                "visual",
                                                "ncols",
                                                "cmap",
                                                "im",
                                                "fontengine",
                                                "dialogs"};
constexpr std::string_view kQtSwitches[] = {"reverse", "widgetcount",   "nograb",  "dograb",
                                            "sync",    "qmljsdebugger", "darkmode"};

// For a Qt option: how many arguments it spans (1 or 2); 0 for anything else.
int QtOptionLength(std::string_view arg, bool hasNext)
{
    if (arg.size() < 2 || arg[0] != '-')
        return 0;
    arg.remove_prefix(arg[1] == '-' ? 2 : 1);
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const auto is = [&](std::string_view option) { return option == name; };
    if (std::any_of(std::begin(kQtSwitches), std::end(kQtSwitches), is))
        return 1;
    if (std::any_of(std::begin(kQtValueOptions), std::end(kQtValueOptions), is))
        return equals != std::string_view::npos || !hasNext ? 1 : 2;
    return 0;
}

AppCommandLine Fail()
{
    std::fputs("Try 'harvix --help' for more information.\n", stderr);
    AppCommandLine line;
    line.action = CommandAction::Fail;
    return line;
}

} // namespace

AppCommandLine ParseAppCommandLine(int argc, char** argv)
{
    // Qt's options are set aside first: read as bundles of letters, "-stylesheet" would hold
    // an -h. After "--" every argument is a file, as for getopt.
    std::string program = "harvix";
    std::vector<char*> args{program.data()};
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--") {
            args.insert(args.end(), argv + i, argv + argc);
            break;
        }
        const int qtLength = QtOptionLength(argv[i], i + 1 < argc);
        if (qtLength == 0)
            args.push_back(argv[i]);
        i += std::max(qtLength - 1, 0);
    }
    const int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    static const option kLongOptions[] = {{"help", no_argument, nullptr, 'h'},
                                          {"version", no_argument, nullptr, 'V'},
                                          {nullptr, 0, nullptr, 0}};
    AppCommandLine line;
    optind = 0; // a fresh scan, whatever ran before
    opterr = 1; // getopt's own messages, naming the program "harvix"
    for (;;) {
        const int found = getopt_long(count, args.data(), "hV", kLongOptions, nullptr);
        if (found == -1)
            break;
        if (found == 'h' || found == 'V') {
            line.action = found == 'h' ? CommandAction::Help : CommandAction::Version;
            return line; // answered at once, as GNU tools do
        }
        return Fail();
    }
    for (int i = optind; i < count; ++i)
        line.files.emplace_back(args[i]);
    return line;
}

const char* AppUsageText()
{
    return kUsage;
}

} // namespace harvix
