#include "ui/window/MainWindow.h"

#include "core/output/DesktopShortcut.h"
#include "core/output/OutputFormat.h"
#include "core/platform/FileQueries.h"
#include "core/platform/FolderWalk.h"
#include "ui/common/DialogHost.h"
#include "ui/common/DisplayText.h"
#include "ui/common/ErrorText.h"
#include "ui/extract/Extraction.h"
#include "ui/lists/UrlListModel.h"
#include "ui/lists/UrlListView.h"
#include "ui/lists/UrlLists.h"
#include "ui/output/FolderBox.h"
#include "ui/output/SaveCommand.h"
#include "ui/propertybox/PropertyBox.h"
#include "ui/window/AboutBox.h"
#include "ui/window/FileDrops.h"
#include "ui/window/FindTools.h"
#include "ui/window/GrowingField.h"
#include "ui/window/ListKeys.h"
#include "ui/window/Paths.h"
#include "ui/window/StatusBar.h"
#include "ui/window/WindowSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCursor>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace harvix {
namespace {

constexpr int kDesignNameWidth = 78;
constexpr QSize kMinimumFrame(320, 240);

bool SameLook(const QFont& a, const QFont& b)
{
    return a.family() == b.family() && a.pointSizeF() == b.pointSizeF() && a.bold() == b.bold() &&
           a.italic() == b.italic() && a.underline() == b.underline() &&
           a.strikeOut() == b.strikeOut();
}

QList<QRect> AvailableScreens()
{
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            screens << screen->availableGeometry();
    }
    return screens;
}

// A format's name or menu entry, as the translation has it.
QString FormatText(std::string_view text)
{
    return QCoreApplication::translate("OutputFormat", std::string(text).c_str());
}

template <typename Object> Object* Named(Object* object, const char* name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// The top panel of a page: a label and a field at their design places.
QWidget* MakePanel(QWidget* parent, const char* name, const char* labelName, const QString& label,
                   const char* editName, QLineEdit*& edit)
{
    auto* panel = Named(new QWidget(parent), name);
    panel->setFixedHeight(49);
    auto* caption = Named(new QLabel(label, panel), labelName);
    caption->move(20, 15);
    edit = Named(new QLineEdit(panel), editName);
    edit->setGeometry(80, 11, 300, 20);
    edit->setFixedHeight(20);
    caption->setBuddy(edit);
    edit->setAccessibleName(label);
    return panel;
}

QPushButton* MakeButton(QWidget* panel, const char* name, const QString& caption, int left)
{
    auto* button = Named(new QPushButton(caption, panel), name);
    button->setGeometry(left, 9, 75, 25);
    button->setAutoDefault(false);
    return button;
}

QWidget* MakePage(const char* name, QWidget* panel, QWidget* list)
{
    auto* page = Named(new QWidget, name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    panel->setParent(page);
    list->setParent(page);
    layout->addWidget(panel);
    layout->addWidget(list);
    return page;
}

} // namespace

MainWindow::MainWindow(std::string settingsPath, std::vector<std::string> arguments,
                       std::unique_ptr<DialogHost> dialogs, QWidget* parent)
    : QMainWindow(parent), m_settingsPath(std::move(settingsPath)),
      m_dialogs(dialogs ? std::move(dialogs) : std::make_unique<DialogHost>()),
      m_lists(new UrlLists(this))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Harvix"));
    resize(602, 450);
    CreateControls();
    CreateMenus();
    setAcceptDrops(true);
    FormCreate(arguments);
}

MainWindow::~MainWindow() = default;

