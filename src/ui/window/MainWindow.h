#pragma once

// The main window: two pages over the two lists, a menu bar, a popup menu and a status bar.
// It builds its widgets and menus, and its handlers (named after the events they answer, such as
// FileOpenClick or Edit2Change) are a few lines each that hand the work to the parts it owns:
//
//   lists/     UrlLists        the Found and Save lists, the item counter, the format in force
//              UrlListView     a list's view: column widths and the selected row
//   extract/   ExtractInto     reading a file into the Found list, with a progress box
//   output/    OutputFormat    what Save makes of the Save list (formats are registered in
//                              OutputFormats(); the Output Style menu is built from them)
//              SaveList        Save and what to tell the user; FolderBox for a folder target
//   propertybox/ PropertyBox   a name and an address, for editing an item or File > Create
//   window/    StatusBar, AboutBox, WindowSettings (HX.ini), FileDrops
//   common/    DialogHost      the standard dialogs, answered by tests; bytes <-> display text,
//              ErrorText       a failure of the core in the window's words
//
// Dependencies run one way: window -> extract / output / propertybox -> lists -> common ->
// core. No part includes this header; the window connects their signals to its handlers.
// Widgets are private and carry their long-standing names as their objectName.

#include "ui/common/DialogHost.h"
#include "ui/window/WindowSettings.h"

#include <QMainWindow>
#include <QRect>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace harvix {

