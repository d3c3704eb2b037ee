#pragma once

// Reads files to their end and then goes on reading what is added, as tail -F does: a file
// that is truncated, or renamed away and replaced by a new file of its name, is read again
// from its start; a file that does not exist yet is waited for. Changes are noticed through
// inotify on the files' folders, or, where that is not to be had, by a look every 0.25 s; in
// between the follower sleeps.

#include "core/platform/Error.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harvix {

class FileFollower
{
public:
    struct Events
    {
        // Bytes read from file `index`, in order.
        std::function<void(std::size_t index, std::string_view bytes)> text;
        // The text of file `index` has ended (truncated or replaced); its next bytes come from
        // the start of a new text.
        std::function<void(std::size_t index)> restarted;
        // A message naming the file and the reason (cannot open, cannot read); the file is
        // still watched.
        std::function<void(const Error& error)> problem;
        // Called after each round of reading; false ends Run.
        std::function<bool()> keepGoing;
        // Called once after each round of reading, before keepGoing (which is also asked
        // between chunks): the one place where Add may be called.
        std::function<void()> roundDone;
    };

    enum class Notice
    {
        Inotify, // inotify where it can be had, else looks
        Looks    // a look every 0.25 s, also where inotify works
    };

    explicit FileFollower(std::vector<std::string> paths, Notice notice = Notice::Inotify);
    ~FileFollower();
    FileFollower(const FileFollower&) = delete;
    FileFollower& operator=(const FileFollower&) = delete;

    // Reads and follows until `stopFd` becomes readable or keepGoing says no. A stop is seen
    // between any two chunks, also in the middle of a file's first read; one that comes while
    // it waits reads what was written before it once more (within a fraction of a second).
    // `stopFd` may be -1. Returns false when inotify was not available and the follower
    // polled.
    bool Run(const Events& events, int stopFd);
    // One round of Run's reading: each file read as it stands now, without waiting.
    void LookOnce(const Events& events);

    // From the next round on, also follows `path`, from its start: a file found after the
    // start (by roundDone), whose events come with the next index.
    void Add(std::string path);
    // A change in `folder` (a file made there) ends the follower's sleep too, so that the
    // caller's keepGoing may look for new files.
    void WatchFolder(const std::string& folder);

private:
    struct Watched;

    void Check(std::size_t index, const Events& events);
    bool Drain(Watched& file, std::size_t index, const Events& events);
    void Open(Watched& file, std::size_t index, const Events& events);
    void Restart(Watched& file, std::size_t index, const Events& events);
    // One more look at every file after a stop, bounded in time.
    void LastLook(const Events& events);
    bool Stopped();

    std::vector<Watched> m_files;
    std::vector<std::pair<std::string, bool>> m_folders; // WatchFolder's, and whether watched
    Notice m_notice;
    int m_inotify = -1;
    int m_stopFd = -1;
    bool m_stopped = false;
    // Set for the last look after a stop: when it must end.
    std::optional<std::chrono::steady_clock::time_point> m_lastLookUntil;
};

} // namespace harvix