void MainWindow::CreateControls()
{
    Ui& ui = m_ui;
    ui.pages = Named(new QTabWidget(this), "PageControl");
    ui.pages->tabBar()->setAttribute(Qt::WA_Hover); // tabs highlight under the mouse
    setCentralWidget(ui.pages);

    ui.foundPanel =
        MakePanel(nullptr, "Panel2", "Label1", tr("Input File"), "Edit1", ui.inputFileEdit);
    ui.openButton = MakeButton(ui.foundPanel, "Button1", tr("&Browse..."), 390);
    ui.foundList = Named(new UrlListView(m_lists->Found()), "ListView");
    ui.foundPage = MakePage("TabFL", ui.foundPanel, ui.foundList);
    ui.pages->addTab(ui.foundPage, tr("Found List"));

    ui.savePanel = MakePanel(nullptr, "Panel1", "Label2", tr("Save to"), "Edit2", ui.targetEdit);
    ui.saveToButton = MakeButton(ui.savePanel, "Button2", tr("&Browse..."), 390);
    ui.saveButton = MakeButton(ui.savePanel, "SaveBtn", tr("Save"), 475);
    ui.saveButton->setEnabled(false);
    ui.saveList = Named(new UrlListView(m_lists->Save()), "SaveListView");
    ui.savePage = MakePage("TabSL", ui.savePanel, ui.saveList);
    ui.pages->addTab(ui.savePage, tr("Save List"));

    // The fields take what the window has to spare; the buttons stay after them.
    new GrowingField(ui.foundPanel, ui.inputFileEdit, {ui.openButton});
    new GrowingField(ui.savePanel, ui.targetEdit, {ui.saveToButton, ui.saveButton});
    ui.openButton->setAccessibleDescription(tr("Choose a log file to read"));
    ui.saveToButton->setAccessibleDescription(tr("Choose where Save writes"));
    ui.foundList->setAccessibleName(tr("Found List"));
    ui.saveList->setAccessibleName(tr("Save List"));
    const auto selectedAddresses = [](UrlListView* view) {
        return [view]() -> QMimeData* {
            const std::vector<int> items = view->SelectedItems();
            return items.empty() ? nullptr : view->Model().AddressData(items);
        };
    };
    new ListKeys(ui.foundList, selectedAddresses(ui.foundList));
    new ListKeys(ui.saveList, selectedAddresses(ui.saveList), [this] {
        if (SavePageActive())
            ItemSingleClick(); // "Delete" on this page
    });

    for (UrlListView* view : {ui.foundList, ui.saveList}) {
        view->header()->resizeSection(0, kDesignNameWidth);
        view->header()->resizeSection(1, UrlListView::kDesignUrlWidth);
    }

    ui.statusBar = new StatusBar(this);
    setStatusBar(ui.statusBar);
    m_findTools = new FindTools(*m_lists, {ui.foundList, ui.saveList}, *ui.pages, *ui.statusBar,
                                *m_dialogs, this);

    ui.openDialog = Named(new QFileDialog(this, tr("Open Target File")), "OpenDialog");
    ui.openDialog->setFileMode(QFileDialog::ExistingFile);
    ui.openDialog->setAcceptMode(QFileDialog::AcceptOpen);
    QStringList filters = {tr("Log File (*.log)"), tr("Text File (*.txt)"), tr("other (*)")};
    // Then the file kinds of the formats that save into a file of their own kind, and last the
    // rotated and compressed logs, which are read as their text.
    for (const OutputFormat* format : OutputFormats()) {
        const QString filter = FormatText(format->FileFilter());
        if (!filter.isEmpty() && !filters.contains(filter))
            filters << filter;
    }
    filters << tr("Rotated or Compressed Log (*.log.* *.gz *.xz *.zst *.bz2)");
    ui.openDialog->setNameFilters(filters);
    connect(ui.openDialog, &QFileDialog::finished, this, &MainWindow::OpenDialogClose);

    connect(ui.pages, &QTabWidget::currentChanged, this, &MainWindow::PageControlChange);
    connect(ui.openButton, &QPushButton::clicked, this, &MainWindow::FileOpenClick);
    connect(ui.saveToButton, &QPushButton::clicked, this, &MainWindow::FileSaveToClick);
    connect(ui.saveButton, &QPushButton::clicked, this, &MainWindow::SaveBtnClick);
    connect(ui.inputFileEdit, &QLineEdit::textChanged, this, &MainWindow::Edit1Change);
    // Enter opens the file typed, as Browse and OK on it would.
    connect(ui.inputFileEdit, &QLineEdit::returnPressed, this, [this] {
        const QString typed = m_ui.inputFileEdit->text();
        if (typed.isEmpty() || !ExtractFromFile(typed))
            return;
        FitColumns();
        UpdateStatusBar();
    });
    connect(ui.targetEdit, &QLineEdit::textChanged, this, &MainWindow::Edit2Change);
    connect(ui.foundList, &QTreeView::doubleClicked, this, &MainWindow::ListViewDblClick);
    connect(ui.saveList, &QTreeView::doubleClicked, this, &MainWindow::ListViewDblClick);
    ui.foundList->installEventFilter(this);

    // The Save list reports changes of its items' texts and states.
    UrlListModel* save = &m_lists->Save();
    connect(save, &QAbstractItemModel::rowsInserted, this, &MainWindow::SaveListViewChange);
    connect(save, &QAbstractItemModel::rowsRemoved, this, &MainWindow::SaveListViewChange);
    connect(save, &QAbstractItemModel::modelReset, this, &MainWindow::SaveListViewChange);
    connect(save, &QAbstractItemModel::dataChanged, this, &MainWindow::SaveListViewChange);
    connect(ui.saveList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &MainWindow::SaveListViewChange);
    connect(ui.saveList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::SaveListViewChange);

    auto* passOn = new PassFilesToWindow(this);
    ui.inputFileEdit->installEventFilter(passOn);
    ui.targetEdit->installEventFilter(passOn);

    ui.foundList->setFocus();
}

