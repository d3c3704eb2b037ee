#pragma once

// Which of the window's commands are on, decided in one place from what changes it: the items
// of the lists, the page shown, the selection, a job's start and end, the undo steps, whether
// the Save button's rules offer Save, and the opening of the Item or the popup menu.
//
// - The list commands (Add / Delete, Add All / Delete All, Property) come on when a menu of
//   them opens, where they apply (items in the current list; a selection in it), and go off at
//   every page change until a menu opens again. They also go off as soon as they no longer
//   apply.
// - While a job runs, every command that would change the lists, the target or what a read or
//   a save reads is off, and so are the fields and buttons of both pages; files dropped on the
//   window are refused.
// - File > Save is on exactly when the Save button is.
//
// A popup entry mirrors its command's state (PopupEntry), so only the commands are set here.

#include <QObject>
#include <array>
#include <vector>

class QAbstractItemView;
class QAction;
class QActionGroup;
class QPushButton;
class QTabWidget;
class QWidget;

namespace harvix {

class FileDropTarget;
class JobRunner;
class RemovalUndo;
class UrlLists;

class CommandStates : public QObject
{
    Q_OBJECT

public:
    struct Commands
    {
        QAction* clear = nullptr;      // File > Clear
        QAction* open = nullptr;       // File > Open...
        QAction* openRecent = nullptr; // File > Open Recent
        QAction* saveTo = nullptr;     // File > Save To...
        QAction* save = nullptr;       // File > Save
        QPushButton* saveButton = nullptr;
        QAction* single = nullptr;   // Item > Add / Delete
        QAction* all = nullptr;      // Item > Add All / Delete All
        QAction* property = nullptr; // Item > Property
        QAction* undo = nullptr;     // Item > Undo
        QAction* tally = nullptr;    // Option > Show Count and Origin
        QActionGroup* outputStyles = nullptr;
        std::vector<QWidget*> panels; // the pages' fields and buttons
        FileDropTarget* drops = nullptr;
    };

    // `views` are the Found and the Save list's, on pages 0 and 1 of `pages`.
    CommandStates(Commands commands, const UrlLists& lists, const QTabWidget& pages,
                  std::array<const QAbstractItemView*, 2> views, const JobRunner& jobs,
                  const RemovalUndo& undo, QObject* parent = nullptr);

    // The Item menu or the popup menu opens.
    void Offer();
    // What the Save button's rules decided (a target the format takes, items to save).
    void SetSaveOffered(bool offered);
    bool SaveOffered() const { return m_saveOffered; }

    // Everything again from what it depends on; the signals connected here call it.
    void Update();

private:
    void PageChanged();
    void Watch(const QAbstractItemView& view);

    Commands m_commands;
    const UrlLists& m_lists;
    const QTabWidget& m_pages;
    std::array<const QAbstractItemView*, 2> m_views;
    const JobRunner& m_jobs;
    const RemovalUndo& m_undo;
    bool m_offered = false; // a menu of list commands opened since the page changed
    bool m_saveOffered = false;
};

} // namespace harvix
