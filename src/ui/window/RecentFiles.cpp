#include "ui/window/RecentFiles.h"

#include "ui/common/DisplayText.h"
#include "ui/window/WindowSettings.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <sys/stat.h>

namespace harvix {
namespace {

void MoveToFront(std::vector<std::string>& list, const std::string& path)
{
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    list.insert(list.begin(), path);
    if (list.size() > kRecentFiles)
        list.resize(kRecentFiles);
}

bool Exists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

RecentFiles::RecentFiles(QMenu* menu, std::function<void(const std::string&)> open)
    : QObject(menu), m_menu(menu), m_open(std::move(open))
{
    connect(menu, &QMenu::aboutToShow, this, &RecentFiles::Fill);
    Fill();
}

void RecentFiles::SetPaths(std::vector<std::string> paths)
{
    if (paths.size() > kRecentFiles)
        paths.resize(kRecentFiles);
    m_paths = std::move(paths);
    m_opened.clear();
    Fill();
}

void RecentFiles::Add(const std::string& path)
{
    MoveToFront(m_paths, path);
    MoveToFront(m_opened, path);
    Fill();
}

void RecentFiles::Fill()
{
    m_menu->clear();
    int n = 0;
    for (const std::string& path : m_paths) {
        if (!Exists(path))
            continue;
        ++n;
        // "&" in a path would be taken for a mnemonic.
        const QString shown = ToDisplay(path).replace('&', QStringLiteral("&&"));
        const QString text =
            n < 10 ? tr("&%1 %2").arg(n).arg(shown) : tr("%1 %2").arg(n).arg(shown);
        QAction* action = m_menu->addAction(text);
        action->setObjectName(QStringLiteral("FileRecent%1").arg(n));
        connect(action, &QAction::triggered, this, [this, path] { m_open(path); });
    }
    // Not there until there is something to list: a first start shows the File menu as always.
    m_menu->menuAction()->setVisible(n > 0);
}

} // namespace harvix