void MainWindow::CreateMenus()
{
    Ui& ui = m_ui;
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    ui.fileMenu = Named(menuBar()->addMenu(tr("&File")), "MenuFile");
    ui.createAction =
        Named(ui.fileMenu->addAction(tr("&Create"), this, &MainWindow::Create1Click), "Create1");
    Named(ui.fileMenu->addSeparator(), "N4");
    ui.clearAction =
        Named(ui.fileMenu->addAction(tr("C&lear"), this, &MainWindow::FileClearClick), "FileClear");
    ui.openAction =
        Named(ui.fileMenu->addAction(tr("&Open..."), this, &MainWindow::FileOpenClick), "FileOpen");
    ui.openAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    ui.saveToAction =
        Named(ui.fileMenu->addAction(tr("Save &To..."), this, &MainWindow::FileSaveToClick),
              "FileSaveTo");
    ui.saveToAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    ui.saveAction =
        Named(ui.fileMenu->addAction(tr("&Save"), this, &MainWindow::FileSaveClick), "FileSave");
    ui.saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Named(ui.fileMenu->addSeparator(), "N2");
    ui.exitAction =
        Named(ui.fileMenu->addAction(tr("E&xit"), this, &MainWindow::FileExitClick), "FileExit");
    ui.exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(ui.fileMenu, &QMenu::aboutToShow, this, &MainWindow::MenuFileClick);

    ui.itemMenu = Named(menuBar()->addMenu(tr("&Item")), "MenuItem");
    ui.singleAction =
        Named(ui.itemMenu->addAction(tr("&Add"), this, &MainWindow::ItemSingleClick), "ItemSingle");
    ui.allAction =
        Named(ui.itemMenu->addAction(tr("Add Al&l"), this, &MainWindow::ItemAllClick), "ItemAll");
    ui.propertyAction =
        Named(ui.itemMenu->addAction(tr("&Property"), this, &MainWindow::ListViewDblClick),
              "ItemProperty");
    ui.itemMenu->addSeparator();
    ui.itemMenu->addAction(m_findTools->FilterAction());
    ui.itemMenu->addAction(m_findTools->BrowserAction());
    connect(ui.itemMenu, &QMenu::aboutToShow, this, &MainWindow::MenuItemClick);

    ui.optionMenu = Named(menuBar()->addMenu(tr("&Option")), "N3");
    ui.fontAction =
        Named(ui.optionMenu->addAction(tr("&Font"), this, &MainWindow::OptFontClick), "OptFont");
    ui.outputStyleMenu = Named(ui.optionMenu->addMenu(tr("&Output Style")), "OptOutStyle");
    // One entry per registered format; exactly one is checked, the one in force.
    ui.outputStyles = new QActionGroup(this);
    ui.outputStyles->setExclusive(true);
    for (const OutputFormat* format : OutputFormats()) {
        QAction* action = ui.outputStyleMenu->addAction(FormatText(format->MenuText()));
        action->setObjectName(ToDisplay(std::string(format->MenuObjectName())));
        action->setCheckable(true);
        action->setChecked(format == &m_lists->Format());
        ui.outputStyles->addAction(action);
        connect(action, &QAction::triggered, this, [this, format] { ChooseFormat(*format); });
    }
    // Off, as Harvix always was: only "http://" starts an address.
    ui.httpsAction = Named(ui.optionMenu->addAction(tr("Include &https://")), "OptHttps");
    ui.httpsAction->setCheckable(true);
    ui.fullUrlsAction = Named(ui.optionMenu->addAction(tr("F&ull Addresses")), "OptFullUrls");
    ui.fullUrlsAction->setCheckable(true);
    ui.cleanUrlsAction = Named(ui.optionMenu->addAction(tr("&Clean Addresses")), "OptCleanUrls");
    ui.cleanUrlsAction->setCheckable(true);
    ui.tallyAction =
        Named(ui.optionMenu->addAction(tr("&Show Count and Origin")), "OptCountOrigin");
    ui.tallyAction->setCheckable(true);
    connect(ui.tallyAction, &QAction::toggled, this, &MainWindow::ShowTally);
    ui.optionMenu->addAction(m_findTools->HostsAction());

    ui.helpMenu = Named(menuBar()->addMenu(tr("&Help")), "Help1");
    ui.contentsAction =
        Named(ui.helpMenu->addAction(tr("&Contents"), this, &MainWindow::HelpContentsClick),
              "HelpContents");
    ui.contentsAction->setShortcut(QKeySequence(Qt::Key_F1));
    Named(ui.helpMenu->addSeparator(), "N1");
    ui.aboutAction = Named(
        ui.helpMenu->addAction(tr("&About..."), this, &MainWindow::HelpAboutClick), "HelpAbout");

    ui.popupMenu = Named(new QMenu(this), "PopupMenu");
    ui.popSingleAction =
        Named(ui.popupMenu->addAction(tr("&Add"), this, &MainWindow::ItemSingleClick), "PopSingle");
    ui.popAllAction =
        Named(ui.popupMenu->addAction(tr("Add Al&l"), this, &MainWindow::ItemAllClick), "PopAll");
    ui.popPropertyAction =
        Named(ui.popupMenu->addAction(tr("&Property"), this, &MainWindow::ListViewDblClick),
              "PopProperty");
    ui.popupMenu->addAction(m_findTools->PopBrowserAction());
    ui.popupMenu->setDefaultAction(ui.popPropertyAction);
    connect(ui.popupMenu, &QMenu::aboutToShow, this, &MainWindow::PopupMenuPopup);
    for (UrlListView* view : {ui.foundList, ui.saveList}) {
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
            m_ui.popupMenu->popup(view->viewport()->mapToGlobal(at));
        });
    }

    for (QAction* action : {ui.singleAction, ui.allAction, ui.propertyAction, ui.popSingleAction,
                            ui.popAllAction, ui.popPropertyAction})
        action->setEnabled(false);
}

