#include "core/platform/UnnamedFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace harvix {

int OpenUnnamedFile(int dirFd, unsigned mode)
{
#ifdef O_TMPFILE
    for (;;) {
        const int fd = ::openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode_t(mode));
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
#else
    (void)dirFd;
    (void)mode;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

int LinkUnnamedFile(int fd, int dirFd, const char* name)
{
    // The direct way needs a capability that most users lack; the link under /proc works for
    // anyone who may write the folder. Once the direct way has failed, it is not tried again.
    static std::atomic<bool> direct{true};
    if (direct.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", dirFd, name, AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != EPERM && errno != ENOENT && errno != EINVAL)
            return errno;
        direct.store(false, std::memory_order_relaxed);
    }
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, self, dirFd, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

bool UnnamedFilesUnsupported(int errorNumber)
{
    return errorNumber == EOPNOTSUPP || errorNumber == EISDIR || errorNumber == EINVAL ||
           errorNumber == ENOSYS;
}

} // namespace harvix
