/*
 * Turns the command line into a CommandLine value and writes the --help text, both from one table
 * of option rows. ParseCommandLine builds getopt_long's tables from the rows, maps each value
 * getopt returns back to its row, and lets that row's apply function store the option. Operands
 * are collected once the options end, and only then are the combinations checked, so most
 * conflicts do not depend on the order of the options. Failures print to standard error and come
 * back as an action rather than an exception. getopt's global variables are used, so two parses
 * must not run at the same time.
 */
#include "cli/CliOptions.h"

#include "core/output/OutputFormat.h"

#include <algorithm>
#include <cstdio>
#include <getopt.h>
#include <optional>
#include <string_view>
#include <utility>

namespace harvix {
namespace {

// Stands in for argv[0] as well as in Fail, so getopt's own messages and those written here start
// alike.
constexpr const char* kProgram = "harvix-cli";

// One option: how it is spelled, how --help shows it and what it does. The tables fill rows by
// position, so a new field belongs at the end, with a default, or existing rows would shift. apply
// is a plain function pointer: a lambda in a row must capture nothing and gets what it needs from
// its arguments.
struct OptionRow
{
    std::string_view longName;
    char shortName;             // '\0': long only, as is every option that writes a file
    std::string_view valueName; // empty: takes no value
    std::string_view help;      // each "\n" starts a line under the first
    // Stores the option; "" or why it cannot be taken. The value is never empty here.
    std::string (*apply)(CommandLine& line, const OptionRow& row, const std::string& value);
    // Non-null also marks the option as one that Abbreviated must see spelled out in full.
    const OutputFormat* format = nullptr; // the format an option that writes files writes
    std::string_view choices = {};        // the values it takes, blank-separated, if a few
};

// Shared by the rows of all output formats; row.format tells them apart. Formats are compared by
// pointer: giving the same option twice is accepted and the later path replaces the earlier, while
// a second format is refused, whichever came first.
std::string Output(CommandLine& line, const OptionRow& row, const std::string& value)
{
    CliOptions& options = line.options;
    if (options.output && options.output != row.format)
        return "--" + std::string(options.output->CliOption()) + " and --" +
               std::string(row.longName) + " cannot be used together";
    options.output = row.format;
    options.outputPath = value;
    return {};
}

// The member pointer is a template argument, so each flag gets a function of its own with the
// signature apply needs, without a capture. Setting a flag twice is harmless.
template <bool CliOptions::*flag>
std::string Set(CommandLine& line, const OptionRow&, const std::string&)
{
    line.options.*flag = true;
    return {};
}

// Any action other than Run makes ParseCommandLine return right after this call.
template <CommandAction action>
std::string Answer(CommandLine& line, const OptionRow&, const std::string&)
{
    line.action = action;
    return {};
}

// Before the formats' options in --help.
const OptionRow kPrintOptions[] = {
    {"https", '\0', "",
     "also take addresses beginning with \"https://\"\n"
     "(a line's first address of either kind)",
     Set<&CliOptions::https>},
    {"full-urls", '\0', "",
     "take addresses whole: any case of the scheme, all\n"
     "the characters of RFC 3986 and non-ASCII bytes,\n"
     "less a sentence's trailing punctuation; JSON's\n"
     "\"http:\\/\\/...\" is found and printed unescaped",
     Set<&CliOptions::fullUrls>},
    {"clean", '\0', "",
     "clean each address: scheme and host in lower case,\n"
     "no default port, \"/\" for an empty path, no\n"
     "tracking parameters (utm_*, fbclid, gclid, ...);\n"
     "spellings of one address are then one",
     Set<&CliOptions::clean>},
    {"every-address", 'o', "",
     "take every address on a line, left to right, not\n"
     "only the first; -c then counts each time seen",
     Set<&CliOptions::everyAddress>},
    {"text", 'a', "",
     "read past NUL bytes, as grep -a: a NUL ends an\n"
     "address like any control byte, not the file",
     Set<&CliOptions::text>},
    {"encoding", '\0', "ENC",
     "read files without a byte order mark as ENC:\n"
     "utf-8 (as bytes, the default), utf-16le or\n"
     "utf-16be; a UTF-16 mark is always followed",
     [](CommandLine& line, const OptionRow&, const std::string& value) {
         const std::optional<TextEncoding> encoding = EncodingNamed(value);
         // The refusal is returned, not printed: ParseCommandLine passes it to Fail, which adds
         // the program's name and the hint about --help.
         if (!encoding)
             return "invalid encoding '" + value + "': use utf-8, utf-16le or utf-16be";
         line.options.encoding = *encoding;
         return std::string();
     },
     nullptr, "utf-8 utf-16le utf-16be"},
    {"count", 'c', "",
     "print before each address the number of lines\n"
     "it was found in, and a tab",
     Set<&CliOptions::count>},
    {"line-number", 'n', "",
     "print before each address where it was first\n"
     "found, FILE:LINE, and a tab",
     Set<&CliOptions::lineNumber>},
    {"label", '\0', "NAME",
     "name standard input NAME in -n, --json and --csv\n"
     "(a part read from elsewhere, say)",
     [](CommandLine& line, const OptionRow&, const std::string& value) {
         line.options.label = value;
         return std::string();
     }},
    {"null", 'Z', "",
     "with -n, print a NUL byte after each file name\n"
     "instead of ':', for names with any bytes in them",
     Set<&CliOptions::nullAfterName>},
    {"json", '\0', "",
     "print one JSON object a line, {\"url\":...,\"count\":N,\n"
     "\"file\":...,\"line\":N}, once every file has been read",
     Set<&CliOptions::json>},
    {"csv", '\0', "",
     "print a header url,count,file,line and one CSV\n"
     "row an address (RFC 4180), once every file is read",
     Set<&CliOptions::csv>},
    {"merge", '\0', "",
     "read FILEs as outputs of --json and print what one\n"
     "run over all their logs, in this order, would print",
     Set<&CliOptions::merge>},
    {"recursive", 'r', "",
     "read every regular file below a FILE that is a\n"
     "folder, in byte order of the paths; symbolic links\n"
     "inside are not followed",
     Set<&CliOptions::recursive>},
    {"files0-from", '\0', "F",
     "read the names of the files from F (- for\n"
     "standard input), each ended by a NUL byte, as\n"
     "find -print0 writes them, instead of FILEs",
     [](CommandLine& line, const OptionRow&, const std::string& value) {
         line.options.files0From = value;
         return std::string();
     }},
    {"follow", 'F', "",
     "after the end of each file, keep reading as it\n"
     "grows, is truncated or replaced (as tail -F), and\n"
     "print each new address at once; Ctrl+C ends",
     Set<&CliOptions::follow>},
};

// After the formats' options.
const OptionRow kOtherOptions[] = {
    {"line-buffered", '\0', "",
     "print each address as soon as its line is read,\n"
     "also into a pipe or file (always so on a terminal)",
     Set<&CliOptions::lineBuffered>},
    {"help", 'h', "", "display this help and exit", Answer<CommandAction::Help>},
    {"version", 'V', "", "output version information and exit", Answer<CommandAction::Version>},
};

// Every option, in --help order: one to write each output format, in the formats' order,
// between the rows above.
const std::vector<OptionRow>& Options()
{
    // Built on the first call and never changed afterwards. ParseCommandLine relies on that: it
    // derives getopt values from row indexes and finds a row's index again from its address.
    static const std::vector<OptionRow> rows = [] {
        std::vector<OptionRow> all(std::begin(kPrintOptions), std::end(kPrintOptions));
        for (const OutputFormat* format : OutputFormats())
            all.push_back({format->CliOption(), '\0', format->CliValueName(), format->CliHelp(),
                           Output, format});
        all.insert(all.end(), std::begin(kOtherOptions), std::end(kOtherOptions));
        return all;
    }();
    return rows;
}

// Options that each make sense alone but not together; "" when there are none.
std::string Conflict(const CliOptions& options)
{
    // Takes long names without their dashes, so that all these messages read alike.
    const auto both = [](const std::string& a, const std::string& b) {
        return "--" + a + " and --" + b + " cannot be used together";
    };
    if (options.json && options.csv)
        return both("json", "csv");
    // An empty files0From can only mean that the option was not given, because ParseCommandLine
    // refuses empty values.
    if (!options.files0From.empty() && !options.files.empty())
        return "file operands cannot be combined with --files0-from";
    // Which addresses are taken is settled by the runs whose outputs are merged.
    for (const auto& [set, name] :
         {std::pair{options.https, "https"}, std::pair{options.fullUrls, "full-urls"},
          std::pair{options.clean, "clean"}}) {
        // For example --merge --https gives "--merge and --https cannot be used together (give
        // --https to the runs that write the outputs)". With several of the three set, the first
        // in the list is named.
        if (options.merge && set)
            return both("merge", name) + " (give --" + name +
                   " to the runs that write the outputs)";
    }
    // Everything below concerns --follow alone; a check that holds for other runs too must go
    // above this line.
    if (!options.follow)
        return {};
    // Following never ends by itself, so nothing that waits for the end can come with it.
    if (options.count)
        return both("follow", "count");
    if (options.json)
        return both("follow", "json");
    if (options.csv)
        return both("follow", "csv");
    if (options.merge)
        return both("follow", "merge");
    if (options.output)
        return both("follow", std::string(options.output->CliOption()));
    return {};
}

constexpr int kLongOnlyBase = 256; // getopt values of long-only options: above every byte

std::string OptionLabel(const OptionRow& row)
{
    // Both prefixes are six characters wide, as "  -o, " is, so the long names line up whether or
    // not there is a short one.
    std::string label = row.shortName ? std::string("  -") + row.shortName + ", " : "      ";
    label += "--";
    label += row.longName;
    if (!row.valueName.empty()) {
        label += '=';
        label += row.valueName;
    }
    return label;
}

// The name an option that writes files was given by, when it was an abbreviation of its long
// name (getopt takes any unique start, so "--a FILE" would be --append); "" otherwise. Read
// right after getopt_long returned it: the option is the last word taken, or the one before
// when its value came as a word of its own.
std::string Abbreviated(const OptionRow& row, const std::vector<char*>& args, int next)
{
    // Only options that write files must be spelled out; abbreviations of the others pass. The
    // test of next keeps the index below from going under zero.
    if (!row.format || next < 1)
        return {};
    const char* word = args[static_cast<std::size_t>(next - 1)];
    // The pointers are compared, not the text. For "--name FILE" optarg is the start of the last
    // word taken, so the option is one word earlier; for "--name=FILE" it points into the middle
    // of that word, which is then the option itself.
    if (optarg == word && next >= 2)
        word = args[static_cast<std::size_t>(next - 2)];
    const std::string_view text(word);
    if (!text.starts_with("--"))
        return {};
    // In "--app=x" the '=' is at 5, so 3 characters are taken: "app". Without a '=' find gives
    // npos, and the count, still huge after subtracting 2, takes the rest of the word.
    const std::string_view name = text.substr(2, text.find('=') - 2);
    return name == row.longName ? std::string() : std::string(name);
}

// `message` empty: getopt has said what is wrong already.
CommandLine Fail(const std::string& message)
{
    if (!message.empty())
        std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram);
    CommandLine line;
    // The options of this result are defaults, whatever was parsed before the failure; only the
    // action means anything.
    line.action = CommandAction::Fail;
    return line;
}

} // namespace