void MainWindow::FormCreate(const std::vector<std::string>& arguments)
{
    ApplySettings();
    CompleteInterruptedSaves();
    m_ui.saveList->setFont(m_ui.foundList->font());
    m_ui.statusBar->ApplyFont(m_ui.foundList->font());
    FitColumns();
    if (!arguments.empty()) {
        const std::string& path = arguments.front();
        ExtractFromPath(path, true);
        const QString folder = ToDisplay(FolderPart(path));
        if (!folder.isEmpty())
            m_ui.openDialog->setDirectory(folder);
        m_ui.foundList->FitUrlColumn();
    }
    UpdateStatusBar();
}

// ---- shared routines ------------------------------------------------------------------------

bool MainWindow::SavePageActive() const
{
    return m_ui.pages->currentWidget() == m_ui.savePage;
}

UrlListView& MainWindow::CurrentView() const
{
    return SavePageActive() ? *m_ui.saveList : *m_ui.foundList;
}

void MainWindow::ShowError(const QString& message)
{
    m_dialogs->ShowError(this, message);
}

std::string MainWindow::TargetText() const
{
    return ToBytes(m_ui.targetEdit->text());
}

bool MainWindow::TargetValid() const
{
    return m_lists->Format().TargetValid(TargetText());
}

void MainWindow::FitColumns()
{
    m_ui.foundList->FitColumns();
    m_ui.saveList->FitColumns();
}

void MainWindow::UpdateStatusBar()
{
    m_ui.statusBar->Show(FormatText(m_lists->Format().Name()), m_lists->Save().Count());
}

