#pragma once

// What helps a user find and pick among many addresses, beside the window's own commands: a filter
// field above each page's list (Item > Filter..., Ctrl+F), Open in Browser (Ctrl+Return, also
// on the popup menu), the hosts panel beside the Found list (Option > Hosts Panel) and the
// "N of M shown" panel of the status bar. Nothing of it shows until the user asks for it: the
// fields, the panel and the status panel are made the first time they are needed.
//
// The window hands over its lists, views and pages and puts the actions into its menus (their
// shortcuts work from there); these tools never reach further into the window.

#include "ui/lists/UrlLists.h"

#include <QObject>
#include <array>

class QAction;
class QLabel;
class QSplitter;
class QStatusBar;
class QTabWidget;

namespace harvix {

class DialogHost;
class FilterBar;
class HostsPanel;
class UrlListView;

class FindTools : public QObject
{
    Q_OBJECT

public:
    // `views` are the Found and the Save list's, shown on pages 0 and 1 of `pages`.
    FindTools(UrlLists& lists, std::array<UrlListView*, 2> views, QTabWidget& pages,
              QStatusBar& statusBar, DialogHost& dialogs, QWidget* window);

    QAction* FilterAction() const { return m_filterAction; }   // ItemFilter
    QAction* BrowserAction() const { return m_browserAction; } // ItemBrowser
    QAction* PopBrowserAction() const { return m_popBrowser; } // PopBrowser
    QAction* HostsAction() const { return m_hostsAction; }     // OptHosts

    // Opens the current page's filter field.
    void OpenFilter();
    // Opens the selected addresses of the current page's list in the browser.
    void OpenInBrowser();
    void ShowHosts(bool show);

private:
    int Current() const;
    static UrlLists::Which WhichOf(int page)
    {
        return page == 0 ? UrlLists::Which::Found : UrlLists::Which::Save;
    }
    FilterBar& Bar(int page);
    void ApplyFilter(int page);
    void GoToList(int page);
    void ShowCounts();

    UrlLists& m_lists;
    std::array<UrlListView*, 2> m_views;
    QTabWidget& m_pages;
    QStatusBar& m_statusBar;
    DialogHost& m_dialogs;
    QWidget* m_window;
    std::array<FilterBar*, 2> m_bars{};
    HostsPanel* m_hosts = nullptr;
    QSplitter* m_split = nullptr; // the Found list and the hosts panel, once shown
    QLabel* m_shownPanel = nullptr;
    QAction* m_filterAction;
    QAction* m_browserAction;
    QAction* m_popBrowser;
    QAction* m_hostsAction;
};

} // namespace harvix
