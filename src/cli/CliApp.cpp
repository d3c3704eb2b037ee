#include "cli/CliApp.h"

#include "extract/FileScan.h"
#include "extract/UrlCollector.h"
#include "output/ShortcutWriter.h"
#include "output/TextAppender.h"
#include "platform/FileQueries.h"
#include "platform/SystemError.h"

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

constexpr const char* kUsage =
    "Usage: harvix-cli [OPTION]... [FILE]...\n"
    "Print every web address beginning with \"http://\" found in FILEs (the first on each\n"
    "line), each once, in the order first seen, one per line.\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -s, --shortcuts=DIR  write the addresses as Internet shortcut files\n"
    "                       \"URL 1.url\", \"URL 2.url\", ... into the folder DIR\n"
    "                       instead of printing them\n"
    "  -a, --append=TEXTFILE  append the addresses to the existing TEXTFILE, after one\n"
    "                       empty line, with CR LF line ends, instead of printing them\n"
    "  -h, --help           display this help and exit\n"
    "  -V, --version        output version information and exit\n"
    "\n"
    "Lines end at CR, LF or CR LF; a NUL byte ends a file's text.\n"
    "Exit status is 0 if an address was printed or written, 1 if none was found, 2 if a\n"
    "file could not be read or written.\n";

// Buffered writer for standard output that stops quietly when the reader goes away.
class Output
{
public:
    ~Output() { Flush(); }

    void Line(std::string_view text)
    {
        if (m_closed)
            return;
        if (m_buffer.size() + text.size() + 1 > kCapacity)
            Flush();
        m_buffer.append(text);
        m_buffer.push_back('\n');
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
    std::string m_buffer;
    bool m_closed = false;
    int m_error = 0;
};

// Reads every file into one list; false when one of them could not be read (reported).
bool Collect(const std::vector<std::string>& files, UrlCollector& collected)
{
    bool ok = true;
    for (const std::string& file : files) {
        const ScanResult result =
            ScanFile(file, [&](std::string_view url) { collected.Queue(url); });
        if (result.status == ScanResult::Status::Failed) {
            std::fprintf(stderr, "harvix-cli: %s\n", result.error.c_str());
            ok = false;
        }
    }
    collected.Flush();
    return ok;
}

// --shortcuts and --append: the window's Save, in batch.
int WriteOut(const std::vector<std::string>& files, const std::string& shortcutFolder,
             const std::string& appendFile)
{
    // The target is checked first, so a wrong name costs no reading of large logs.
    if (!shortcutFolder.empty() && !IsExistingFolder(shortcutFolder)) {
        std::fprintf(stderr, "harvix-cli: %s\n",
                     FileErrorMessage("Cannot open folder", shortcutFolder,
                                      IsExistingFile(shortcutFolder) ? ENOTDIR : ENOENT)
                         .c_str());
        return 2;
    }
    if (!appendFile.empty() && !IsExistingFile(appendFile)) {
        std::fprintf(stderr, "harvix-cli: %s\n",
                     FileErrorMessage("Cannot open file", appendFile,
                                      IsExistingFolder(appendFile) ? EISDIR : ENOENT)
                         .c_str());
        return 2;
    }
    UrlCollector collected;
    const bool readOk = Collect(files, collected);
    const std::size_t count = collected.Size();
    if (count > 0) {
        std::string error;
        if (!shortcutFolder.empty()) {
            std::vector<std::string> names(count);
            const SaveShortcutsResult result =
                SaveShortcuts(shortcutFolder, count, [&](std::size_t i) {
                    names[i] = "URL " + std::to_string(i + 1);
                    return ShortcutItemView{names[i], collected.At(i)};
                });
            error = result.error;
        } else {
            error = AppendUrlsToTextFile(appendFile, count, [&](std::size_t i) {
                return std::string_view(collected.At(i));
            });
        }
        if (!error.empty()) {
            std::fprintf(stderr, "harvix-cli: %s\n", error.c_str());
            return 2;
        }
    }
    if (!readOk)
        return 2;
    return count > 0 ? 0 : 1;
}

} // namespace

int RunCli(int argc, char** argv)
{
    // A closed pipe ends the run quietly instead of killing it with a signal.
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> files;
    std::string shortcutFolder;
    std::string appendFile;
    bool optionsDone = false;
    // The value of an option given as "--name=VALUE", "--name VALUE" or "-x VALUE".
    const auto takeValue = [&](int& i, const std::string& arg, const std::string& longName,
                               const std::string& shortName, std::string& value) {
        if (arg.rfind(longName + "=", 0) == 0) {
            value = arg.substr(longName.size() + 1);
            return true;
        }
        if (arg != longName && arg != shortName)
            return false;
        if (i + 1 >= argc) {
            std::fprintf(stderr, "harvix-cli: option '%s' requires an argument\n", arg.c_str());
            std::exit(2);
        }
        value = argv[++i];
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsDone && (takeValue(i, arg, "--shortcuts", "-s", shortcutFolder) ||
                             takeValue(i, arg, "--append", "-a", appendFile))) {
            if (!shortcutFolder.empty() && !appendFile.empty()) {
                std::fprintf(stderr, "harvix-cli: --shortcuts and --append exclude each other\n");
                return 2;
            }
            continue;
        }
        if (!optionsDone && (arg == "-h" || arg == "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!optionsDone && (arg == "-V" || arg == "--version")) {
            std::printf("harvix-cli %s\n", HARVIX_VERSION);
            return 0;
        }
        if (!optionsDone && arg == "--") {
            optionsDone = true;
            continue;
        }
        if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "harvix-cli: unknown option '%s'\nTry 'harvix-cli --help'.\n",
                         arg.c_str());
            return 2;
        }
        files.push_back(arg);
    }
    if (files.empty())
        files.push_back("-");
    if (!shortcutFolder.empty() || !appendFile.empty())
        return WriteOut(files, shortcutFolder, appendFile);

    // Addresses are printed after each chunk that first saw them, so a pipe into head gets
    // its lines early and the collector only keeps what it must remember. They are queued
    // rather than added one by one: looked up in groups, they wait less on memory.
    Output out;
    UrlCollector seen;
    std::size_t printed = 0;
    bool failed = false;
    const auto printNew = [&] {
        seen.Flush();
        for (; printed < seen.Size(); ++printed)
            out.Line(seen.At(printed));
    };
    const auto sink = [&](std::string_view url) { seen.Queue(url); };
    ScanOptions options;
    options.progress = [&](std::uint64_t) {
        printNew();
        return !out.Closed();
    };
    for (const std::string& file : files) {
        const ScanResult result = ScanFile(file, sink, options);
        printNew();
        if (result.status == ScanResult::Status::Failed) {
            out.Flush();
            std::fprintf(stderr, "harvix-cli: %s\n", result.error.c_str());
            failed = true;
        }
        if (out.Closed())
            break;
    }
    out.Flush();
    if (out.Error() != 0) {
        std::fprintf(stderr, "harvix-cli: Cannot write standard output. %s\n",
                     std::strerror(out.Error()));
        return 2;
    }
    if (failed)
        return 2;
    return printed > 0 ? 0 : 1;
}

} // namespace harvix