void MainWindow::CenterOnMain(QWidget* box) const
{
    const QRect main = frameGeometry();
    // A box that is not shown yet has no frame; it will get one like the main window's.
    const QSize size = box->isVisible() ? box->frameGeometry().size()
                                        : box->size() + (frameGeometry().size() - this->size());
    box->move((main.width() - size.width()) / 2 + main.left(),
              (main.height() - size.height()) / 2 + main.top());
}

// ---- start-up and window --------------------------------------------------------------------

void MainWindow::OptFontClick()
{
    // The dialog opens on what the lists really show: a family that is not installed (the
    // default "Courier New", often) is shown in a substitute, and the dialog would otherwise
    // open on yet another one and hand that back on OK.
    QFont shown = m_ui.foundList->font();
    shown.setFamily(QFontInfo(shown).family());
    const std::optional<QFont> font = m_dialogs->ChooseFont(this, shown);
    // OK without a change keeps the font as it was named.
    if (!font || SameLook(*font, shown))
        return;
    m_ui.foundList->setFont(*font);
    m_ui.saveList->setFont(*font);
    m_ui.statusBar->ApplyFont(*font);
    FitColumns();
    UpdateStatusBar();
}

void MainWindow::HelpContentsClick()
{
    m_dialogs->OpenDocument(QUrl::fromLocalFile(HelpPagePath()));
}

void MainWindow::HelpAboutClick()
{
    AboutBox box(this);
    box.adjustSize(); // its size comes from its texts
    CenterOnMain(&box);
    box.exec();
}

void MainWindow::FileExitClick()
{
    close();
}

// ---- extraction -----------------------------------------------------------------------------

void MainWindow::FileOpenClick()
{
    m_ui.openDialog->selectNameFilter(m_ui.openDialog->nameFilters().at(0));
    const std::optional<QString> path = m_dialogs->RunOpenDialog(*m_ui.openDialog);
    OpenDialogClose();
    if (!path)
        return;
    if (!ExtractFromFile(*path))
        return;
    FitColumns();
    UpdateStatusBar();
}

void MainWindow::OpenDialogClose()
{
    m_ui.openDialog->setWindowTitle(tr("Open Target File"));
}

bool MainWindow::ExtractFromFile(const QString& path)
{
    return ExtractFromPath(ToBytes(path));
}

bool MainWindow::ExtractFromPath(const std::string& path, bool folders)
{
    m_ui.inputFileEdit->setText(ToDisplay(path));
    m_reading = true;
    m_cancelRead = false;
    // A folder stands for the files below it, as harvix-cli -r reads them.
    const UrlRules rules{m_ui.httpsAction->isChecked(), m_ui.fullUrlsAction->isChecked(),
                         m_ui.cleanUrlsAction->isChecked()};
    const ExtractOutcome outcome =
        folders && IsFolder(path) ? ExtractFolderInto(*m_lists, this, path, rules, &m_cancelRead)
                                  : ExtractInto(*m_lists, this, path, rules, &m_cancelRead);
    m_reading = false;
    if (m_closeAfterRead) {
        // The window was closed while it read: now that the read has stopped, close as Exit.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return false;
    }
    if (!outcome.errors.empty()) {
        QStringList texts;
        for (const Error& error : outcome.errors)
            texts << ErrorText(error);
        ShowError(texts.join('\n'));
    }
    if (outcome.status != ExtractOutcome::Status::Read)
        return false;
    m_ui.foundList->FitColumns();
    return true;
}

void MainWindow::FileClearClick()
{
    m_lists->ClearFound();
    m_ui.foundList->FitColumns();
}

void MainWindow::ShowTally(bool show)
{
    m_lists->SetShowTally(show);
    m_ui.foundList->SetSortable(show);
    m_ui.foundList->FitColumns();
}

// ---- output formats -------------------------------------------------------------------------

void MainWindow::opsTextClick()
{
    ChooseFormat(*FindOutputFormat("TextFile"));
}

void MainWindow::opsShortCutClick()
{
    ChooseFormat(*FindOutputFormat("ShortCutFile"));
}

