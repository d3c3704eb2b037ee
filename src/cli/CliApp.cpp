#include "cli/CliApp.h"

#include "cli/CliMessages.h"
#include "cli/CliOptions.h"
#include "core/extract/FileScan.h"
#include "core/extract/UrlCollector.h"
#include "core/output/OutputFormat.h"
#include "core/platform/PendingFiles.h"
#include "core/platform/ProgramInfo.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace harvix {
namespace {

// Writer for standard output that stops quietly when the reader goes away. Buffered for
// speed, unless each line must show at once (a terminal, --line-buffered).
class Output
{
public:
    explicit Output(bool lineBuffered) : m_lineBuffered(lineBuffered) {}
    ~Output() { Flush(); }

    void Line(std::string_view text)
    {
        if (m_closed)
            return;
        if (m_buffer.size() + text.size() + 1 > kCapacity)
            Flush();
        m_buffer.append(text);
        m_buffer.push_back('\n');
        if (m_lineBuffered)
            Flush();
    }

    void Flush()
    {
        std::size_t done = 0;
        while (!m_closed && done < m_buffer.size()) {
            const ssize_t n =
                ::write(STDOUT_FILENO, m_buffer.data() + done, m_buffer.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                if (errno != EPIPE)
                    m_error = errno;
                m_closed = true;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        m_buffer.clear();
    }

    bool Closed() const { return m_closed; }
    int Error() const { return m_error; }

private:
    static constexpr std::size_t kCapacity = 1 << 16;
    bool m_lineBuffered;
    std::string m_buffer;
    bool m_closed = false;
    int m_error = 0;
};

// What a scan tells the user besides the addresses: the failure, or that the text ended at a
// NUL byte (as grep notes a binary file). False when the file could not be read.
bool ReportScan(const std::string& file, const ScanResult& result)
{
    if (result.status == ScanResult::Status::Failed) {
        ReportMessage(result.error);
        return false;
    }
    if (result.endedAtNul)
        ReportFile(file, "binary file, read up to its first NUL byte");
    return true;
}

ScanOptions MakeScanOptions(const CliOptions& options)
{
    ScanOptions scan;
    scan.https = options.https;
    return scan;
}

// Reads every file into one list; false when one of them could not be read (reported).
bool Collect(const CliOptions& options, UrlCollector& collected)
{
    bool ok = true;
    const ScanOptions scan = MakeScanOptions(options);
    for (const std::string& file : options.files)
        ok = ReportScan(file, CollectFile(file, collected, scan)) && ok;
    return ok;
}

// --shortcuts and --append: the window's Save, in batch.
int WriteOut(const CliOptions& options)
{
    // The window's formats, by the names they carry there.
    const char* name = "TextFile";
    switch (options.output) {
    case OutputKind::Shortcuts:
        name = "ShortCutFile";
        break;
    case OutputKind::DesktopLinks:
        name = "Desktop Link";
        break;
    case OutputKind::Bookmarks:
        name = "Bookmarks";
        break;
    case OutputKind::Append:
    case OutputKind::Print:
        break;
    }
    const OutputFormat& format = *FindOutputFormat(name);
    const std::string& target = options.outputPath;
    // The target is checked first, so a wrong name costs no reading of large logs.
    const std::string problem = format.TargetProblem(target);
    if (!problem.empty()) {
        ReportFile(target, problem);
        return 2;
    }
    UrlCollector collected;
    const bool readOk = Collect(options, collected);
    const std::size_t count = collected.Size();
    if (count > 0) {
        // Named as the window names its Found items: "URL 1", "URL 2", ...
        std::string name;
        const OutputResult result = format.Save(target, count, [&](std::size_t i) {
            if (format.ItemsHaveNames())
                name = "URL " + std::to_string(i + 1);
            return OutputItem{name, collected.At(i)};
        });
        if (result.status == OutputResult::Status::Skipped) {
            // The target went away after the check.
            ReportFile(target, format.TargetProblem(target));
            return 2;
        }
        if (result.status == OutputResult::Status::Failed) {
            ReportMessage(result.error);
            return 2;
        }
    }
    if (!readOk)
        return 2;
    return count > 0 ? 0 : 1;
}

// The line printed for the i-th address: with -c its count, with -n its first place, then
// the address, each part followed by a tab.
void PrintLine(Output& out, const UrlCollector& seen, std::size_t i, const CliOptions& options,
               std::string& line)
{
    if (!seen.Tallies()) {
        out.Line(seen.At(i));
        return;
    }
    const Tally tally = seen.TallyAt(i);
    line.clear();
    if (options.count) {
        line += std::to_string(tally.count);
        line += '\t';
    }
    if (options.lineNumber) {
        line += seen.SourceName(tally.source);
        line += ':';
        line += std::to_string(tally.line);
        line += '\t';
    }
    line += seen.At(i);
    out.Line(line);
}

// Prints the addresses of every file, each once. Addresses are printed after each chunk that
// first saw them, so a pipe into head gets its lines early and the collector only keeps what
// it must remember; counts are known only at the end, so with -c everything waits for it.
int Print(const CliOptions& options)
{
    Output out(options.lineBuffered || ::isatty(STDOUT_FILENO));
    UrlCollector seen(options.count || options.lineNumber);
    std::size_t printed = 0;
    bool failed = false;
    std::string line;
    const auto printNew = [&] {
        seen.Flush();
        for (; printed < seen.Size(); ++printed)
            PrintLine(out, seen, printed, options, line);
    };
    ScanOptions scanOptions = MakeScanOptions(options);
    scanOptions.progress = [&](std::uint64_t) {
        if (!options.count)
            printNew();
        return !out.Closed();
    };
    for (const std::string& file : options.files) {
        // Named as grep names them.
        seen.AddSource(file == "-" ? "(standard input)" : file);
        const ScanResult result = CollectFile(file, seen, scanOptions);
        if (!options.count)
            printNew();
        // The addresses so far come before the message, where both go to one terminal.
        out.Flush();
        failed = !ReportScan(file, result) || failed;
        if (out.Closed())
            break;
    }
    printNew();
    out.Flush();
    if (out.Error() != 0) {
        std::fprintf(stderr, "harvix-cli: write error: %s\n", std::strerror(out.Error()));
        return 2;
    }
    if (failed)
        return 2;
    return printed > 0 ? 0 : 1;
}

} // namespace

int RunCli(int argc, char** argv)
{
    // A closed pipe ends the run quietly instead of killing it with a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Ctrl+C, a kill or a closed terminal leaves no half-written file behind.
    RemovePendingFilesOnSignals();

    CommandLine line = ParseCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::Action::Fail:
        return 2;
    case CommandLine::Action::Help:
        return AnswerOnStandardOutput(UsageText(), "harvix-cli");
    case CommandLine::Action::Version:
        return AnswerOnStandardOutput(VersionText("harvix-cli"), "harvix-cli");
    case CommandLine::Action::Run:
        break;
    }
    CliOptions& options = line.options;
    if (options.files.empty())
        options.files.push_back("-");
    if (options.output != OutputKind::Print)
        return WriteOut(options);
    return Print(options);
}

} // namespace harvix
