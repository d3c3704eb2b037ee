#include "cli/CliApp.h"

#include "cli/CliMessages.h"
#include "cli/CliOptions.h"
#include "core/extract/Decompressor.h"
#include "core/extract/FileScan.h"
#include "core/extract/TextDecoder.h"
#include "core/extract/UrlCollector.h"
#include "core/output/OutputFormat.h"
#include "core/platform/FileFollower.h"
#include "core/platform/FolderWalk.h"
#include "core/platform/PendingFiles.h"
#include "core/platform/ProgramInfo.h"
#include "core/report/RecordReader.h"
#include "core/report/RecordWriter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <poll.h>
#include <set>
#include <string>
#include <string_view>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace harvix {
namespace {

// Writer for standard output that stops quietly when the reader goes away. Buffered for
// speed, unless each line must show at once (a terminal, --line-buffered).
//
// Into a pipe, every write holds whole records (a record is text up to a line end) and at most
// PIPE_BUF bytes, which the pipe writes in one piece: so many harvix-cli writing into one pipe
// (xargs -P, parallel without -k) never tear each other's records. Only a record longer than
// that goes out in several writes, as it must.
class Output final : public RecordOut
{
public:
    explicit Output(bool lineBuffered)
        : m_lineBuffered(lineBuffered), m_terminal(::isatty(STDOUT_FILENO) != 0)
    {
        struct stat st
        {
        };
        if (::fstat(STDOUT_FILENO, &st) == 0 && S_ISFIFO(st.st_mode))
            m_capacity = PIPE_BUF;
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() { Flush(); }

    void Put(std::string_view text) override { Text(text); }

    void Line(std::string_view text)
    {
        // The common case in one step: the line fits and nothing waits to be flushed for it.
        if (!m_closed && !m_lineBuffered && m_buffer.size() + text.size() < m_capacity) {
            m_buffer.append(text);
            m_buffer.push_back('\n');
            m_recordsEnd = m_buffer.size();
            return;
        }
        Text(text);
        Text("\n");
    }

    // Text that carries its own line ends.
    void Text(std::string_view text)
    {
        if (m_closed)
            return;
        if (m_buffer.size() + text.size() > m_capacity)
            WriteWhole();
        // A huge address is written from where it is rather than copied once more.
        if (m_buffer.size() + text.size() > m_capacity) {
            Flush();
            Write(text);
        } else {
            m_buffer.append(text);
        }
        if (!text.empty() && text.back() == '\n') {
            m_recordsEnd = m_buffer.size();
            if (m_lineBuffered)
                Flush();
        }
    }

    void Flush()
    {
        Write(m_buffer);
        m_buffer.clear();
        m_recordsEnd = 0;
    }

    bool Closed() const { return m_closed; }
    // Standard output is a terminal, which control bytes of a file name could drive.
    bool Terminal() const { return m_terminal; }
    int Error() const { return m_error; }

    // A reader that does not read holds a write for as long as it likes; once `stopFd` is
    // readable, what cannot be written at once goes unwritten and the output counts as closed.
    void StopOn(int stopFd) { m_stopFd = stopFd; }

    static constexpr std::size_t kCapacity = 1 << 16;

private:
    // The whole records buffered so far; the start of one that is not yet whole stays.
    void WriteWhole()
    {
        Write(std::string_view(m_buffer).substr(0, m_recordsEnd));
        m_buffer.erase(0, m_recordsEnd);
        m_recordsEnd = 0;
    }

    void Write(std::string_view text)
    {
        std::size_t done = 0;
        while (!m_closed && done < text.size()) {
            std::size_t size = text.size() - done;
            if (m_stopFd >= 0) {
                pollfd fds[2] = {{STDOUT_FILENO, POLLOUT, 0}, {m_stopFd, POLLIN, 0}};
                if (::poll(fds, 2, -1) < 0) {
                    if (errno == EINTR)
                        continue;
                    m_stopFd = -1; // then it waits as any write does
                }
                // After a stop, what can still be written is (the last addresses read).
                if ((fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) == 0 &&
                    (fds[1].revents & POLLIN) != 0) {
                    m_closed = true;
                    break;
                }
                // Room for this much is what a writable pipe promises.
                size = std::min<std::size_t>(size, PIPE_BUF);
            }
            const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, size);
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
    }

    bool m_lineBuffered;
    bool m_terminal;
    std::size_t m_capacity = kCapacity;
    std::string m_buffer;
    std::size_t m_recordsEnd = 0; // the whole records in m_buffer end here
    bool m_closed = false;
    int m_error = 0;
    int m_stopFd = -1;
};

// What a scan tells the user besides the addresses: the failure, or that the text ended at a
// NUL byte (as grep notes a binary file). False when the file could not be read.
bool ReportScan(const std::string& file, const ScanResult& result)
{
    if (result.status == ScanResult::Status::Failed)
        ReportError(result.error);
    else if (result.endedAtNul)
        ReportFile(file, "binary file, read up to its first NUL byte");
    if (result.truncated)
        ReportFile(file, kTruncatedWhileRead);
    for (const std::uint64_t line : result.tooLong)
        ReportFile(line == 0 ? file : file + ":" + std::to_string(line), kUrlTooLong);
    return result.status != ScanResult::Status::Failed;
}

ScanOptions MakeScanOptions(const CliOptions& options)
{
    ScanOptions scan;
    scan.https = options.https;
    scan.full = options.fullUrls;
    scan.clean = options.clean;
    scan.every = options.everyAddress;
    scan.text = options.text;
    scan.encoding = options.encoding;
    return scan;
}

// The files to read, one argument at a time: with -r a folder stands for the files below it
// (a folder that cannot be read is reported and skipped); without, it is read as a file and
// fails as one. `read` gets each file; false when something could not be listed.
template <typename ReadFile> bool ForEachFile(const CliOptions& options, ReadFile read)
{
    bool ok = true;
    for (const std::string& argument : options.files) {
        if (!options.recursive || argument == "-" || !IsFolder(argument)) {
            if (!read(argument))
                return ok;
            continue;
        }
        FolderListing listing = ListFilesBelow(argument);
        for (const Error& error : listing.errors)
            ReportError(error);
        ok = listing.errors.empty() && ok;
        for (const std::string& file : listing.files) {
            if (!read(file))
                return ok;
        }
    }
    return ok;
}

// Reads one file into `collected`: a log, or with --merge an earlier --json output. False when
// it could not be read (reported).
bool ReadInto(const CliOptions& options, const std::string& file, UrlCollector& collected,
              RecordMerger& merger, const ScanOptions& scan)
{
    if (options.merge) {
        const MergeResult result = merger.MergeFile(file);
        if (!result.ok)
            ReportError(result.error);
        return result.ok;
    }
    return ReportScan(file, CollectFile(file, collected, scan));
}

// Reads every file into one list; false when one of them could not be read (reported).
bool Collect(const CliOptions& options, UrlCollector& collected)
{
    bool ok = true;
    const ScanOptions scan = MakeScanOptions(options);
    RecordMerger merger(collected);
    ok = ForEachFile(options,
                     [&](const std::string& file) {
                         ok = ReadInto(options, file, collected, merger, scan) && ok;
                         return true;
                     }) &&
         ok;
    return ok;
}

// An option that writes files: the window's Save of that format, in batch.
int WriteOut(const CliOptions& options)
{
    const OutputFormat& format = *options.output;
    const std::string& target = options.outputPath;
    // The target is checked first, so a wrong name costs no reading of large logs.
    if (const Expected<void> checked = format.CheckTarget(target); !checked) {
        ReportError(checked.error(), true);
        return 2;
    }
    UrlCollector collected;
    const bool readOk = Collect(options, collected);
    // Merged outputs come from elsewhere: one that fails its checks writes nothing at all.
    if (options.merge && !readOk)
        return 2;
    const std::size_t count = collected.Size();
    if (count > 0) {
        // Named as the window names its Found items: "URL 1", "URL 2", ...
        std::string name;
        std::string notice;
        if (const Expected<void> completed = format.CompleteInterruptedSave(target, notice);
            !completed) {
            ReportError(completed.error(), true);
            return 2;
        }
        if (!notice.empty())
            ReportFile(target, "an interrupted save to it was completed first", true);
        SaveStatus result;
        // The formats fail a save that runs out of memory as a value, naming the file; any
        // other allocation on the way fails it with the target's name.
        try {
            result = format.Save(target, count, [&](std::size_t i) {
                if (format.ItemsHaveNames())
                    name = "URL " + std::to_string(i + 1);
                return OutputItem{name, collected.At(i)};
            });
        } catch (const std::bad_alloc&) {
            result.state = SaveStatus::State::Failed;
            result.error = FileError(FileAction::Write, target, ENOMEM);
        }
        if (result.state == SaveStatus::State::Skipped) {
            // The target went away after the check.
            const Expected<void> checked = format.CheckTarget(target);
            ReportError(checked ? FileError(FileAction::Write, target, ENOENT) : checked.error(),
                        true);
            return 2;
        }
        if (result.state == SaveStatus::State::Failed) {
            ReportError(result.error, true);
            return 2;
        }
    }
    if (!readOk)
        return 2;
    return count > 0 ? 0 : 1;
}

// The line printed for the i-th address: with -c its count, with -n its first place, then
// the address, each part followed by a tab; or a JSON or CSV record of all of them.
void PrintLine(Output& out, const UrlCollector& seen, std::size_t i, const CliOptions& options,
               std::string& line)
{
    if (!seen.Tallies()) {
        out.Line(seen.At(i));
        return;
    }
    const Tally tally = seen.TallyAt(i);
    line.clear();
    if (options.json || options.csv) {
        const Record record{seen.At(i), tally.count, seen.SourceName(tally.source), tally.line};
        // A long address is written in pieces, from the list rather than from a copy; a short
        // one's record is built as a line first, which costs less than many small writes.
        if (record.url.size() > Output::kCapacity) {
            if (options.json)
                WriteJsonRecord(out, record);
            else
                WriteCsvRecord(out, record);
            return;
        }
        if (options.json)
            AppendJsonRecord(line, record);
        else
            AppendCsvRecord(line, record);
        out.Text(line);
        return;
    }
    if (options.count) {
        line += std::to_string(tally.count);
        line += '\t';
    }
    if (options.lineNumber) {
        // On a terminal a name's control bytes are shown escaped, as ls shows them there;
        // into a pipe or file (and with -Z, for programs) the bytes stay as they are, as grep's.
        const std::string& name = seen.SourceName(tally.source);
        if (out.Terminal() && !options.nullAfterName)
            line += QuoteName(name);
        else
            line += name;
        line += options.nullAfterName ? '\0' : ':';
        line += std::to_string(tally.line);
        line += '\t';
    }
    out.Text(line);
    out.Line(seen.At(i));
}

// Prints the addresses of every file, each once. Addresses are printed after each chunk that
// first saw them, so a pipe into head gets its lines early and the collector only keeps what
// it must remember; counts are known only at the end, so with -c, --json and --csv everything
// waits for it.
int Print(const CliOptions& options)
{
    Output out(options.lineBuffered || ::isatty(STDOUT_FILENO));
    // A merge prints only once every output has passed its checks.
    const bool atEnd = options.count || options.json || options.csv || options.merge;
    UrlCollector seen(atEnd || options.lineNumber);
    RecordMerger merger(seen);
    std::size_t printed = 0;
    bool failed = false;
    std::string line;
    const auto printNew = [&] {
        seen.Flush();
        for (; printed < seen.Size(); ++printed)
            PrintLine(out, seen, printed, options, line);
    };
    if (options.csv && !options.merge)
        out.Text(CsvHeader());
    ScanOptions scanOptions = MakeScanOptions(options);
    scanOptions.progress = [&](std::uint64_t) {
        if (!atEnd)
            printNew();
        return !out.Closed();
    };
    const bool listed = ForEachFile(options, [&](const std::string& file) {
        // Named as grep names them.
        if (!options.merge)
            seen.AddSource(file != "-"             ? file
                           : options.label.empty() ? std::string("(standard input)")
                                                   : options.label);
        const bool read = ReadInto(options, file, seen, merger, scanOptions);
        if (!atEnd)
            printNew();
        // The addresses so far come before the message, where both go to one terminal.
        out.Flush();
        failed = !read || failed;
        return !out.Closed();
    });
    if (options.merge && (failed || !listed))
        return 2;
    if (options.csv && options.merge)
        out.Text(CsvHeader());
    printNew();
    out.Flush();
    if (out.Error() != 0) {
        std::fprintf(stderr, "harvix-cli: write error: %s\n", std::strerror(out.Error()));
        return 2;
    }
    if (failed || !listed)
        return 2;
    return printed > 0 ? 0 : 1;
}

// SIGINT and SIGTERM as a descriptor that becomes readable: following ends by them, after
// what it has read, with status 0. One that was ignored at the start stays ignored, as tail -F
// leaves it: a shell starts a background job so, that Ctrl+C at the prompt spares it.
int StopSignals()
{
    sigset_t stop;
    sigemptyset(&stop);
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction now
        {
        };
        if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_IGN)
            sigaddset(&stop, signal);
    }
    if (::sigprocmask(SIG_BLOCK, &stop, nullptr) != 0)
        return -1;
    return ::signalfd(-1, &stop, SFD_CLOEXEC | SFD_NONBLOCK);
}