void MainWindow::ChooseFormat(const OutputFormat& format)
{
    // Choosing the format in force (its checked entry, say) changes nothing.
    const OutputFormat& previous = m_lists->Format();
    if (!m_lists->SetFormat(format))
        return;
    m_targets.Keep(previous, TargetText());
    const QString actionName = ToDisplay(std::string(format.MenuObjectName()));
    for (QAction* action : m_ui.outputStyles->actions())
        action->setChecked(action->objectName() == actionName);
    // A file target is chosen with the open dialog, which then offers the format's files.
    if (!format.FileFilter().empty())
        m_ui.openDialog->selectNameFilter(FormatText(format.FileFilter()));
    m_ui.targetEdit->clear();
    m_ui.targetEdit->setText(ToDisplay(m_targets.For(m_settingsPath, format)));
    UpdateStatusBar();
    FitColumns();
}

// ---- list commands and menu states ----------------------------------------------------------

void MainWindow::PageControlChange()
{
    const bool save = SavePageActive();
    const QString single = save ? tr("&Delete") : tr("&Add");
    const QString all = save ? tr("Delete Al&l") : tr("Add Al&l");
    m_ui.singleAction->setText(single);
    m_ui.popSingleAction->setText(single);
    m_ui.allAction->setText(all);
    m_ui.popAllAction->setText(all);
    for (QAction* action : {m_ui.singleAction, m_ui.allAction, m_ui.propertyAction,
                            m_ui.popSingleAction, m_ui.popAllAction, m_ui.popPropertyAction})
        action->setEnabled(false);
}

void MainWindow::MenuItemClick()
{
    if (!CurrentView().Model().Empty())
        m_ui.allAction->setEnabled(true);
    if (CurrentView().SelectedRow() >= 0) {
        m_ui.singleAction->setEnabled(true);
        m_ui.propertyAction->setEnabled(true);
    }
}

void MainWindow::PopupMenuPopup()
{
    if (!CurrentView().Model().Empty())
        m_ui.popAllAction->setEnabled(true);
    if (CurrentView().SelectedRow() >= 0) {
        m_ui.popSingleAction->setEnabled(true);
        m_ui.popPropertyAction->setEnabled(true);
    }
}

void MainWindow::MenuFileClick()
{
    m_ui.saveAction->setEnabled(m_ui.saveButton->isEnabled());
    m_ui.clearAction->setEnabled(!m_lists->Found().Empty());
}

void MainWindow::ItemSingleClick()
{
    // The entries are only enabled when the menus open, so a shortcut or a stale menu can
    // reach here without a selection: then nothing happens.
    if (m_ui.singleAction->text() == tr("&Add")) {
        m_lists->AddToSave(m_ui.foundList->SelectedItems());
    } else {
        m_ui.saveList->RemoveSelected(
            [this](const std::vector<int>& items) { m_lists->RemoveFromSave(items); });
    }
    UpdateStatusBar();
}

void MainWindow::ItemAllClick()
{
    if (m_ui.allAction->text() == tr("Add Al&l")) {
        if (!m_lists->Found().Empty()) {
            m_ui.saveList->setUpdatesEnabled(false);
            m_lists->AddAllToSave();
            m_ui.saveList->FitUrlColumn();
            m_ui.saveList->setUpdatesEnabled(true);
        }
    } else {
        m_lists->ClearSave();
    }
    UpdateStatusBar();
}

// ---- saving, target and Save button ---------------------------------------------------------

// A save that SIGKILL or a power cut stopped halfway left a journal beside its file: the
// window completes it at start, so the file does not wait for the next save to be whole.
void MainWindow::CompleteInterruptedSaves()
{
    for (const OutputFormat* format : OutputFormats()) {
        const std::string target = ReadSavedTarget(m_settingsPath, *format);
        if (target.empty())
            continue;
        std::string notice;
        const Expected<void> completed = format->CompleteInterruptedSave(target, notice);
        if (!completed)
            ShowError(ErrorText(completed.error()));
        else if (!notice.empty())
            m_dialogs->ShowInformation(this, ToDisplay(notice));
    }
}

void MainWindow::FileSaveClick()
{
    const SaveReport report = SaveList(m_lists->Format(), TargetText(), m_lists->Save(), this);
    switch (report.kind) {
    case SaveReport::Kind::NothingToSave:
        m_dialogs->ShowMessage(this, report.text);
        break;
    case SaveReport::Kind::Failed:
        ShowError(report.text);
        break;
    case SaveReport::Kind::Saved:
        m_dialogs->ShowInformation(this, report.text);
        break;
    case SaveReport::Kind::Skipped:
        break;
    }
}

