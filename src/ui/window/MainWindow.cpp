/*
 * Builds the window's widgets, creates the parts that do its work and connects the two, so the
 * code here mostly forwards. The constructor's steps run in a fixed order, because each passes on
 * pointers the earlier ones filled in. Paths from the open dialog, the input field, recent files,
 * drops, the command line and a reread offer meet in readFiles, which queues them in ReadSession.
 * Commands change the shared UrlLists, whose signals bring the status bar up to date. Closing
 * while a job runs is put off: closeEvent cancels the work, and jobFinished asks for the close
 * again.
 */
#include "ui/window/MainWindow.h"

#include "core/output/OutputFormat.h"
#include "core/platform/FileQueries.h"
#include "core/platform/FolderWalk.h"
#include "ui/common/DialogHost.h"
#include "ui/common/DisplayText.h"
#include "ui/common/ErrorText.h"
#include "ui/common/PathField.h"
#include "ui/common/WindowPlacement.h"
#include "ui/extract/ReadSession.h"
#include "ui/jobs/JobRunner.h"
#include "ui/lists/RemovalUndo.h"
#include "ui/lists/UrlListModel.h"
#include "ui/lists/UrlListView.h"
#include "ui/lists/UrlLists.h"
#include "ui/window/AboutBox.h"
#include "ui/window/CommandStates.h"
#include "ui/window/FileDrops.h"
#include "ui/window/FindTools.h"
#include "ui/window/ItemEditor.h"
#include "ui/window/KeptFileDialog.h"
#include "ui/window/ListKeys.h"
#include "ui/window/ListPage.h"
#include "ui/window/MainMenus.h"
#include "ui/window/Paths.h"
#include "ui/window/ReadSummary.h"
#include "ui/window/RecentFiles.h"
#include "ui/window/RereadOffer.h"
#include "ui/window/SaveFlow.h"
#include "ui/window/SettingsBinding.h"
#include "ui/window/StatusBar.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <cerrno>

