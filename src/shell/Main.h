#pragma once

// The main window. Its two list views are the program's store: the Found list holds what the
// extractions found, the Save list what will be saved. A handful of values live on the window
// (the item counter, the output style) and on its fields (input file, target, Save button);
// every command reads and writes them directly.
//
// The handlers are grouped by subsystem into separate source files:
//   shell/Main.cpp            window, menus, status bar, columns, font, help, About
//   shell/MainSettings.cpp    settings applied at start and written on close
//   shell/MainDrop.cpp        files dropped onto the window
//   extract/MainExtract.cpp   Open, extraction, Clear
//   lists/MainStyles.cpp      output styles and list layouts
//   lists/MainCommands.cpp    Add/Delete commands and menu states
//   output/MainSave.cpp       Save
//   output/MainTarget.cpp     Save To, the folder box and the Save button rules
//   propertybox/MainProperty.cpp  the property box and File > Create

#include "lists/UrlListModel.h"
#include "shell/DialogHost.h"

#include <QMainWindow>
#include <QRect>
#include <QStringList>
#include <memory>
#include <string>

class QAction;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeView;
class QWidget;

namespace harvix {

class DialogHost;

enum class OutStyle
{
    ShortCutFile = 0,
    TextFile = 1
};

class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    // `settingsPath` is the HX.ini to use; `arguments` the command-line arguments after the
    // program name (only the first is used). `dialogs` answers the standard dialogs; null for
    // the real ones.
    TMainForm(std::string settingsPath, QStringList arguments,
              std::unique_ptr<DialogHost> dialogs = nullptr, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Values that live on the window.
    int ItemCounter() const { return m_itemCounter; }
    OutStyle Style() const { return m_outStyle; }
    const std::string& SettingsPath() const { return m_settingsPath; }
    int FontCharset() const { return m_fontCharset; }

    // Controls, by their design names; tests and the boxes reach them here.
    QTabWidget* PageControl = nullptr;
    QWidget* TabFL = nullptr;
    QWidget* TabSL = nullptr;
    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* SaveBtn = nullptr;
    QTreeView* ListView = nullptr;
    QTreeView* SaveListView = nullptr;
    UrlListModel* FoundModel = nullptr;
    UrlListModel* SaveModel = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QFileDialog* OpenDialog = nullptr;

    QMenu* MenuFile = nullptr;
    QMenu* MenuItem = nullptr;
    QMenu* N3 = nullptr;
    QMenu* OptOutStyle = nullptr;
    QMenu* Help1 = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* Create1 = nullptr;
    QAction* FileClear = nullptr;
    QAction* FileOpen = nullptr;
    QAction* FileSaveTo = nullptr;
    QAction* FileSave = nullptr;
    QAction* FileExit = nullptr;
    QAction* ItemSingle = nullptr;
    QAction* ItemAll = nullptr;
    QAction* ItemProperty = nullptr;
    QAction* OptFont = nullptr;
    QAction* opsShortCut = nullptr;
    QAction* opsText = nullptr;
    QAction* HelpContents = nullptr;
    QAction* HelpAbout = nullptr;
    QAction* PopSingle = nullptr;
    QAction* PopAll = nullptr;
    QAction* PopProperty = nullptr;

    // The current list: the Save list while its page is active, otherwise the Found list.
    bool SavePageActive() const;
    QTreeView* CurrentView() const;
    UrlListModel* CurrentModel() const;
    // Row of the current list's selected item, or -1.
    int SelectedRow(const QTreeView* view) const;

    DialogHost& Dialogs() { return *m_dialogs; }
    // The one error routine for failures of file and list operations.
    void ShowError(const QString& message);
    void ShowError(const std::string& message);

    // Shared routines.
    void FitColumns();
    void UpdateStatusBar();
    void CenterOnMain(QWidget* box) const;

    // The texts of the fields as bytes.
    std::string Edit1Text() const;
    std::string Edit2Text() const;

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
    void FileClearClick();

    // Output styles.
    void opsTextClick();
    void opsShortCutClick();

    // List commands and menu states.
    void PageControlChange();
    void MenuItemClick();
    void PopupMenuPopup();
    void MenuFileClick();
    void ItemSingleClick();
    void ItemAllClick();

    // Saving, target and Save button.
    void FileSaveClick();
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
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    void FormCreate(const QStringList& arguments);

    // Dropped files are extracted one after another in the dropped order, as File > Open
    // would; one that cannot be read is reported and the rest are still read.
    void EnableFileDrops();
    void ExtractDroppedFiles(const QStringList& paths);

    // Settings at start and on close; FormCloseQuery returns false when a value could not be
    // written (reported), so the window stays open.
    void ApplySettings();
    bool FormCloseQuery();
    void ApplyFrameGeometry();

    // Layout conversions of one list.
    void ListToText(QTreeView& view, UrlListModel& model, const QString& urlHeader);
    void ListToShortCut(QTreeView& view, UrlListModel& model, const QString& urlHeader);
    void FitColumnsOf(QTreeView& view, const UrlListModel& model);
    bool TargetValid() const;
    void OpenPropertyBox(const QPoint& topLeft);

    std::string m_settingsPath;
    std::unique_ptr<DialogHost> m_dialogs;
    int m_itemCounter = 1;
    OutStyle m_outStyle = OutStyle::ShortCutFile;
    int m_fontCharset = 0; // kept beside the font and written back as read
    QRect m_restoredFrame;
    bool m_frameSettled = false;
    std::string m_desktopFolder; // empty: the system's desktop folder
};

// Display text of bytes, and bytes of typed text.
QString ToDisplay(const std::string& bytes);
std::string ToBytes(const QString& text);

} // namespace harvix