void MainWindow::SaveBtnClick()
{
    FileSaveClick();
}

void MainWindow::FileSaveToClick()
{
    const OutputFormat& format = m_lists->Format();
    if (format.Target() == TargetKind::Folder) {
        FolderBox box(this, m_settingsPath, m_ui.targetEdit->text(), *m_dialogs);
        connect(&box, &FolderBox::FolderChosen, this, [this](const QString& folder) {
            m_ui.targetEdit->setText(folder);
            // Again even when the text did not change: the folder may have appeared since.
            Edit2Change();
        });
        // The main window's size is its frame, as the settings file keeps it.
        box.resize(FolderBox::OpeningSize(m_settingsPath, frameGeometry().size()));
        CenterOnMain(&box);
        box.exec();
        return;
    }

    QFileDialog& dialog = *m_ui.openDialog;
    dialog.setWindowTitle(tr("Select Save File"));
    dialog.selectNameFilter(SavePageActive() ? FormatText(format.FileFilter())
                                             : dialog.nameFilters().at(0));
    // A name typed here need not exist yet: it becomes the target text, and the Save button
    // rules keep Save off until the format can take it.
    dialog.setFileMode(QFileDialog::AnyFile);
    const std::optional<QString> path = m_dialogs->RunOpenDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    OpenDialogClose();
    if (path)
        m_ui.targetEdit->setText(*path);
}

void MainWindow::Edit2Change()
{
    if (!TargetValid())
        m_ui.saveButton->setEnabled(false);
    else if (!m_lists->Save().Empty())
        m_ui.saveButton->setEnabled(true);
}

void MainWindow::Edit1Change()
{
    if (IsExistingFile(ToBytes(m_ui.inputFileEdit->text())))
        Edit2Change();
}

void MainWindow::SaveListViewChange()
{
    if (m_lists->Save().Empty())
        m_ui.saveButton->setEnabled(false);
    else if (TargetValid())
        m_ui.saveButton->setEnabled(true);
}

// ---- property box ---------------------------------------------------------------------------

std::string MainWindow::DesktopFolder() const
{
    if (!m_desktopFolder.empty())
        return m_desktopFolder;
    return ToBytes(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

void MainWindow::ListViewDblClick()
{
    if (CurrentView().SelectedRow() < 0)
        return;
    OpenPropertyBox(QCursor::pos() - QPoint(50, 50));
}

void MainWindow::ListViewKeyPress(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    if (CurrentView().SelectedRow() < 0)
        return;
    const QRect main = frameGeometry();
    OpenPropertyBox(QPoint(main.left() + 80, main.top() + m_ui.foundPanel->height() + 100));
}

void MainWindow::OpenPropertyBox(const QPoint& topLeft)
{
    UrlListView& view = CurrentView();
    const int row = view.CurrentItem();
    const ListItem& item = view.Model().Item(row);
    const bool named = m_lists->Named();
    PropertyBox box(this, named ? PropertyMode::NameAndUrl : PropertyMode::UrlOnly,
                    named ? ToDisplay(item.caption) : QString(), ToDisplay(m_lists->UrlOf(item)),
                    m_dialogs.get());
    // Beside the columns, so that with them off the box keeps its first layout.
    if (item.HasTally() && m_ui.tallyAction->isChecked()) {
        const UrlListModel& model = view.Model();
        box.ShowTally(model.CountText(item), model.FirstSeenText(item));
    }
    box.move(topLeft);
    if (box.exec() != QDialog::Accepted)
        return;
    m_lists->EditItem(&view == m_ui.saveList ? UrlLists::Which::Save : UrlLists::Which::Found, row,
                      ToBytes(box.Name()), ToBytes(box.Url()));
}

void MainWindow::Create1Click()
{
    PropertyBox box(this, PropertyMode::Create, {}, {}, m_dialogs.get());
    box.setWindowTitle(tr("Create a URL ShortCut!"));
    // Written on OK, so that on a failure the box stays open with what was typed.
    box.SetAcceptCheck([this](const QString& name, const QString& url) {
        return ToDisplay(CreateDesktopShortcut(DesktopFolder(), ToBytes(name), ToBytes(url),
                                               m_lists->Format().DesktopLinkKind()));
    });
    CenterOnMain(&box);
    box.exec();
}

// ---- settings -------------------------------------------------------------------------------

void MainWindow::ApplySettings()
{
    const WindowSettings settings = ReadWindowSettings(m_settingsPath, m_ui.foundList->font());
    m_fontCharset = settings.fontCharset;
    m_savedFrame = settings.saved;
    m_restoredFrame = PlaceFrame(settings.saved, AvailableScreens(), kMinimumFrame);
    ApplyFrameGeometry();
    m_ui.foundList->setFont(settings.font);
    m_ui.httpsAction->setChecked(settings.https);
    m_ui.fullUrlsAction->setChecked(settings.fullUrls);
    m_ui.cleanUrlsAction->setChecked(settings.cleanUrls);
    m_ui.tallyAction->setChecked(settings.countAndOrigin);
    m_ui.targetEdit->setText(ToDisplay(ReadSavedTarget(m_settingsPath, m_lists->Format())));
}

void MainWindow::ApplyFrameGeometry()
{
    // The frame's size and position are what is saved. Its decorations are known only once the
    // window manager has framed the shown window, so this runs again then (see event()) and
    // gives the inside what the frame leaves.
    m_appliedMargins = frameGeometry().size() - size();
    resize(std::max(1, m_restoredFrame.width() - m_appliedMargins.width()),
           std::max(1, m_restoredFrame.height() - m_appliedMargins.height()));
    move(m_restoredFrame.topLeft());
}

bool MainWindow::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        // Until the user acts, a frame that arrives (or changes) after the window was shown is
        // taken out of the restored size, so the outside is what was saved.
        if (m_frameSettling && frameGeometry().size() - size() != m_appliedMargins)
            ApplyFrameGeometry();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::NonClientAreaMouseButtonPress:
        m_frameSettling = false;
        break;
    default:
        break;
    }
    return handled;
}