CommandLine ParseCommandLine(int argc, char** argv)
{
    const std::vector<OptionRow>& rows = Options();
    std::vector<std::string> longNames; // getopt wants them ending in NUL
    // longOptions keeps c_str() pointers into these strings. Were the vector to grow and
    // reallocate, short strings, which hold their text inside themselves, would move and leave
    // those pointers dangling.
    longNames.reserve(rows.size());
    std::vector<option> longOptions;
    std::string shortOptions;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const OptionRow& row = rows[i];
        // The value getopt_long returns for this row. With a short name both spellings return the
        // same character, such as 'o'; otherwise the row's index is added to the base, so the
        // first row, https, returns 256.
        const int value = row.shortName ? row.shortName : kLongOnlyBase + static_cast<int>(i);
        longNames.emplace_back(row.longName);
        longOptions.push_back({longNames.back().c_str(),
                               row.valueName.empty() ? no_argument : required_argument, nullptr,
                               value});
        if (row.shortName) {
            shortOptions += row.shortName;
            // In getopt's syntax a colon after a letter means that the option requires a value.
            if (!row.valueName.empty())
                shortOptions += ':';
        }
    }
    // getopt_long finds the end of the array by this all-zero entry.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // getopt names the program by argv[0], which may be any path; its messages say "harvix-cli".
    std::vector<char*> args(argv, argv + std::max(argc, 1));
    std::string program = kProgram;
    // Also covers argc 0, where the one word copied is argv's closing null pointer. The string
    // must live as long as args is scanned.
    args[0] = program.data();
    args.push_back(nullptr);
    // Leaves out the closing null pointer, which args carries as argv does.
    const int count = static_cast<int>(args.size()) - 1;

    CommandLine line;
    // Zero, unlike 1, makes glibc also reset its internal state, such as its place in a bundle of
    // short options.
    optind = 0; // a fresh scan, whatever ran before
    opterr = 1;
    for (;;) {
        const int found =
            getopt_long(count, args.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (found == -1)
            break;
        // Covers unknown and ambiguous options as well as a missing value. As opterr is set,
        // getopt has printed the reason, and only the hint is left to add.
        if (found == '?')
            return Fail("");
        // Reverses the mapping made when longOptions was filled; the two expressions must stay the
        // same. The lambda takes its row by reference because the index comes from the address
        // within rows.
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const OptionRow& r) {
            const auto i = static_cast<int>(&r - rows.data());
            return (r.shortName ? r.shortName : kLongOnlyBase + i) == found;
        });
        if (row == rows.end())
            return Fail("unexpected option");
        const bool takesValue = !row->valueName.empty();
        const std::string value = optarg && takesValue ? optarg : "";
        // Must come before the next getopt_long call, which moves optind and may reorder args. It
        // also precedes apply, so a refused abbreviation stores nothing.
        if (const std::string spelled = Abbreviated(*row, args, optind); !spelled.empty())
            return Fail("option '--" + spelled + "' writes files: spell it out in full, as '--" +
                        std::string(row->longName) + "'");
        // getopt accepts "--label=" and passes an empty value. Refusing it here lets the rest of
        // the code read an empty string as "not given".
        if (takesValue && value.empty())
            return Fail("option '--" + std::string(row->longName) +
                        "' requires a non-empty argument");
        const std::string refused = row->apply(line, *row, value);
        if (!refused.empty())
            return Fail(refused);
        // Words after --help or --version are not looked at, and conflicts among the options
        // before it are not checked; a bad option before it has already failed.
        if (line.action != CommandAction::Run)
            return line; // --help and --version answer at once, as GNU tools do
    }
    // GNU getopt moves operands behind the options as it scans, so they now start at optind, still
    // in the order given. The moves happen in args, the copy, and leave argv's order alone.
    for (int i = optind; i < count; ++i)
        line.options.files.emplace_back(args[i]);
    const std::string conflict = Conflict(line.options);
    if (!conflict.empty())
        return Fail(conflict);
    return line;
}

