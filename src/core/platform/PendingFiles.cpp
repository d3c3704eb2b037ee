#include "core/platform/PendingFiles.h"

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

// Steps under way that must not stop halfway, and the first signal that came meanwhile. Blocking
// the signals in the thread doing the step is not enough: the kernel hands a signal sent to the
// process to any other thread that does not block it.
std::atomic<int> g_deferring{0};
std::atomic<int> g_deferredSignal{0};

void RemoveAndDie(int signalNumber)
{
    for (Slot& slot : g_slots) {
        if (slot.state.load(std::memory_order_acquire) == kPending)
            ::unlink(slot.path);
    }
    struct sigaction byDefault
    {
    };
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signalNumber, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
}

void OnTerminationSignal(int signalNumber)
{
    if (g_deferring.load(std::memory_order_acquire) > 0) {
        int none = 0;
        g_deferredSignal.compare_exchange_strong(none, signalNumber);
        // The step may have ended meanwhile, too late to see the signal: it is not lost.
        if (g_deferring.load(std::memory_order_acquire) > 0 || g_deferredSignal.exchange(0) == 0)
            return;
    }
    const int savedErrno = errno;
    RemoveAndDie(signalNumber);
    errno = savedErrno;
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
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action
        {
        };
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(s, &action, nullptr);
    }
}

DeferTerminationSignals::DeferTerminationSignals()
{
    const sigset_t set = TerminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, &m_old);
    g_deferring.fetch_add(1, std::memory_order_acq_rel);
}

DeferTerminationSignals::~DeferTerminationSignals()
{
    if (g_deferring.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        if (const int signalNumber = g_deferredSignal.exchange(0); signalNumber != 0)
            RemoveAndDie(signalNumber);
    }
    ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
}

} // namespace harvix