namespace harvix {
namespace {

// Starting width of both lists' first column, set before FitColumns has run.
constexpr int kDesignNameWidth = 78;

// Compares the listed attributes instead of using QFont's ==, which also looks at attributes that
// do not matter here. chooseFont uses it to tell an unchanged choice from a new one.
bool SameLook(const QFont& a, const QFont& b)
{
    return a.family() == b.family() && a.pointSizeF() == b.pointSizeF() && a.bold() == b.bold() &&
           a.italic() == b.italic() && a.underline() == b.underline() &&
           a.strikeOut() == b.strikeOut();
}

// A format's name or menu entry, as the translation has it.
QString FormatText(std::string_view text)
{
    // translate() needs a null-terminated string, which a string_view does not promise. The
    // temporary copy lives until the call returns, and without a translation the text comes back
    // as it is.
    return QCoreApplication::translate(kFormatWordsContext, std::string(text).c_str());
}

// Returns the object it was given, with its type kept, so that a widget can be created, named and
// stored in one expression.
template <typename Object> Object* Named(Object* object, const char* name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

} // namespace

// A null `dialogs` is replaced by a plain DialogHost, so m_dialogs can be used without a check.
// The lists and the job runner exist before the body runs because buildPages and buildParts pass
// them on.
MainWindow::MainWindow(std::string settingsPath, std::vector<std::string> arguments,
                       std::unique_ptr<DialogHost> dialogs, QWidget* parent)
    : QMainWindow(parent), m_settingsPath(std::move(settingsPath)),
      m_dialogs(dialogs ? std::move(dialogs) : std::make_unique<DialogHost>()),
      m_lists(new UrlLists(this)), m_jobs(new JobRunner(this))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Harvix"));
    // The status bar does not exist yet, but resizeEvent is not reached from here: Qt holds back
    // the resize event of a hidden widget until it is shown.
    resize(602, 450);
    // The order matters: buildMenus needs the views and FindTools from buildPages, buildParts
    // needs the menus and recent files, and the connect steps need the parts. start comes last
    // because it may queue a read, which needs m_reads and its connections.
    buildPages();
    buildMenus();
    buildParts();
    connectCommands();
    connectLists();
    connectCommandStates();
    connect(m_jobs, &JobRunner::Finished, this, &MainWindow::jobFinished);
    connectReads();
    start(arguments);
}

// Child objects are otherwise deleted by the base class, after this body, and m_lists became a
// child before m_jobs did. Deleting m_jobs here also takes it off the window's child list, so it
// is not deleted twice.
MainWindow::~MainWindow()
{
    // A job's work reads the lists: it stops before they go.
    delete m_jobs;
}

void MainWindow::connectReads()
{
    // Handed over as a function, so each call gets the rules as the menu has them then, not as
    // they were when the window was built.
    const auto rules = [this] { return m_menus->Rules(); };
    m_reads = new ReadSession(*m_lists, *m_jobs, *m_ui.foundList, rules, this);
    auto* summary = new ReadSummary(m_lists->Found(), *m_ui.statusBar, StatusBar::kNoticeMs, this);
    connect(m_reads, &ReadSession::Started, summary, &ReadSummary::Begin);
    connect(m_reads, &ReadSession::Failed, summary, &ReadSummary::Drop);
    connect(m_reads, &ReadSession::Notice, summary, &ReadSummary::Note);
    connect(m_reads, &ReadSession::Idle, summary, &ReadSummary::End);
    connect(m_reads, &ReadSession::Cancelled, summary, &ReadSummary::Cancel);
    auto* reread =
        new RereadOffer(*m_lists, *m_dialogs, this, [this](const std::vector<std::string>& paths) {
            // The rules stay on during a read (they apply to the next file): this asks itself.
            if (!m_jobs->Running())
                readFiles(paths);
        });
    connect(m_reads, &ReadSession::Started, reread, &RereadOffer::Read);
    // triggered comes from the user choosing the entry; setChecked() in code does not emit it.
    // Restoring rules by setting their check marks therefore makes no offer.
    for (QAction* rule : m_menus->RuleEntries())
        connect(rule, &QAction::triggered, reread, &RereadOffer::Offer);
    connect(m_reads, &ReadSession::Started, this, [this](const std::string& path) {
        m_inputPath->Set(path);
        m_recent->Add(path);
        // The open dialog starts where the last file read lies.
        const QString folder = ToDisplay(IsFolder(path) ? path : FolderPart(path));
        // An empty folder leaves the dialog where it was.
        if (!folder.isEmpty())
            m_ui.openDialog->SetFolder(folder);
    });
    connect(m_reads, &ReadSession::Failed, this, &MainWindow::showErrors);
}

// The parts that do the window's work, each given what of the window it works with.
void MainWindow::buildParts()
{
    const Ui& ui = m_ui;
    // SaveFlow gets the selection model the Save view has now. Calling setModel() on that view
    // later would install a new one, and SaveFlow would go on watching the old.
    m_saving = new SaveFlow(m_settingsPath, *m_lists, *m_jobs, *m_dialogs,
                            {ui.targetEdit, m_targetPath, ui.inputFileEdit, m_inputPath,
                             ui.saveList->selectionModel(), ui.openDialog, ui.statusBar},
                            *this);
    m_editor = new ItemEditor(
        *m_lists, *m_jobs, *m_dialogs,
        {ui.pages, {ui.foundList, ui.saveList}, ui.foundPage->Panel(), menus().tally}, *this);
    m_drops = new FileDropTarget(*this);
    // Comes after SaveFlow because it takes m_saving. The settings are not applied until start
    // calls Apply.
    m_settings = new SettingsBinding(m_settingsPath, *this,
                                     {&m_frame, ui.foundList, m_menus, m_findTools->HostsAction(),
                                      m_saving, m_recent, ui.openDialog},
                                     *m_dialogs);
}

void MainWindow::buildPages()
{
    Ui& ui = m_ui;
    ui.pages = Named(new QTabWidget(this), "PageControl");
    ui.pages->tabBar()->setAttribute(Qt::WA_Hover); // tabs highlight under the mouse
    setCentralWidget(ui.pages);

    ui.foundPage = new ListPage({"TabFL", "Panel2", "Label1", "Edit1", "ListView"},
                                tr("Input File"), m_lists->Shown(UrlLists::Which::Found));
    ui.openButton = ui.foundPage->AddButton("Button1", tr("&Browse..."));
    ui.pages->addTab(ui.foundPage, tr("Found List"));
    ui.inputFileEdit = ui.foundPage->Field();
    m_inputPath = new PathField(ui.inputFileEdit);
    ui.foundList = ui.foundPage->View();

    ui.savePage = new ListPage({"TabSL", "Panel1", "Label2", "Edit2", "SaveListView"},
                               tr("Save to"), m_lists->Shown(UrlLists::Which::Save));
    ui.saveToButton = ui.savePage->AddButton("Button2", tr("&Browse..."));
    ui.saveButton = ui.savePage->AddButton("SaveBtn", tr("Save"));
    ui.pages->addTab(ui.savePage, tr("Save List"));
    ui.targetEdit = ui.savePage->Field();
    m_targetPath = new PathField(ui.targetEdit);
    ui.saveList = ui.savePage->View();

    ui.openButton->setAccessibleDescription(tr("Choose a log file to read"));
    ui.saveToButton->setAccessibleDescription(tr("Choose where Save writes"));
    ui.foundList->setAccessibleName(tr("Found List"));
    ui.saveList->setAccessibleName(tr("Save List"));
    // Makes the function that supplies a list's selected addresses. The selection is read when
    // that function is called, and with nothing selected it returns null instead of empty data.
    const auto selectedAddresses = [](UrlListView* view) {
        return [view]() -> QMimeData* {
            const std::vector<int> items = view->SelectedItems();
            return items.empty() ? nullptr : view->Model().AddressData(items);
        };
    };
    new ListKeys(ui.foundList, selectedAddresses(ui.foundList));
    // The page test is needed because addOrDeleteSelected picks its action by the page shown: on
    // the Found List page the same call would add items to the Save list.
    new ListKeys(ui.saveList, selectedAddresses(ui.saveList), [this] {
        // The key reaches here while a job runs, the list staying live.
        if (savePageActive() && !m_jobs->Running())
            addOrDeleteSelected(); // "Delete" on this page
    });

    for (UrlListView* view : {ui.foundList, ui.saveList}) {
        view->header()->resizeSection(0, kDesignNameWidth);
        view->header()->resizeSection(1, UrlListView::kDesignUrlWidth);
    }

    // Must exist before FindTools, which takes a reference to it.
    ui.statusBar = new StatusBar(this);
    setStatusBar(ui.statusBar);
    m_findTools = new FindTools(*m_lists, {ui.foundList, ui.saveList}, *ui.pages, *ui.statusBar,
                                *m_dialogs, this);

    ui.openDialog = new KeptFileDialog(*this, tr("Open Target File"));
    QFileDialog& openDialog = *Named(&ui.openDialog->Dialog(), "OpenDialog");
    // Lets the user pick several files at once; openLog passes them all on.
    openDialog.setFileMode(QFileDialog::ExistingFiles);
    openDialog.setAcceptMode(QFileDialog::AcceptOpen);
    // "Log File" must stay first, since openLog selects the filter at index 0 on every opening.
    QStringList filters = {tr("Log File (*.log)"), tr("Text File (*.txt)"), tr("other (*)")};
    // Then the file kinds of the formats that save into a file of their own kind, and last the
    // rotated and compressed logs, which are read as their text.
    for (const OutputFormat* format : OutputFormats()) {
        // Formats without a filter add nothing, and formats sharing one add it once: two that both
        // give the same text make a single entry.
        const QString filter = FormatText(format->FileFilter());
        if (!filter.isEmpty() && !filters.contains(filter))
            filters << filter;
    }
    filters << tr("Rotated or Compressed Log (*.log.* *.gz *.xz *.zst *.bz2)");
    openDialog.setNameFilters(filters);
    // Its title is the open dialog's again whenever it closes (Save To borrows it).
    connect(&openDialog, &QFileDialog::finished, this,
            [this] { m_ui.openDialog->Dialog().setWindowTitle(tr("Open Target File")); });

    // Connected after both pages are in place. Adding the first tab already emits currentChanged,
    // and m_menus is still null until buildMenus runs.
    connect(ui.pages, &QTabWidget::currentChanged, this,
            [this] { m_menus->ShowPage(savePageActive()); });
    // Enter opens the file typed, as Browse and OK on it would.
    connect(ui.inputFileEdit, &QLineEdit::returnPressed, this, [this] {
        const std::string typed = m_inputPath->Bytes();
        if (!typed.empty())
            readFiles({typed});
    });

    // A line edit handles drops itself, so files dropped on either field might not reach the
    // window. An event filter sees the fields' events before they do.
    auto* passOn = new PassFilesToWindow(this);
    ui.inputFileEdit->installEventFilter(passOn);
    ui.targetEdit->installEventFilter(passOn);

    ui.foundList->setFocus();
}

void MainWindow::buildMenus()
{
    // The find actions come from FindTools, so buildPages must have run. The format in force is
    // passed so the menu can start from it.
    m_menus = new MainMenus(*menuBar(), *this,
                            {m_findTools->FilterAction(), m_findTools->BrowserAction(),
                             m_findTools->PopBrowserAction(), m_findTools->HostsAction()},
                            m_lists->Format());
    for (UrlListView* view : {m_ui.foundList, m_ui.saveList})
        m_menus->PopUpOver(*view);
    m_recent =
        new RecentFiles(menus().openRecent, [this](const std::string& path) { readFiles({path}); });
    m_undo = new RemovalUndo(
        *m_lists,
        [this] {
            // m_commands is null until connectCommandStates, which in turn needs m_undo. The test
            // covers a call made in between.
            if (m_commands)
                m_commands->Update();
        },
        this);
}

// One slot per command, for its entry, its key, its button and its popup entry alike.
void MainWindow::connectCommands()
{
    const MainMenus::Commands& m = menus();
    connect(m.create, &QAction::triggered, m_editor, &ItemEditor::CreateShortcut);
    connect(m.clear, &QAction::triggered, this, &MainWindow::clearFound);
    connect(m.open, &QAction::triggered, this, &MainWindow::openLog);
    connect(m_ui.openButton, &QPushButton::clicked, this, &MainWindow::openLog);
    // The page is looked up at each use, so the menu entry and the button both pass the one shown
    // at that moment.
    const auto chooseTarget = [this] { m_saving->ChooseTarget(savePageActive()); };
    connect(m.saveTo, &QAction::triggered, this, chooseTarget);
    connect(m_ui.saveToButton, &QPushButton::clicked, this, chooseTarget);
    connect(m.save, &QAction::triggered, m_saving, &SaveFlow::Save);
    connect(m_ui.saveButton, &QPushButton::clicked, m_saving, &SaveFlow::Save);
    // close() goes through closeEvent, so Exit also waits for a running job and writes the
    // settings.
    connect(m.exit, &QAction::triggered, this, &QWidget::close);
    connect(m.single, &QAction::triggered, this, &MainWindow::addOrDeleteSelected);
    connect(m.all, &QAction::triggered, this, &MainWindow::addOrDeleteAll);
    connect(m.property, &QAction::triggered, m_editor, &ItemEditor::EditAtPointer);
    for (UrlListView* view : {m_ui.foundList, m_ui.saveList})
        connect(view, &QAbstractItemView::doubleClicked, m_editor, &ItemEditor::EditAtPointer);
    connect(m.undo, &QAction::triggered, this, [this] { m_undo->Undo(); });
    connect(m.font, &QAction::triggered, this, &MainWindow::chooseFont);
    // The pointer is dereferenced unchecked: FormatChosen must carry a real format.
    connect(m_menus, &MainMenus::FormatChosen, this,
            [this](const OutputFormat* format) { chooseFormat(*format); });
    // toggled, unlike triggered, is also emitted when code changes the check mark, so the lists
    // follow the entry however it was switched.
    connect(m.tally, &QAction::toggled, this, &MainWindow::showTally);
    connect(m.contents, &QAction::triggered, this, &MainWindow::showHelp);
    connect(m.about, &QAction::triggered, this, &MainWindow::showAbout);
    // readFiles is called with its default, so a dropped folder stands for the files below it.
    connect(m_drops, &FileDropTarget::Dropped, this,
            [this](const std::vector<std::string>& files) { readFiles(files); });
}

void MainWindow::connectLists()
{
    // Whatever changed the items, the status bar counts again (each view fits its own columns).
    connect(m_lists, &UrlLists::Changed, this, &MainWindow::updateStatusBar);
    // The bar shows the format's name as well as a count, so a new format has to refresh it even
    // when no item changed.
    connect(m_lists, &UrlLists::FormatChanged, this, &MainWindow::updateStatusBar);
}

void MainWindow::connectCommandStates()
{
    const Ui& ui = m_ui;
    const MainMenus::Commands& m = menus();
    CommandStates::Commands commands;
    commands.clear = m.clear;
    commands.open = m.open;
    // A submenu is switched on and off through the action that stands for it in its parent menu.
    commands.openRecent = m.openRecent->menuAction();
    commands.saveTo = m.saveTo;
    commands.save = m.save;
    commands.saveButton = ui.saveButton;
    commands.single = m.single;
    commands.all = m.all;
    commands.property = m.property;
    commands.undo = m.undo;
    commands.tally = m.tally;
    commands.outputStyles = m.outputStyles;
    commands.panels = {ui.foundPage->Panel(), ui.savePage->Panel()};
    commands.drops = m_drops;
    m_commands = new CommandStates(std::move(commands), *m_lists, *ui.pages,
                                   {ui.foundList, ui.saveList}, *m_jobs, *m_undo, this);
    // The commands are checked again just before either menu opens, so its entries match the state
    // at that moment.
    for (QMenu* menu : {m.item, m.popup})
        connect(menu, &QMenu::aboutToShow, m_commands, &CommandStates::Offer);
    connect(m_saving, &SaveFlow::Offered, m_commands, &CommandStates::SetSaveOffered);
}

void MainWindow::start(const std::vector<std::string>& arguments)
{
    // Comes first because the lines below copy the Found list's font to the Save list and the
    // status bar. Columns are fitted after that, since their text width depends on the font.
    m_settings->Apply();
    // Runs before a command line file is queued, so leftovers of an earlier save are dealt with
    // before new work starts.
    m_saving->CompleteInterruptedSaves();
    m_ui.saveList->setFont(m_ui.foundList->font());
    m_ui.statusBar->ApplyFont(m_ui.foundList->font());
    m_ui.foundList->FitColumns();
    m_ui.saveList->FitColumns();
    if (!arguments.empty()) {
        // Arguments after the first are ignored.
        const std::string& path = arguments.front();
        const QString folder = ToDisplay(FolderPart(path));
        if (!folder.isEmpty())
            m_ui.openDialog->SetFolder(folder);
        readFiles({path});
    }
    updateStatusBar();
}

// ---- shared routines ------------------------------------------------------------------------

int MainWindow::FontCharset() const
{
    return m_settings->FontCharset();
}

std::string MainWindow::DesktopFolder() const
{
    return m_editor->DesktopFolder();
}

void MainWindow::SetDesktopFolder(std::string folder)
{
    m_editor->SetDesktopFolder(std::move(folder));
}

const MainMenus::Commands& MainWindow::menus() const
{
    return m_menus->Get();
}

// Compares the page itself, not its index, so the answer does not depend on the order of the tabs.
bool MainWindow::savePageActive() const
{
    return m_ui.pages->currentWidget() == m_ui.savePage;
}

void MainWindow::showError(const QString& message)
{
    m_dialogs->ShowError(this, message);
}

void MainWindow::showErrors(const std::vector<Error>& errors)
{
    // An empty list opens no box.
    if (!errors.empty())
        showError(ErrorsText(errors));
}

void MainWindow::updateStatusBar()
{
    // The count is the Save list's, whichever page is shown: with 40 items found and 12 saved, the
    // bar gets 12.
    m_ui.statusBar->Show(FormatText(m_lists->Format().Name()), m_lists->Save().Count());
}

// ---- options, help ----------------------------------------------------------------------------

void MainWindow::chooseFont()
{
    // The dialog opens on what the lists really show: a family that is not installed (the
    // default "Courier New", often) is shown in a substitute, and the dialog would otherwise
    // open on yet another one and hand that back on OK.
    QFont shown = m_ui.foundList->font();
    // QFontInfo gives the family really drawn. If "Courier New" is shown as "Liberation Mono", the
    // dialog opens on the latter; OK without a change returns it, SameLook finds no difference,
    // and the list's font is still named "Courier New".
    shown.setFamily(QFontInfo(shown).family());
    const std::optional<QFont> font = m_dialogs->ChooseFont(this, shown);
    // OK without a change keeps the font as it was named.
    if (!font || SameLook(*font, shown))
        return;
    // Both lists and the status bar share one font, as start sets them up, and the columns are
    // fitted again for the new text widths.
    m_ui.foundList->setFont(*font);
    m_ui.saveList->setFont(*font);
    m_ui.statusBar->ApplyFont(*font);
    m_ui.foundList->FitColumns();
    m_ui.saveList->FitColumns();
    updateStatusBar();
}

void MainWindow::showHelp()
{
    // A missing page handed to the browser would show the browser's own puzzling error.
    const QString page = HelpPagePath();
    if (!QFileInfo::exists(page)) {
        // ENOENT is filled in by hand, since no open was tried, so the message is worded like any
        // other failed open.
        showError(ErrorText(FileError(FileAction::Open, ToBytes(page), ENOENT)));
        return;
    }
    // fromLocalFile escapes the path; a "#" in a folder name would otherwise be taken for the
    // start of a fragment.
    m_dialogs->OpenDocument(QUrl::fromLocalFile(page));
}

void MainWindow::showAbout()
{
    AboutBox box(this);
    // Must come before CenterOver, which needs the final size to find the middle.
    box.adjustSize(); // its size comes from its texts
    CenterOver(box, *this);
    box.exec();
}

void MainWindow::chooseFormat(const OutputFormat& format)
{
    // Choosing the format in force (its checked entry, say) changes nothing.
    const OutputFormat& previous = m_lists->Format();
    // SetFormat returns false when nothing changed. The old format is fetched beforehand because
    // Format() gives the new one afterwards.
    if (!m_lists->SetFormat(format))
        return;
    m_menus->CheckFormat(format);
    // SaveFlow is told the format that was left; the new one it can ask of the lists.
    m_saving->StyleChanged(previous);
}

void MainWindow::showTally(bool show)
{
    m_lists->SetShowTally(show);
    // Sorting goes with the tally: the Found list is sortable while the tally is shown and not
    // otherwise.
    m_ui.foundList->SetSortable(show);
}

// ---- reading ----------------------------------------------------------------------------------

void MainWindow::openLog()
{
    QFileDialog& dialog = m_ui.openDialog->Dialog();
    // Goes back to the first filter on each opening, whatever was chosen last time. at(0) is valid
    // because buildPages always sets filters.
    dialog.selectNameFilter(dialog.nameFilters().at(0));
    // Several files, chosen or typed, are read one after another in the order given.
    std::vector<std::string> paths;
    const QStringList chosen = m_ui.openDialog->Run(
        [this](QFileDialog& shown) { return m_dialogs->RunOpenDialogFiles(shown); });
    for (const QString& path : chosen)
        paths.push_back(ToBytes(path));
    // Nothing chosen, as after Cancel, queues nothing. The false makes each path count as a file,
    // not as a folder to walk.
    if (!paths.empty())
        readFiles(paths, false);
}

void MainWindow::readFiles(const std::vector<std::string>& paths, bool folders)
{
    m_reads->Enqueue(paths, folders);
}

void MainWindow::clearFound()
{
    // Goes through m_undo, not straight to the lists, so that Item > Undo can bring the items
    // back.
    m_undo->ClearFound();
}

// ---- list commands -----------------------------------------------------------------------

void MainWindow::addOrDeleteSelected()
{
    // The Delete key can reach here without a selection: then nothing happens.
    if (savePageActive()) {
        // The view supplies the selected items and m_undo does the removing, which keeps it
        // undoable.
        m_ui.saveList->RemoveSelected(
            [this](const std::vector<int>& items) { m_undo->RemoveFromSave(items); });
    } else {
        m_lists->AddToSave(m_ui.foundList->SelectedItems());
    }
}

void MainWindow::addOrDeleteAll()
{
    if (savePageActive()) {
        m_undo->ClearSave();
        return;
    }
    // Painting is off while the items go in, so a long list is drawn once at the end and not over
    // and over.
    m_ui.saveList->setUpdatesEnabled(false);
    m_lists->AddAllToSave();
    m_ui.saveList->setUpdatesEnabled(true);
}

// ---- jobs -------------------------------------------------------------------------------------

void MainWindow::jobFinished()
{
    // The close is queued, so it runs from the event loop once the Finished signal has been fully
    // handled. closeEvent then finds no job running and goes on to write the settings.
    if (m_closeAfterJob) {
        // Closed while the job ran: now that it has stopped, close as File > Exit does.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

// ---- events ---------------------------------------------------------------------------------

bool MainWindow::event(QEvent* event)
{
    // The base class goes first, and with it handlers such as resizeEvent and closeEvent, so
    // m_frame sees the window as the event left it. The result is the base class's own.
    const bool handled = QMainWindow::event(event);
    m_frame.Follow(event);
    return handled;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    updateStatusBar();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    updateStatusBar();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Other changes, such as a new title or activation, also arrive here and do not touch the bar.
    if (event->type() == QEvent::FontChange)
        updateStatusBar();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_jobs->Running()) {
        // Stop the job first; the window closes once it has.
        m_closeAfterJob = true;
        m_saving->Closing();
        // The waiting reads are dropped before the running job is cancelled, so that its end does
        // not start the next one.
        m_reads->CancelAll();
        m_jobs->Cancel();
        event->ignore();
        return;
    }
    // If Write returns false the window stays open, with its settings still in memory.
    if (m_settings->Write())
        event->accept();
    else
        event->ignore();
}

} // namespace harvix
