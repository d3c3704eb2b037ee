#pragma once

// The window's menu bar and popup menu: their entries, names, texts and keys. The window
// connects each command to its slot; which are on is CommandStates' to say. The list commands'
// popup entries are entries for the Item menu's commands (PopupEntry), so each command has one
// state and one slot.

#include "core/extract/UrlScanner.h"

#include <QObject>
#include <vector>

class QAbstractItemView;
class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;

namespace harvix {

class OutputFormat;

class MainMenus : public QObject
{
    Q_OBJECT

public:
    // What other parts made for the menus: they put them where they belong.
    struct Borrowed
    {
        QAction* filter = nullptr;     // Item > Filter...
        QAction* browser = nullptr;    // Item > Open in Browser
        QAction* popBrowser = nullptr; // the popup's Open in Browser
        QAction* hosts = nullptr;      // Option > Hosts Panel
    };

    // Every entry carries its long-standing name as objectName.
    struct Commands
    {
        QMenu* file = nullptr;                // MenuFile
        QMenu* openRecent = nullptr;          // FileOpenRecent
        QMenu* item = nullptr;                // MenuItem
        QMenu* option = nullptr;              // N3
        QMenu* popup = nullptr;               // PopupMenu
        QAction* create = nullptr;            // Create1
        QAction* clear = nullptr;             // FileClear
        QAction* open = nullptr;              // FileOpen
        QAction* saveTo = nullptr;            // FileSaveTo
        QAction* save = nullptr;              // FileSave
        QAction* exit = nullptr;              // FileExit
        QAction* single = nullptr;            // ItemSingle, and PopSingle for it
        QAction* all = nullptr;               // ItemAll, and PopAll
        QAction* property = nullptr;          // ItemProperty, and PopProperty
        QAction* undo = nullptr;              // ItemUndo
        QAction* font = nullptr;              // OptFont
        QActionGroup* outputStyles = nullptr; // opsShortCut, opsText, ... one per format
        QAction* https = nullptr;             // OptHttps
        QAction* fullUrls = nullptr;          // OptFullUrls
        QAction* cleanUrls = nullptr;         // OptCleanUrls
        QAction* everyUrl = nullptr;          // OptEveryAddress
        QAction* asText = nullptr;            // OptBinaryAsText
        QAction* tally = nullptr;             // OptCountOrigin
        QAction* contents = nullptr;          // HelpContents
        QAction* about = nullptr;             // HelpAbout
    };

    // The menus go into `bar`; the popup menu belongs to `window`. `inForce` is the format
    // checked at start.
    MainMenus(QMenuBar& bar, QWidget& window, const Borrowed& borrowed,
              const OutputFormat& inForce);

    const Commands& Get() const { return m_commands; }

    // The list commands' captions for the page shown: Add on the Found List, Delete on the
    // Save List.
    void ShowPage(bool savePage);
    // Checks the entry of `format`, and only it.
    void CheckFormat(const OutputFormat& format);
    // The popup menu opens over `view` where the user asks for it.
    void PopUpOver(QAbstractItemView& view);

    // The Option menu's rules for reading, as checked.
    UrlRules Rules() const;
    std::vector<QAction*> RuleEntries() const;

signals:
    void FormatChosen(const harvix::OutputFormat* format);

private:
    Commands m_commands;
};

} // namespace harvix
