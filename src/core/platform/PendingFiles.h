#pragma once

// Files that exist under a name only while a write is under way. A program that calls
// RemovePendingFilesOnSignals() once at start removes them when SIGINT, SIGTERM or SIGHUP ends
// it, so an interrupted save leaves nothing behind; every other way out removes them through
// the owner's own clean-up.

#include <csignal>
#include <string>

namespace harvix {

// Registers `path` for the life of the object (or until Release). Registration costs no
// system call; a path that does not fit the fixed table is simply not covered.
class PendingFile
{
public:
    PendingFile() = default;
    explicit PendingFile(const std::string& path) { Set(path); }
    ~PendingFile() { Release(); }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    void Set(const std::string& path);
    // The file is no longer pending (renamed, removed or kept on purpose).
    void Release();

private:
    int m_slot = -1;
};

// Installs handlers for SIGINT, SIGTERM and SIGHUP that remove every pending file and then end
// the program by the same signal. A signal the program ignores stays ignored.
void RemovePendingFilesOnSignals();

// Holds back SIGINT, SIGTERM and SIGHUP while alive: a step that must not stop halfway (a file
// being copied into place) finishes first, and the signal then takes effect.
class DeferTerminationSignals
{
public:
    DeferTerminationSignals();
    ~DeferTerminationSignals();
    DeferTerminationSignals(const DeferTerminationSignals&) = delete;
    DeferTerminationSignals& operator=(const DeferTerminationSignals&) = delete;

private:
    sigset_t m_old;
};

} // namespace harvix
