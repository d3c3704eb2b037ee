#pragma once

// A line edit that names a file or folder. Paths are bytes and need not be valid UTF-8, which
// the field cannot show: while its text is as Set left it, Bytes gives back the very path it was
// set from. What the user typed is taken as typed, a leading "~" or "~user" expanded as a shell
// would.

#include <QObject>
#include <QString>
#include <string>

class QLineEdit;

namespace harvix {

// "~" and "~/..." become the home folder ($HOME, else the password database's), "~user/..." that
// user's; anything else, and an unknown user, stays as it is.
std::string ExpandHome(const std::string& path);

class PathField : public QObject
{
public:
    explicit PathField(QLineEdit* edit);

    void Set(const std::string& path);
    std::string Bytes() const;

private:
    QLineEdit* m_edit;
    QString m_shown;
    std::string m_path;
    bool m_set = false;
};

} // namespace harvix
