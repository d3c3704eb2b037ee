#include "cli/CliApp.h"

#include "extract/FileScan.h"
#include "extract/UrlCollector.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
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
    "  -h, --help     display this help and exit\n"
    "  -V, --version  output version information and exit\n"
    "\n"
    "Lines end at CR, LF or CR LF; a NUL byte ends a file's text.\n"
    "Exit status is 0 if an address was printed, 1 if none was found, 2 if a file could\n"
    "not be read.\n";

// Buffered writer for standard output that stops quietly when the reader goes away.
class Output
{
public:
    ~Output() { Flush(); }

    void Line(const std::string& text)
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
            const ssize_t n = ::write(STDOUT_FILENO, m_buffer.data() + done, m_buffer.size() - done);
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

} // namespace

int RunCli(int argc, char** argv)
{
    // A closed pipe ends the run quietly instead of killing it with a signal.
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> files;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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

    // Addresses are printed as soon as they are first seen, so a pipe into head gets its
    // lines at once and the collector only keeps what it must remember.
    Output out;
    UrlCollector seen;
    std::size_t printed = 0;
    bool failed = false;
    const auto sink = [&](std::string_view url) {
        if (seen.Add(url)) {
            out.Line(seen.At(seen.Size() - 1));
            ++printed;
        }
    };
    ScanOptions options;
    options.progress = [&](std::uint64_t) { return !out.Closed(); };
    for (const std::string& file : files) {
        const ScanResult result = ScanFile(file, sink, options);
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
