#pragma once

// The property box over the lists: Item > Property (and its popup entry, a double click, Return
// in the Found list) edits the current list's selected item; File > Create puts a shortcut
// typed in by hand on the desktop.

#include <QObject>
#include <QPoint>
#include <array>
#include <string>

class QAction;
class QTabWidget;
class QWidget;

namespace harvix {

class DialogHost;
class JobRunner;
class UrlListView;
class UrlLists;

class ItemEditor : public QObject
{
    Q_OBJECT

public:
    struct Context
    {
        const QTabWidget* pages = nullptr;
        std::array<UrlListView*, 2> views{}; // the Found and the Save list's, on pages 0 and 1
        const QWidget* foundPanel = nullptr; // Return's box opens below it
        const QAction* tally = nullptr;      // Option > Show Count and Origin
    };

    // The boxes open over `window`.
    ItemEditor(UrlLists& lists, const JobRunner& jobs, DialogHost& dialogs, const Context& context,
               QWidget& window);

    // The box's top left corner a little above and left of the mouse pointer.
    void EditAtPointer();
    void Edit(const QPoint& topLeft);
    void CreateShortcut();

    // The folder File > Create writes into: the user's desktop folder, unless one was set.
    std::string DesktopFolder() const;
    void SetDesktopFolder(std::string folder) { m_desktopFolder = std::move(folder); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UrlLists& m_lists;
    const JobRunner& m_jobs;
    DialogHost& m_dialogs;
    Context m_context;
    QWidget& m_window;
    std::string m_desktopFolder; // empty: the system's desktop folder
};

} // namespace harvix
