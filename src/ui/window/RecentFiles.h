#pragma once

// File > Open Recent: the last files and folders read, most recent first, as a submenu whose
// entries read them again. Files and folders that are gone are left out of the menu.

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace harvix {

class RecentFiles : public QObject
{
    Q_OBJECT

public:
    // `menu` is filled each time it opens; choosing an entry calls `open` with its path.
    RecentFiles(QMenu* menu, std::function<void(const std::string&)> open);

    // The list as the settings file keeps it.
    void SetPaths(std::vector<std::string> paths);
    // `path` was read: it goes to the front.
    void Add(const std::string& path);

    const std::vector<std::string>& Paths() const { return m_paths; }
    // What was read since SetPaths, most recent first.
    const std::vector<std::string>& Opened() const { return m_opened; }

private:
    void Fill();

    QMenu* m_menu;
    std::function<void(const std::string&)> m_open;
    std::vector<std::string> m_paths;
    std::vector<std::string> m_opened;
};

} // namespace harvix
