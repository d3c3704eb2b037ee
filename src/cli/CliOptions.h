#pragma once

// harvix-cli's command line, parsed the GNU way by getopt_long: bundled short options (-hV),
// --name=VALUE and --name VALUE, unique abbreviations of long names, options after file names,
// and "--" to end them. Every option is one row of the table in CliOptions.cpp, which also
// writes --help, so a new option is a row there and a field here. The options that write files
// are those of the output formats, one each, taken from OutputFormats(); they are taken only
// when spelled out in full.

#include "core/extract/TextDecoder.h"
#include "core/platform/ProgramInfo.h"

#include <string>
#include <string_view>
#include <vector>

namespace harvix {

class OutputFormat;

struct CliOptions
{
    std::vector<std::string> files;       // "-" is standard input; none given: standard input
    const OutputFormat* output = nullptr; // what the addresses are written as; null: printed
    std::string outputPath;               // the folder or file of `output`
    bool lineBuffered = false;            // write each address as soon as it is found
    bool https = false;                   // also addresses that begin with "https://"
    bool fullUrls = false;                // addresses whole, as written today
    bool clean = false;                   // each address cleaned; spellings of one are one
    bool everyAddress = false;            // every address of a line, not only the first
    bool text = false;                    // NUL bytes end no text, as grep -a
    bool count = false;                   // each address's number of lines before it
    bool lineNumber = false;              // each address's first FILE:LINE before it
    bool nullAfterName = false;           // -n: a NUL after the file name instead of ':'
    std::string label;                    // standard input's name in -n, --json, --csv
    std::string files0From;               // read the file names, NUL-separated, from here
    bool json = false;                    // JSON Lines: address, count, first file and line
    bool csv = false;                     // the same as CSV rows under a header
    bool merge = false;                   // the files are earlier --json outputs, added up
    bool recursive = false;               // a folder stands for the regular files below it
    bool follow = false;                  // keep reading the files as they grow, as tail -F
    // What files without a byte order mark are.
    TextEncoding encoding = TextEncoding::Bytes;
};

struct CommandLine
{
    CommandAction action = CommandAction::Run;
    CliOptions options;
};

// Parses argv; messages about bad options go to standard error, naming the program as
// "harvix-cli" whatever argv[0] says.
CommandLine ParseCommandLine(int argc, char** argv);

// The text --help prints.
std::string UsageText();

// One option of the table, as shell completions see it.
struct OptionSpec
{
    std::string_view longName;
    char shortName = '\0';      // '\0': long only
    std::string_view valueName; // empty: takes no value; DIR, FILE or F: a path of that kind
    std::string help;           // its --help text on one line
    std::string_view choices;   // the values it takes, blank-separated, if a few
};

// Every option, in --help order.
std::vector<OptionSpec> OptionSpecs();

} // namespace harvix