class FindTools;
class OutputFormat;
class StatusBar;
class UrlListView;
class UrlLists;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // `settingsPath` is the HX.ini to use; `arguments` the file arguments of the command line,
    // as bytes (only the first is used). `dialogs` answers the standard dialogs; null for
    // the real ones.
    MainWindow(std::string settingsPath, std::vector<std::string> arguments,
               std::unique_ptr<DialogHost> dialogs = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The lists, the item counter and the format in force.
    UrlLists& Lists() { return *m_lists; }
    const std::string& SettingsPath() const { return m_settingsPath; }
    int FontCharset() const { return m_fontCharset; }

    // The folder File > Create writes into: the user's desktop folder, unless one was set.
    std::string DesktopFolder() const;
    void SetDesktopFolder(std::string folder) { m_desktopFolder = std::move(folder); }

public slots:
    // Start-up and window.
    void OptFontClick();
    void HelpContentsClick();
    void HelpAboutClick();
    void FileExitClick();

    // Extraction. ExtractFromFile returns false when the file could not be read (reported) or
    // the user cancelled; the Found list is then as it was.
    void FileOpenClick();
    void OpenDialogClose();
    bool ExtractFromFile(const QString& path);
    // `folders`: a folder stands for the files below it (drops and the command line).
    bool ExtractFromPath(const std::string& path, bool folders = false);
    void FileClearClick();

    // Output formats: the two original entries, and any entry of the Output Style menu.
    void opsTextClick();
    void opsShortCutClick();
    void ChooseFormat(const harvix::OutputFormat& format);
    // Option > Show Count and Origin: the Found list's "Count" and "First Seen" columns.
    void ShowTally(bool show);

    // List commands and menu states.
    void PageControlChange();
    void MenuItemClick();
    void PopupMenuPopup();
    void MenuFileClick();
    void ItemSingleClick();
    void ItemAllClick();

    // Saving, target and Save button.
    void FileSaveClick();
    void CompleteInterruptedSaves();
    void SaveBtnClick();
    void FileSaveToClick();
    void Edit2Change();
    void Edit1Change();
    void SaveListViewChange();

    // Property box.
    void ListViewDblClick();
    void ListViewKeyPress(int key);
    void Create1Click();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's widgets, menus and actions; each carries its long-standing name as
    // objectName.
    struct Ui
    {
        QTabWidget* pages = nullptr;         // PageControl
        QWidget* foundPage = nullptr;        // TabFL
        QWidget* savePage = nullptr;         // TabSL
        QWidget* foundPanel = nullptr;       // Panel2
        QWidget* savePanel = nullptr;        // Panel1
        QLineEdit* inputFileEdit = nullptr;  // Edit1
        QLineEdit* targetEdit = nullptr;     // Edit2
        QPushButton* openButton = nullptr;   // Button1
        QPushButton* saveToButton = nullptr; // Button2
        QPushButton* saveButton = nullptr;   // SaveBtn
        UrlListView* foundList = nullptr;    // ListView
        UrlListView* saveList = nullptr;     // SaveListView
        StatusBar* statusBar = nullptr;      // StatusBar
        QFileDialog* openDialog = nullptr;   // OpenDialog

        QMenu* fileMenu = nullptr;            // MenuFile
        QMenu* itemMenu = nullptr;            // MenuItem
        QMenu* optionMenu = nullptr;          // N3
        QMenu* outputStyleMenu = nullptr;     // OptOutStyle
        QMenu* helpMenu = nullptr;            // Help1
        QMenu* popupMenu = nullptr;           // PopupMenu
        QAction* createAction = nullptr;      // Create1
        QAction* clearAction = nullptr;       // FileClear
        QAction* openAction = nullptr;        // FileOpen
        QAction* saveToAction = nullptr;      // FileSaveTo
        QAction* saveAction = nullptr;        // FileSave
        QAction* exitAction = nullptr;        // FileExit
        QAction* singleAction = nullptr;      // ItemSingle
        QAction* allAction = nullptr;         // ItemAll
        QAction* propertyAction = nullptr;    // ItemProperty
        QAction* fontAction = nullptr;        // OptFont
        QActionGroup* outputStyles = nullptr; // opsShortCut, opsText, ... one per format
        QAction* httpsAction = nullptr;       // OptHttps
        QAction* fullUrlsAction = nullptr;    // OptFullUrls
        QAction* cleanUrlsAction = nullptr;   // OptCleanUrls
        QAction* tallyAction = nullptr;       // OptCountOrigin
        QAction* contentsAction = nullptr;    // HelpContents
        QAction* aboutAction = nullptr;       // HelpAbout
        QAction* popSingleAction = nullptr;   // PopSingle
        QAction* popAllAction = nullptr;      // PopAll
        QAction* popPropertyAction = nullptr; // PopProperty
    };

    void CreateControls();
    void CreateMenus();
    void FormCreate(const std::vector<std::string>& arguments);

    bool SavePageActive() const;
    UrlListView& CurrentView() const;
    void FitColumns();
    void UpdateStatusBar();
    void CenterOnMain(QWidget* box) const;
    void ShowError(const QString& message);
    std::string TargetText() const;
    bool TargetValid() const;
    void OpenPropertyBox(const QPoint& topLeft);
    void ExtractDroppedFiles(const std::vector<std::string>& paths);

    // Settings at start and on close; FormCloseQuery returns false when a value could not be
    // written (reported), so the window stays open.
    void ApplySettings();
    bool FormCloseQuery();
    void ApplyFrameGeometry();

    std::string m_settingsPath;
    std::unique_ptr<DialogHost> m_dialogs;
    UrlLists* m_lists = nullptr;
    Ui m_ui;
    FindTools* m_findTools = nullptr; // filter fields, Open in Browser, hosts panel
    int m_fontCharset = 0;            // kept beside the font and written back as read
    SavedFrame m_savedFrame;          // as HX.ini gave it
    QRect m_restoredFrame;            // where it was placed
    QSize m_appliedMargins;           // the frame's margins when the restored size was applied
    bool m_frameSettled = false;      // shown once
    bool m_frameSettling = false;     // the window manager may still be framing the window
    bool m_reading = false;           // an extraction runs (its progress box turns the loop)
    bool m_cancelRead = false;        // asks it to stop
    bool m_closeAfterRead = false;
    std::string m_desktopFolder; // empty: the system's desktop folder
    StyleTargets m_targets;      // each style's target field while another is in force
};

} // namespace harvix