// Whether the file starts as compressed data does: such a file does not grow by lines.
bool IsCompressed(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    char head[kMagicSize];
    ssize_t got = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        got = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    return got > 0 && DetectCompression(head, static_cast<std::size_t>(got)) != Compression::None;
}

// True once `fd` (the stop signals) has something to read.
bool Readable(int fd)
{
    pollfd entry{fd, POLLIN, 0};
    return fd >= 0 && ::poll(&entry, 1, 0) > 0;
}

// -F: every address as it first appears in the files, read on as they grow or are replaced.
// A compressed file (a rotated log) is read once as the text it holds, in its place among the
// others, and is not followed.
int Follow(const CliOptions& options)
{
    std::vector<std::string> files;
    ForEachFile(options, [&](const std::string& file) {
        files.push_back(file);
        return true;
    });
    for (const std::string& file : files) {
        if (file == "-") {
            ReportFile(file, "standard input cannot be followed; pipe into harvix-cli instead");
            return 2;
        }
        // A folder never grows a line: without -r there would be nothing to follow.
        if (IsFolder(file)) {
            ReportError(FileError(FileAction::Read, file, EISDIR));
            return 2;
        }
    }
    const int stopFd = StopSignals();
    Output out(true);
    out.StopOn(stopFd);
    UrlCollector seen(options.lineNumber);
    std::vector<std::uint32_t> sources;    // of each file
    std::vector<bool> packed;              // each file: compressed, read once
    std::vector<std::string> followed;     // the files that are followed
    std::vector<std::size_t> followedFrom; // each one's place among the files
    for (std::size_t i = 0; i < files.size(); ++i) {
        sources.push_back(seen.AddSource(files[i]));
        packed.push_back(IsCompressed(files[i]));
        if (!packed.back()) {
            followed.push_back(files[i]);
            followedFrom.push_back(i);
        }
    }
    std::size_t printed = 0;
    std::string line;
    // One scanner a file, made anew when its text starts over (lines count from 1 again), and
    // the decoder in front of it: UTF-16 text is followed as its UTF-8, as in a plain read.
    std::vector<std::unique_ptr<UrlScanner>> scanners(followed.size());
    std::vector<std::unique_ptr<TextDecoder>> decoders(followed.size());
    std::size_t current = 0;
    const auto sink = [&](std::string_view url, std::uint64_t lineNumber) {
        seen.Add(url, Tally{1, sources[followedFrom[current]], lineNumber});
    };
    const auto printNew = [&] {
        for (; printed < seen.Size(); ++printed)
            PrintLine(out, seen, printed, options, line);
    };
    const auto scanner = [&](std::size_t index) -> UrlScanner& {
        if (!scanners[index]) {
            scanners[index] = std::make_unique<UrlScanner>(UrlScanner::LineSink(sink),
                                                           MakeScanOptions(options).Rules());
            scanners[index]->AdoptLarge(
                [&](UrlBytes& bytes, std::size_t size, std::uint64_t lineNumber) {
                    seen.Add(bytes, size, Tally{1, sources[followedFrom[current]], lineNumber});
                },
                seen.RecordHeader());
            scanners[index]->OnTooLong([&, index](std::uint64_t lineNumber) {
                printNew();
                out.Flush();
                ReportFile(followed[index] + ":" + std::to_string(lineNumber), kUrlTooLong);
            });
        }
        return *scanners[index];
    };
    // The compressed files before file `end`, each once; a stop cancels the one being read.
    std::size_t packedDone = 0;
    const auto readPackedBefore = [&](std::size_t end) {
        ScanOptions scan = MakeScanOptions(options);
        scan.progress = [&](std::uint64_t) { return !Readable(stopFd) && !out.Closed(); };
        for (; packedDone < end; ++packedDone) {
            if (!packed[packedDone])
                continue;
            const std::size_t at = packedDone;
            const ScanResult result =
                ScanFile(files[at],
                         UrlScanner::LineSink([&](std::string_view url, std::uint64_t lineNumber) {
                             seen.Add(url, Tally{1, sources[at], lineNumber});
                         }),
                         scan);
            printNew();
            out.Flush();
            ReportScan(files[at], result);
        }
    };
    FileFollower::Events events;
    const auto toScanner = [&](std::size_t index) {
        return [&scanner, index](const char* text, std::size_t size) {
            scanner(index).Feed(text, size);
            return true;
        };
    };
    events.text = [&](std::size_t index, std::string_view bytes) {
        readPackedBefore(followedFrom[index]);
        current = index;
        if (!decoders[index])
            decoders[index] = std::make_unique<TextDecoder>(options.encoding);
        decoders[index]->Feed(bytes.data(), bytes.size(), toScanner(index));
        printNew();
    };
    events.restarted = [&](std::size_t index) {
        current = index;
        if (decoders[index]) {
            decoders[index]->Finish(toScanner(index));
            decoders[index].reset();
        }
        if (!scanners[index])
            return;
        scanners[index]->Finish();
        scanners[index].reset();
        printNew();
    };
    events.problem = [&](const Error& error) {
        out.Flush();
        ReportError(error);
    };
    FileFollower follower(followed);
    // With -r, a file made below a folder later is followed too, from its start: the folders
    // are watched, and listed again after each round of reading.
    std::vector<std::string> trees;
    if (options.recursive) {
        for (const std::string& argument : options.files) {
            if (argument != "-" && IsFolder(argument))
                trees.push_back(argument);
        }
    }
    std::set<std::string> known(files.begin(), files.end());
    const auto lookForNewFiles = [&] {
        for (const std::string& tree : trees) {
            // What cannot be listed was reported at the start; a new file of it waits.
            const FolderListing listing = ListFilesBelow(tree);
            for (const std::string& folder : listing.folders)
                follower.WatchFolder(folder);
            for (const std::string& file : listing.files) {
                if (!known.insert(file).second)
                    continue;
                files.push_back(file);
                sources.push_back(seen.AddSource(file));
                packed.push_back(IsCompressed(file));
                if (packed.back())
                    continue;
                followed.push_back(file);
                followedFrom.push_back(files.size() - 1);
                scanners.emplace_back();
                decoders.emplace_back();
                follower.Add(file);
            }
        }
    };
    lookForNewFiles();
    events.roundDone = [&] {
        readPackedBefore(files.size());
        lookForNewFiles();
        readPackedBefore(files.size());
    };
    events.keepGoing = [&] { return !out.Closed(); };
    follower.Run(events, stopFd);
    // What ends at the stop is the end of each file's text so far.
    for (std::size_t i = 0; i < scanners.size(); ++i)
        events.restarted(i);
    out.Flush();
    if (stopFd >= 0)
        ::close(stopFd);
    if (out.Error() != 0) {
        std::fprintf(stderr, "harvix-cli: write error: %s\n", std::strerror(out.Error()));
        return 2;
    }
    return 0;
}