bool MainWindow::FormCloseQuery()
{
    WindowSettings settings;
    settings.frame = FrameToStore(m_savedFrame, m_restoredFrame, frameGeometry());
    settings.font = m_ui.foundList->font();
    settings.fontCharset = m_fontCharset;
    m_targets.Keep(m_lists->Format(), TargetText());
    settings.targets = m_targets.All();
    settings.https = m_ui.httpsAction->isChecked();
    settings.fullUrls = m_ui.fullUrlsAction->isChecked();
    settings.cleanUrls = m_ui.cleanUrlsAction->isChecked();
    settings.countAndOrigin = m_ui.tallyAction->isChecked();
    const std::string error = WriteWindowSettings(m_settingsPath, settings);
    if (!error.empty()) {
        ShowError(ToDisplay(error));
        // The cause may be beyond the user's reach (a read-only file, a full disk): the window
        // must not trap them.
        return m_dialogs->AskYesNo(this, tr("Close without saving the settings?"));
    }
    return true;
}

// ---- events ---------------------------------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_frameSettled) {
        m_frameSettled = true;
        m_frameSettling = true;
        ApplyFrameGeometry();
        // A window manager frames a window within moments of its showing, or not at all.
        QTimer::singleShot(2000, this, [this] { m_frameSettling = false; });
    }
    UpdateStatusBar();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    UpdateStatusBar();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateStatusBar();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui.foundList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ListViewKeyPress(key->key());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_reading) {
        // The read runs further down this call stack: stop it, and close once it has returned.
        m_cancelRead = true;
        m_closeAfterRead = true;
        event->ignore();
        return;
    }
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    TakeAsCopy(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    TakeAsCopy(event);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    if (!TakeAsCopy(event))
        return;
    // The file manager waits until the drop returns, so the reading (with its progress and
    // error boxes) starts after it.
    const std::vector<std::string> files = LocalFiles(event->mimeData());
    QMetaObject::invokeMethod(
        this, [this, files] { ExtractDroppedFiles(files); }, Qt::QueuedConnection);
}

void MainWindow::ExtractDroppedFiles(const std::vector<std::string>& paths)
{
    // Read one after another in the dropped order, as File > Open would; one that cannot be
    // read is reported and the rest are still read.
    bool extracted = false;
    for (const std::string& path : paths) {
        if (m_closeAfterRead)
            return;
        if (ExtractFromPath(path, true))
            extracted = true;
    }
    if (!extracted)
        return;
    FitColumns();
    UpdateStatusBar();
}

} // namespace harvix
