// The follower as tail -F: a script of appends, truncations, rewrites, renames, replacements
// and removals of one log, with looks in between. After every look the text the follower holds
// for the log since its last new start is what the log holds now, read afresh.

#include "ScratchFolder.h"
#include "core/platform/FileFollower.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <unistd.h>

using namespace harvix;

namespace {

// Kept small: the follower's check of a new text compares the first and the last bytes it
// read, which for a log of this size are all of them.
constexpr std::size_t kMostBytes = 1024;

void Write(const std::string& path, const std::string& bytes, int flags)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0)
        std::abort();
    if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        std::abort();
    ::close(fd);
}

bool Exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string folder = fuzz::ScratchFolder();
    const std::string log = folder + "/live.log";
    const std::string away = folder + "/live.log.1";
    const std::string fresh = folder + "/live.log.new";
    ::unlink(log.c_str());
    ::unlink(away.c_str());
    ::unlink(fresh.c_str());
    Write(log, input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 64)),
          O_TRUNC);

    std::string text; // since the last new start
    FileFollower::Events events;
    events.text = [&](std::size_t, std::string_view bytes) { text.append(bytes); };
    events.restarted = [&](std::size_t) { text.clear(); };
    events.problem = [](const Error&) {};
    FileFollower follower({log}, FileFollower::Notice::Looks);
    follower.LookOnce(events);

    for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
        const std::uint8_t op = input.ConsumeIntegral<std::uint8_t>();
        const std::string now = fuzz::FileBytes(log);
        const std::size_t have = now == "<missing>" ? 0 : now.size();
        const std::string bytes =
            input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 200));
        switch (op % 7) {
        case 0: // append
            if (have + bytes.size() <= kMostBytes)
                Write(log, bytes, O_APPEND);
            break;
        case 1: // cut short, as copytruncate
            if (Exists(log) && ::truncate(log.c_str(), off_t(have * (op >> 3) / 32)) != 0)
                std::abort();
            break;
        case 2: // rewritten in place
            Write(log, bytes, O_TRUNC);
            break;
        case 3: // renamed away, a new log in its place
            ::rename(log.c_str(), away.c_str());
            Write(log, bytes, O_TRUNC);
            break;
        case 4: // replaced by a rename over it
            Write(fresh, bytes, O_TRUNC);
            if (::rename(fresh.c_str(), log.c_str()) != 0)
                std::abort();
            break;
        case 5: // removed
            ::unlink(log.c_str());
            break;
        case 6: // the moved log written to again
            if (Exists(away))
                Write(away, bytes, O_APPEND);
            break;
        }
        // Most steps are looked at; some pile up, as while the follower is busy.
        if ((op & 0x80) != 0)
            continue;
        follower.LookOnce(events);
        const std::string reread = fuzz::FileBytes(log);
        if (reread != "<missing>" && reread != text) {
            std::fprintf(stderr, "step %d (op %d): followed %zu bytes, the log holds %zu\n", step,
                         op % 7, text.size(), reread.size());
            std::abort();
        }
    }
    return 0;
}
