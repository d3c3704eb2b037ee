/*
 * Keeps a fixed table of files to delete if a termination signal ends the process. PendingFile
 * claims and frees slots in normal code, while the signal handler walks the same table, so the two
 * meet only through each slot's atomic state. DeferTerminationSignals holds the signals back for a
 * scope.
 */
#include "platform/PendingFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace harvix {
namespace {

enum SlotState : int
{
    // A slot goes from free to filling to pending and back to free; the handler reads the path
    // only when pending, so it never uses a half-copied one.
    kFree,
    kFilling,
    kPending
};

struct Slot
{
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};

// A few at a time are ever under way: one per writer that is open.
Slot g_slots[8];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Runs inside a signal handler, so it keeps to calls that are permitted there: no allocation and
// no locks.
void RemoveAndDie(int signalNumber)
{
    const int savedErrno = errno;
    for (Slot& slot : g_slots) {
        if (slot.state.load(std::memory_order_acquire) == kPending)
            ::unlink(slot.path);
    }
    errno = savedErrno;
    // The handler was installed with SA_RESETHAND: the signal now does what it does by default.
    ::raise(signalNumber);
}

sigset_t TerminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kSignals)
        sigaddset(&set, s);
    return set;
}

} // namespace

void PendingFile::Set(const std::string& path)
{
    Release();
    // A path that does not fit with its terminating zero is not registered, and neither is one
    // that finds all eight slots taken.
    if (path.size() >= PATH_MAX)
        return;
    for (int i = 0; i < static_cast<int>(std::size(g_slots)); ++i) {
        int expected = kFree;
        if (g_slots[i].state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
            g_slots[i].state.store(kPending, std::memory_order_release);
            m_slot = i;
            return;
        }
    }
}

void PendingFile::Release()
{
    if (m_slot >= 0)
        g_slots[m_slot].state.store(kFree, std::memory_order_release);
    m_slot = -1;
}

void RemovePendingFilesOnSignals()
{
    for (const int s : kSignals) {
        struct sigaction old
        {
        };
        // A signal that was already ignored, as under nohup, stays ignored.
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action
        {
        };
        action.sa_handler = RemoveAndDie;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(s, &action, nullptr);
    }
}

DeferTerminationSignals::DeferTerminationSignals()
{
    // Blocks the signals for the calling thread only; one that arrives meanwhile stays pending
    // until the destructor restores the old mask.
    const sigset_t set = TerminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, &m_old);
}

DeferTerminationSignals::~DeferTerminationSignals()
{
    ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
}

} // namespace harvix