std::vector<OptionSpec> OptionSpecs()
{
    std::vector<OptionSpec> specs;
    for (const OptionRow& row : Options()) {
        OptionSpec spec{row.longName, row.shortName, row.valueName, {}, row.choices};
        // The table breaks lines between words without a trailing blank, so each newline becomes
        // one space.
        for (const char c : row.help)
            spec.help += c == '\n' ? ' ' : c;
        specs.push_back(std::move(spec));
    }
    return specs;
}

// Goes over the rows twice: first to find the width of the widest label, then to print each label
// with its help text starting in that common column.
std::string UsageText()
{
    std::size_t column = 0;
    // Two blanks at least separate label and help: "  -o, --every-address" has 21 characters and
    // so needs the column to be 23 or more.
    for (const OptionRow& row : Options())
        column = std::max(column, OptionLabel(row).size() + 2);

    std::string text =
        "Usage: harvix-cli [OPTION]... [FILE]...\n"
        "Print every web address beginning with \"http://\" found in FILEs (the first on\n"
        "each line, or with -o all), each once, in the order first seen, one per line.\n"
        "With no FILE, or when FILE is -, read standard input. Files compressed with\n"
        "gzip, xz, zstd or bzip2 are read as the text they hold, whatever their names.\n"
        "\n";
    for (const OptionRow& row : Options()) {
        std::string label = OptionLabel(row);
        std::string_view help = row.help;
        for (;;) {
            // Pads the label on the first round; on later rounds the label is empty, and this
            // makes it a blank margin under which the help continues.
            label.resize(column, ' ');
            // On the last line end is npos, with which substr takes all that remains, and the loop
            // stops before remove_prefix would use it.
            const std::size_t end = help.find('\n');
            text += label;
            text += help.substr(0, end);
            text += '\n';
            if (end == std::string_view::npos)
                break;
            help.remove_prefix(end + 1);
            label.clear();
        }
    }
    // Unlike the option list, this text is written by hand: a change in exit status, limits or
    // output layout has to be repeated here.
    text += "\n"
            "Lines end at CR, LF or CR LF. A NUL byte ends a file's text, unless -a is\n"
            "given; such a binary file is noted on standard error. With both -c and -n\n"
            "each line reads COUNT<TAB>FILE:LINE<TAB>ADDRESS; standard input is named\n"
            "(standard input).\n"
            "JSON strings that are not UTF-8 come with \"bytes\":true and their bytes as\n"
            "\\u0080 to \\u00ff; CSV fields carry the bytes as they are.\n"
            "Compressed text is held back until its check passes (gzip member, xz stream,\n"
            "zstd frame, bzip2 stream); of one over 8 MiB of text, all but its last 8 MiB\n"
            "goes on before, so damage that shows later may let made-up addresses through.\n"
            "A zstd frame written without a checksum cannot be checked at all (as with\n"
            "zstd -dc): damage to it may let made-up addresses through.\n"
            "An address longer than 128 MiB is not printed but noted with its file and\n"
            "line, and the rest of the file is read.\n"
            "Exit status is 0 if an address was printed or written, 1 if none was found,\n"
            "2 if a file could not be read or written, or an option was wrong.\n";
    return text;
}

} // namespace harvix