// The names --files0-from lists: each ended by a NUL (the last one may lack it), as wc and du
// read them. An empty name, or "-" in a list read from standard input, is reported and left
// out; false when the list could not be read or held such a name.
bool ReadFileNames(const std::string& from, std::vector<std::string>& names)
{
    const bool standardInput = from == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ReportError(FileError(FileAction::Open, from, errno));
        return false;
    }
    std::string bytes;
    char buffer[1 << 16];
    int failure = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failure = n < 0 ? errno : 0;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (!standardInput)
        ::close(fd);
    if (failure != 0) {
        ReportError(FileError(FileAction::Read, from, failure));
        return false;
    }
    bool ok = true;
    std::size_t number = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find('\0', at);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string_view name(bytes.data() + at, end - at);
        ++number;
        if (name.empty()) {
            ReportFile(from, std::to_string(number) + ": invalid zero-length file name");
            ok = false;
        } else if (standardInput && name == "-") {
            ReportFile(from, std::to_string(number) +
                                 ": file name '-' not allowed when reading names from "
                                 "standard input");
            ok = false;
        } else {
            names.emplace_back(name);
        }
        at = end + 1;
    }
    return ok;
}

} // namespace

namespace {

int Run(int argc, char** argv)
{
    // A closed pipe ends the run quietly instead of killing it with a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Ctrl+C, a kill or a closed terminal leaves no half-written file behind.
    RemovePendingFilesOnSignals();

    CommandLine line = ParseCommandLine(argc, argv);
    switch (line.action) {
    case CommandAction::Fail:
        return 2;
    case CommandAction::Help:
        return AnswerOnStandardOutput(UsageText(), "harvix-cli");
    case CommandAction::Version:
        return AnswerOnStandardOutput(VersionText("harvix-cli"), "harvix-cli");
    case CommandAction::Run:
        break;
    }
    CliOptions& options = line.options;
    bool namesOk = true;
    if (!options.files0From.empty()) {
        namesOk = ReadFileNames(options.files0From, options.files);
        // A list that names nothing reads nothing, rather than standard input.
        if (options.files.empty())
            return namesOk ? 1 : 2;
    }
    if (options.files.empty())
        options.files.push_back("-");
    int status = 0;
    if (options.follow)
        status = Follow(options);
    else if (options.output)
        status = WriteOut(options);
    else
        status = Print(options);
    return namesOk ? status : 2;
}

} // namespace

int RunCli(int argc, char** argv)
{
    // Reading fails on its own with the file's name; this is for memory that runs out
    // anywhere else.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "harvix-cli: %s\n", std::strerror(ENOMEM));
        return 2;
    }
}

} // namespace harvix
