#pragma once

// The main window: two pages over the two lists, a menu bar, a popup menu and a status bar.
// It builds its widgets and connects them, and each command, to the parts it owns, which do the
// work:
//
//   lists/     UrlLists        the Found and Save lists, the item counter, the format in force;
//                              its Changed / FormatChanged signals drive the column widths and
//                              the status bar
//              UrlListView     a list's view: column widths and the selected row
//   jobs/      JobRunner       long work on a worker thread, with a progress box and Cancel
//   extract/   ReadSession     the reads asked (files, folders, drops, the command line), one
//                              after another; its signals say what the window shows
//              Extraction      reading a file into the Found list
//   output/    OutputFormat    what Save makes of the Save list (formats are registered in
//                              OutputFormats(); the Output Style menu is built from them)
//              SaveTask        Save and what to tell the user; FolderBox for a folder target
//   propertybox/ PropertyBox   a name and an address, for editing an item or File > Create
//   window/    MainMenus       the menu bar and the popup menu: entries, names, texts, keys
//              CommandStates   which commands are on, from the lists, the page, the selection,
//                              the jobs and what SaveFlow offers
//              SaveFlow        Save, Save To, the target field and the rules that offer Save
//              ItemEditor      the property box over the lists, File > Create
//              SettingsBinding HX.ini (WindowSettings) read at start, written on close
//              FileDropTarget  files dropped on the window (FileDrops)
//              ListPage (both pages), FindTools, FrameRestorer, StatusBar, AboutBox
//   common/    DialogHost      the standard dialogs, answered by tests; bytes <-> display text,
//              ErrorText       a failure of the core in the window's words
//
// No part includes this header. Widgets and commands are private and carry their long-standing
// names as their objectName (tests find them, and trigger the actions, by those names).

#include "core/platform/Error.h"
#include "ui/common/DialogHost.h"
#include "ui/lists/UrlLists.h"
#include "ui/window/FrameRestorer.h"
#include "ui/window/MainMenus.h"

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace harvix {

class CommandStates;
class FileDropTarget;
class FindTools;
class ItemEditor;
class JobRunner;
class KeptFileDialog;
class ListPage;
class OutputFormat;
class ReadSession;
class PathField;
class RecentFiles;
class SaveFlow;
class SettingsBinding;
class RemovalUndo;
class StatusBar;
class UrlListView;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // `settingsPath` is the HX.ini to use; `arguments` the file arguments of the command line,
    // as bytes (only the first is used: it is read in the background once the window is up).
    // `dialogs` answers the standard dialogs; null for the real ones.
    MainWindow(std::string settingsPath, std::vector<std::string> arguments,
               std::unique_ptr<DialogHost> dialogs = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The lists, the item counter and the format in force.
    UrlLists& Lists() { return *m_lists; }
    const std::string& SettingsPath() const { return m_settingsPath; }
    int FontCharset() const;

    // The folder File > Create writes into: the user's desktop folder, unless one was set.
    std::string DesktopFolder() const;
    void SetDesktopFolder(std::string folder);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The window's widgets; each carries its long-standing name as objectName.
    struct Ui
    {
        QTabWidget* pages = nullptr;          // PageControl
        ListPage* foundPage = nullptr;        // TabFL: Panel2, Label1, Edit1, ListView
        ListPage* savePage = nullptr;         // TabSL: Panel1, Label2, Edit2, SaveListView
        QLineEdit* inputFileEdit = nullptr;   // Edit1
        QLineEdit* targetEdit = nullptr;      // Edit2
        QPushButton* openButton = nullptr;    // Button1
        QPushButton* saveToButton = nullptr;  // Button2
        QPushButton* saveButton = nullptr;    // SaveBtn
        UrlListView* foundList = nullptr;     // ListView
        UrlListView* saveList = nullptr;      // SaveListView
        StatusBar* statusBar = nullptr;       // StatusBar
        KeptFileDialog* openDialog = nullptr; // OpenDialog
    };

    void buildPages();
    void buildMenus();
    void buildParts();
    void connectCommands();
    void connectLists();
    void connectCommandStates();
    void start(const std::vector<std::string>& arguments);

    // Reading (File > Open, the command line, drops): one file after another, in the
    // background.
    void openLog();
    // With `folders`, a folder stands for the files below it (drops, the command line); File >
    // Open reads what it names as a file.
    void readFiles(const std::vector<std::string>& paths, bool folders = true);
    void connectReads();
    void clearFound();

    // Options.
    void chooseFont();
    void chooseFormat(const OutputFormat& format);
    void showTally(bool show);

    // List commands, for the page shown: Add on the Found List page, Delete on the Save List.
    void addOrDeleteSelected();
    void addOrDeleteAll();

    void showHelp();
    void showAbout();

    void jobFinished();

    const MainMenus::Commands& menus() const;
    bool savePageActive() const;
    void updateStatusBar();
    void showError(const QString& message);
    // In one box, one line each.
    void showErrors(const std::vector<Error>& errors);

    std::string m_settingsPath;
    std::unique_ptr<DialogHost> m_dialogs;
    UrlLists* m_lists = nullptr;
    JobRunner* m_jobs = nullptr;
    Ui m_ui;
    MainMenus* m_menus = nullptr;
    CommandStates* m_commands = nullptr;   // which commands are on
    FileDropTarget* m_drops = nullptr;     // files dropped on the window
    ItemEditor* m_editor = nullptr;        // the property box over the lists, File > Create
    SaveFlow* m_saving = nullptr;          // Save, Save To, the target and the Save button
    SettingsBinding* m_settings = nullptr; // HX.ini at start and on close
    PathField* m_inputPath = nullptr;      // Edit1's path, as bytes
    PathField* m_targetPath = nullptr;     // Edit2's
    RecentFiles* m_recent = nullptr;       // File > Open Recent
    RemovalUndo* m_undo = nullptr;         // Item > Undo
    FrameRestorer m_frame{this};
    FindTools* m_findTools = nullptr; // filter fields, Open in Browser, hosts panel
    ReadSession* m_reads = nullptr;   // the reads asked, one after another
    bool m_closeAfterJob = false;     // closed while a job ran: close once it has stopped
};

} // namespace harvix
