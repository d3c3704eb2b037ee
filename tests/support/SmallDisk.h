#pragma once

#include <QString>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>

namespace harvix::test {

// A tiny file system of its own, so that a disk can really fill up; its folder is the user's
// alone, as a temporary folder is.
class SmallDisk
{
public:
    explicit SmallDisk(const QString& path) : m_path(path.toStdString())
    {
        m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, "size=16k,mode=0700") == 0;
        if (!m_mounted)
            m_reason = std::strerror(errno);
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }
    const char* Reason() const { return m_reason.c_str(); }

private:
    std::string m_path;
    std::string m_reason;
    bool m_mounted = false;
};

} // namespace harvix::test
