#pragma once

// harvix-cli's command line, parsed the GNU way by getopt_long: bundled short options (-hV),
// --name=VALUE and --name VALUE, unique abbreviations of long names, options after file names,
// and "--" to end them. Every option is one row of the table in CliOptions.cpp, which also
// writes --help, so a new option is a row there and a field here.

#include <string>
#include <vector>

namespace harvix {

// Where the addresses go instead of standard output.
enum class OutputKind
{
    Print,        // standard output
    Shortcuts,    // one Internet shortcut file per address into a folder
    Append,       // appended to an existing text file
    DesktopLinks, // one desktop link file per address into a folder
    Bookmarks,    // added to a bookmark file, which is created when missing
};

struct CliOptions
{
    std::vector<std::string> files; // "-" is standard input; none given: standard input
    OutputKind output = OutputKind::Print;
    std::string outputPath;    // the folder or file of `output`
    std::string outputOption;  // the option that chose it, for messages
    bool lineBuffered = false; // write each address as soon as it is found
    bool https = false;        // also addresses that begin with "https://"
    bool count = false;        // each address's number of lines before it
    bool lineNumber = false;   // each address's first FILE:LINE before it
    bool json = false;         // JSON Lines: address, count, first file and line
    bool csv = false;          // the same as CSV rows under a header
    bool merge = false;        // the files are earlier --json outputs, added up
    bool recursive = false;    // a folder stands for the regular files below it
    bool follow = false;       // keep reading the files as they grow, as tail -F
};

struct CommandLine
{
    enum class Action
    {
        Run,
        Help,
        Version,
        Fail // the message is already on standard error
    };
    Action action = Action::Run;
    CliOptions options;
};

// Parses argv; messages about bad options go to standard error, naming the program as
// "harvix-cli" whatever argv[0] says.
CommandLine ParseCommandLine(int argc, char** argv);

// The text --help prints.
std::string UsageText();

} // namespace harvix
