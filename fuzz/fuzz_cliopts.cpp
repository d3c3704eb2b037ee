// harvix-cli's option parser: any arguments are either refused or taken, never a crash; what
// it takes, written back as a command line in its plainest form, parses to the same options.

#include "cli/CliOptions.h"
#include "core/output/OutputFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace harvix;

namespace {

// The words are taken by value because argv needs writable char pointers into strings that stay
// put during the call. Those strings and argv are gone once this returns, so the result must not
// point into them.
CommandLine Parse(std::vector<std::string> words)
{
    std::vector<char*> argv;
    std::string program = "harvix-cli";
    argv.push_back(program.data());
    for (std::string& word : words)
        argv.push_back(word.data());
    // The array ends in a null pointer as main's does, and the count below leaves it out: two
    // words make four entries and an argc of 3.
    argv.push_back(nullptr);
    return ParseCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
}

// The options as long names with their values attached, then "--" and the files.
std::vector<std::string> Words(const CliOptions& options)
{
    std::vector<std::string> words;
    const std::pair<bool, const char*> flags[] = {{options.lineBuffered, "--line-buffered"},
                                                  {options.https, "--https"},
                                                  {options.fullUrls, "--full-urls"},
                                                  {options.clean, "--clean"},
                                                  {options.count, "--count"},
                                                  {options.lineNumber, "--line-number"},
                                                  {options.json, "--json"},
                                                  {options.csv, "--csv"},
                                                  {options.merge, "--merge"},
                                                  {options.recursive, "--recursive"},
                                                  {options.follow, "--follow"}};
    for (const auto& [on, name] : flags) {
        if (on)
            words.emplace_back(name);
    }
    // Any other encoding is written as nothing, so it has to be what the parser yields by default;
    // if not, Same sees the difference.
    if (options.encoding == TextEncoding::Utf16Le)
        words.emplace_back("--encoding=utf-16le");
    else if (options.encoding == TextEncoding::Utf16Be)
        words.emplace_back("--encoding=utf-16be");
    // The path is attached with "=" so that one starting with a dash stays part of this word.
    if (options.output != nullptr)
        words.push_back("--" + std::string(options.output->CliOption()) + "=" + options.outputPath);
    // Without this word a file named "--json" would come back as an option.
    words.emplace_back("--");
    words.insert(words.end(), options.files.begin(), options.files.end());
    return words;
}

// The output formats are compared by address, so both parses must yield the same format object. A
// new field in CliOptions needs a line here and in Words, or its loss goes unnoticed.
bool Same(const CliOptions& a, const CliOptions& b)
{
    return a.files == b.files && a.output == b.output && a.outputPath == b.outputPath &&
           a.lineBuffered == b.lineBuffered && a.https == b.https && a.fullUrls == b.fullUrls &&
           a.clean == b.clean && a.count == b.count && a.lineNumber == b.lineNumber &&
           a.json == b.json && a.csv == b.csv && a.merge == b.merge && a.recursive == b.recursive &&
           a.follow == b.follow && a.encoding == b.encoding;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The arguments, NUL apart, as a shell would pass them.
    std::vector<std::string> words(1);
    // The bytes "a", NUL, "b" give two words; a lone NUL gives two empty ones.
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\0')
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[i]);
    }
    // Without this, empty input would pass one empty argument and the call with no arguments would
    // go untested.
    if (size == 0)
        words.clear();
    const CommandLine line = Parse(words);
    if (line.action != CommandAction::Run)
        return 0;
    if (line.options.output != nullptr && line.options.outputPath.empty())
        std::abort(); // an output with no target
    const CommandLine again = Parse(Words(line.options));
    // The action comes first: a plain form that is refused fails just as one that parses to other
    // options.
    if (again.action != CommandAction::Run || !Same(again.options, line.options)) {
        std::fprintf(stderr, "options taken did not parse back the same\n");
        std::abort();
    }
    return 0;
}
