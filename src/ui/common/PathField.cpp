/*
 * Keeps a path's exact bytes beside the text shown for it. Set stores both, and Bytes compares the
 * field with the stored text to choose between the stored bytes and what was typed, which goes
 * through home folder expansion.
 */
#include "ui/common/PathField.h"

#include "ui/common/DisplayText.h"

#include <QLineEdit>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace harvix {
namespace {

std::string HomeOf(const std::string& user)
{
    if (user.empty()) {
        if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
            return home;
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no limit to name, so 16384 bytes are used then.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    const int error =
        user.empty() ? ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)
                     : ::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found);
    // An unknown user is no error but leaves found null. The folder's text lies in buffer, so it
    // is returned as a string copy.
    if (error != 0 || found == nullptr || found->pw_dir == nullptr)
        return {};
    return found->pw_dir;
}

} // namespace

std::string ExpandHome(const std::string& path)
{
    if (path.empty() || path.front() != '~')
        return path;
    const std::size_t slash = path.find('/');
    // For "~bob/x" the slash is at 4, so 3 characters give "bob"; "~/x" gives an empty name,
    // meaning the current user.
    const std::string user =
        path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const std::string home = HomeOf(user);
    if (home.empty())
        return path;
    return slash == std::string::npos ? home : home + path.substr(slash);
}

PathField::PathField(QLineEdit* edit) : QObject(edit), m_edit(edit) {}

void PathField::Set(const std::string& path)
{
    // Noted before the text changes: a change handler may ask for the bytes at once.
    m_path = path;
    m_shown = ToDisplay(path);
    m_set = true;
    m_edit->setText(m_shown);
}

std::string PathField::Bytes() const
{
    const QString text = m_edit->text();
    if (m_set && text == m_shown)
        return m_path;
    return ExpandHome(ToBytes(text));
}

} // namespace harvix
