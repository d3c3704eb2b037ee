/*
 * Builds the main window with its two list pages, menus and status bar, and holds the routines
 * that keep column widths, fonts and the status bar in step. Construction runs in a fixed order:
 * controls, then menus, then file drops, then start-up, because each later step uses widgets made
 * earlier. After that Qt signals and events drive the handlers, which work on the two list models,
 * the output style and the fonts of the views. A change of font or style has to be followed by
 * fitting the columns and refreshing the status bar, since both are computed from them.
 */
#include "shell/Main.h"

#include "platform/FileQueries.h"
#include "shell/About.h"
#include "shell/ColumnFit.h"
#include "shell/DialogHost.h"
#include "shell/Paths.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace harvix {
namespace {

// Starting widths of the two columns. The second is also the width FitColumnsOf gives the URL
// column, or in the text style the first column, while a list is empty.
constexpr int kDesignColumnWidth0 = 78;
constexpr int kDesignColumnWidth1 = 200;

// Makes a tree view behave as a flat table of whole, single-selected rows. Setting the model also
// creates the view's selection model, so connections to selectionModel() must come after this, and
// a later setModel would lose them.
QTreeView* MakeListView(QWidget* parent, UrlListModel* model)
{
    auto* view = new QTreeView(parent);
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setMouseTracking(true); // hot tracking
    view->setAttribute(Qt::WA_Hover);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setExpandsOnDoubleClick(false);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->header()->setSectionsClickable(false);
    view->header()->setSectionsMovable(false);
    // Widths are set by code; a stretched last section would override the width given to the
    // second column.
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(QHeaderView::Interactive);
    return view;
}

// The top panel of a page: a label, a field and buttons at their design places.
QWidget* MakePanel(QWidget* parent, const QString& label, QLineEdit*& edit)
{
    auto* panel = new QWidget(parent);
    // The children are placed by hand without a layout, so the panel has no useful size hint and
    // needs a fixed height to keep its place above the list.
    panel->setFixedHeight(49);
    auto* caption = new QLabel(label, panel);
    caption->move(20, 15);
    edit = new QLineEdit(panel);
    edit->setGeometry(80, 11, 300, 20);
    edit->setFixedHeight(20);
    return panel;
}

// `left` is relative to the panel. The field ends at 80 + 300 = 380, so buttons 75 wide at 390 and
// 475 leave gaps of 10.
QPushButton* MakeButton(QWidget* panel, const QString& caption, int left)
{
    auto* button = new QPushButton(caption, panel);
    button->setGeometry(left, 9, 75, 25);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The length is passed along, so a NUL inside the bytes does not cut the text short. Bytes that
// are not valid in the local encoding are replaced, so the way back through ToBytes need not give
// the same bytes.
QString ToDisplay(const std::string& bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytes(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// m_dialogs is never null after this, which Dialogs() and ShowError rely on when they dereference
// it without a check.
TMainForm::TMainForm(std::string settingsPath, QStringList arguments,
                     std::unique_ptr<DialogHost> dialogs, QWidget* parent)
    : QMainWindow(parent), m_settingsPath(std::move(settingsPath)),
      m_dialogs(dialogs ? std::move(dialogs) : std::make_unique<DialogHost>())
{
    setWindowTitle(QStringLiteral("Harvix"));
    resize(602, 450);
    CreateControls();
    CreateMenus();
    EnableFileDrops();
    FormCreate(arguments);
}

// The raw control pointers are not deleted here: the controls and models are children of the
// window, directly or through its pages, and Qt deletes them with it.
TMainForm::~TMainForm() = default;

// Signals are connected last, so filling the models' headers and adding the pages do not call
// handlers while controls are still missing. Adding the first page, for instance, already emits
// currentChanged.
void TMainForm::CreateControls()
{
    FoundModel = new UrlListModel(this);
    SaveModel = new UrlListModel(this);
    FoundModel->Reset({QStringLiteral("FileName"), QStringLiteral("Found URL")}, {});
    SaveModel->Reset({QStringLiteral("FileName"), QStringLiteral("Save URL")}, {});

    PageControl = new QTabWidget(this);
    PageControl->tabBar()->setAttribute(Qt::WA_Hover); // tabs highlight under the mouse
    setCentralWidget(PageControl);

    // Created without a parent; addTab below takes ownership of the page. The other page works the
    // same way.
    TabFL = new QWidget;
    auto* foundLayout = new QVBoxLayout(TabFL);
    foundLayout->setContentsMargins(0, 0, 0, 0);
    foundLayout->setSpacing(0);
    Panel2 = MakePanel(TabFL, QStringLiteral("Input File"), Edit1);
    Button1 = MakeButton(Panel2, QStringLiteral("&Browse..."), 390);
    ListView = MakeListView(TabFL, FoundModel);
    foundLayout->addWidget(Panel2);
    foundLayout->addWidget(ListView);
    PageControl->addTab(TabFL, QStringLiteral("Found List"));

    TabSL = new QWidget;
    auto* saveLayout = new QVBoxLayout(TabSL);
    saveLayout->setContentsMargins(0, 0, 0, 0);
    saveLayout->setSpacing(0);
    Panel1 = MakePanel(TabSL, QStringLiteral("Save to"), Edit2);
    Button2 = MakeButton(Panel1, QStringLiteral("&Browse..."), 390);
    SaveBtn = MakeButton(Panel1, QStringLiteral("Save"), 475);
    SaveBtn->setEnabled(false);
    SaveListView = MakeListView(TabSL, SaveModel);
    saveLayout->addWidget(Panel1);
    saveLayout->addWidget(SaveListView);
    PageControl->addTab(TabSL, QStringLiteral("Save List"));

    ListView->header()->resizeSection(0, kDesignColumnWidth0);
    ListView->header()->resizeSection(1, kDesignColumnWidth1);
    SaveListView->header()->resizeSection(0, kDesignColumnWidth0);
    SaveListView->header()->resizeSection(1, kDesignColumnWidth1);

    StatusPanel0 = new QLabel(this);
    StatusPanel1 = new QLabel(this);
    StatusPanel0->setFixedWidth(50);
    StatusPanel1->setMinimumWidth(50);
    statusBar()->setSizeGripEnabled(true);
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1, 1);

    // One dialog lives as long as the window, so the folder set in FormCreate is still there when
    // it is opened. Its finished signal comes on cancel as well as on accept, so the handler has
    // to tell them apart.
    OpenDialog = new QFileDialog(this, QStringLiteral("Open Target File"));
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setNameFilters({QStringLiteral("Log File (*.log)"),
                                QStringLiteral("Text File (*.txt)"), QStringLiteral("other (*)")});
    connect(OpenDialog, &QFileDialog::finished, this, &TMainForm::OpenDialogClose);

    connect(PageControl, &QTabWidget::currentChanged, this, &TMainForm::PageControlChange);
    connect(Button1, &QPushButton::clicked, this, &TMainForm::FileOpenClick);
    connect(Button2, &QPushButton::clicked, this, &TMainForm::FileSaveToClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TMainForm::SaveBtnClick);
    connect(Edit1, &QLineEdit::textChanged, this, &TMainForm::Edit1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &TMainForm::Edit2Change);
    connect(ListView, &QTreeView::doubleClicked, this, &TMainForm::ListViewDblClick);
    connect(SaveListView, &QTreeView::doubleClicked, this, &TMainForm::ListViewDblClick);
    // Lets eventFilter see Enter before the view does. The Save list has no such filter.
    ListView->installEventFilter(this);

    // The Save list reports changes of its items' texts and states.
    connect(SaveModel, &QAbstractItemModel::rowsInserted, this, &TMainForm::SaveListViewChange);
    connect(SaveModel, &QAbstractItemModel::rowsRemoved, this, &TMainForm::SaveListViewChange);
    connect(SaveModel, &QAbstractItemModel::modelReset, this, &TMainForm::SaveListViewChange);
    connect(SaveModel, &QAbstractItemModel::dataChanged, this, &TMainForm::SaveListViewChange);
    connect(SaveListView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TMainForm::SaveListViewChange);
    connect(SaveListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TMainForm::SaveListViewChange);

    ListView->setFocus();
}

// The Item menu and the popup menu hold separate actions that share slots, so a state set on one
// has to be set on its twin too. The aboutToShow handlers run just before a menu appears.
void TMainForm::CreateMenus()
{
    MenuFile = menuBar()->addMenu(QStringLiteral("&File"));
    Create1 = MenuFile->addAction(QStringLiteral("&Create"), this, &TMainForm::Create1Click);
    MenuFile->addSeparator(); // N4
    FileClear = MenuFile->addAction(QStringLiteral("C&lear"), this, &TMainForm::FileClearClick);
    FileOpen = MenuFile->addAction(QStringLiteral("&Open..."), this, &TMainForm::FileOpenClick);
    FileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    FileSaveTo =
        MenuFile->addAction(QStringLiteral("Save &To..."), this, &TMainForm::FileSaveToClick);
    FileSaveTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    FileSave = MenuFile->addAction(QStringLiteral("&Save"), this, &TMainForm::FileSaveClick);
    FileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    MenuFile->addSeparator(); // N2
    FileExit = MenuFile->addAction(QStringLiteral("E&xit"), this, &TMainForm::FileExitClick);
    connect(MenuFile, &QMenu::aboutToShow, this, &TMainForm::MenuFileClick);

    MenuItem = menuBar()->addMenu(QStringLiteral("&Item"));
    ItemSingle = MenuItem->addAction(QStringLiteral("&Add"), this, &TMainForm::ItemSingleClick);
    ItemAll = MenuItem->addAction(QStringLiteral("Add Al&l"), this, &TMainForm::ItemAllClick);
    ItemProperty =
        MenuItem->addAction(QStringLiteral("&Property"), this, &TMainForm::ListViewDblClick);
    connect(MenuItem, &QMenu::aboutToShow, this, &TMainForm::MenuItemClick);

    N3 = menuBar()->addMenu(QStringLiteral("&Option"));
    OptFont = N3->addAction(QStringLiteral("&Font"), this, &TMainForm::OptFontClick);
    OptOutStyle = N3->addMenu(QStringLiteral("&Output Style"));
    opsShortCut = OptOutStyle->addAction(QStringLiteral("&ShortCutFile "), this,
                                         &TMainForm::opsShortCutClick);
    opsText = OptOutStyle->addAction(QStringLiteral("&TextFile"), this, &TMainForm::opsTextClick);
    opsShortCut->setCheckable(true);
    opsText->setCheckable(true);
    // Matches the initial value of m_outStyle. No action group ties the two marks together, so Qt
    // does not clear one when the other is set.
    opsShortCut->setChecked(true);

    Help1 = menuBar()->addMenu(QStringLiteral("&Help"));
    HelpContents =
        Help1->addAction(QStringLiteral("&Contents"), this, &TMainForm::HelpContentsClick);
    Help1->addSeparator(); // N1
    HelpAbout = Help1->addAction(QStringLiteral("&About..."), this, &TMainForm::HelpAboutClick);

    PopupMenu = new QMenu(this);
    PopSingle = PopupMenu->addAction(QStringLiteral("&Add"), this, &TMainForm::ItemSingleClick);
    PopAll = PopupMenu->addAction(QStringLiteral("Add Al&l"), this, &TMainForm::ItemAllClick);
    PopProperty =
        PopupMenu->addAction(QStringLiteral("&Property"), this, &TMainForm::ListViewDblClick);
    PopupMenu->setDefaultAction(PopProperty);
    connect(PopupMenu, &QMenu::aboutToShow, this, &TMainForm::PopupMenuPopup);
    for (QTreeView* view : {ListView, SaveListView}) {
        // For a scroll area the requested position is in viewport coordinates, so it is mapped
        // from the viewport; mapping from the view would be off by the header's height.
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
            PopupMenu->popup(view->viewport()->mapToGlobal(at));
        });
    }

    for (QAction* action : {ItemSingle, ItemAll, ItemProperty, PopSingle, PopAll, PopProperty})
        action->setEnabled(false);
}

// Settings come first because the fonts and the output style decide the widths measured
// afterwards. The Save list and the status bar take whatever font the Found list has by then.
void TMainForm::FormCreate(const QStringList& arguments)
{
    m_itemCounter = 1;
    ApplySettings();
    SaveListView->setFont(ListView->font());
    statusBar()->setFont(ListView->font());
    FitColumns();
    if (!arguments.isEmpty()) {
        const QString path = arguments.constFirst();
        // The result is not looked at: the Open dialog starts in the file's folder even if the
        // extraction failed or was cancelled.
        ExtractFromFile(path);
        const QString folder = ToDisplay(FolderPart(ToBytes(path)));
        if (!folder.isEmpty())
            OpenDialog->setDirectory(folder);
        // FitColumns ran before the extraction, so the second column is measured again with the
        // rows now in the list.
        SetFitToContent(*ListView, *FoundModel, 1);
    }
    UpdateStatusBar();
}

bool TMainForm::SavePageActive() const
{
    // Compares the page itself and not its index, so the order of the tabs does not matter.
    // CurrentView and CurrentModel both rest on this test and so always name a matching pair.
    return PageControl->currentWidget() == TabSL;
}

QTreeView* TMainForm::CurrentView() const
{
    return SavePageActive() ? SaveListView : ListView;
}

UrlListModel* TMainForm::CurrentModel() const
{
    return SavePageActive() ? SaveModel : FoundModel;
}

// Answers for the view passed in, whichever page is showing. Single selection means there is at
// most one row to report.
int TMainForm::SelectedRow(const QTreeView* view) const
{
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void TMainForm::ShowError(const QString& message)
{
    m_dialogs->ShowError(this, message);
}

void TMainForm::ShowError(const std::string& message)
{
    ShowError(ToDisplay(message));
}

std::string TMainForm::Edit1Text() const
{
    return ToBytes(Edit1->text());
}

std::string TMainForm::Edit2Text() const
{
    return ToBytes(Edit2->text());
}

// Fits one list for the current style. An empty shortcut list gets its header's width for column 0
// and 200 for column 1; an empty text list gets 200 for column 0, and column 1 is left alone.
void TMainForm::FitColumnsOf(QTreeView& view, const UrlListModel& model)
{
    // Hides the intermediate widths. Updates must be switched on again below, so a return added in
    // between would leave the view frozen.
    view.setUpdatesEnabled(false);
    SetFitToHeader(view, model, 0);
    if (m_outStyle == OutStyle::ShortCutFile) {
        if (model.Empty())
            SetColumnWidth(view, 1, kDesignColumnWidth1);
        else
            SetFitToContent(view, model, 1);
    } else {
        if (model.Empty())
            SetColumnWidth(view, 0, kDesignColumnWidth1);
        else
            SetFitToContent(view, model, 0);
    }
    view.setUpdatesEnabled(true);
}

void TMainForm::FitColumns()
{
    FitColumnsOf(*ListView, *FoundModel);
    FitColumnsOf(*SaveListView, *SaveModel);
}

// Safe to repeat, as it derives everything from the current style, font and Save list. It needs
// the labels and the Save model, so it must not run before CreateControls.
void TMainForm::UpdateStatusBar()
{
    const QString text = m_outStyle == OutStyle::ShortCutFile ? QStringLiteral("ShortCutFile")
                                                              : QStringLiteral("TextFile");
    const QFontMetrics metrics(statusBar()->font());
    // The width follows the text: one that measures 70 pixels gives a panel of 79. The bar's
    // height follows the font likewise, a 15-pixel line giving 22.
    StatusPanel0->setFixedWidth(metrics.horizontalAdvance(text) + 9);
    statusBar()->setFixedHeight(metrics.height() + 7);
    if (StatusPanel0->text() != text)
        StatusPanel0->setText(text);
    // Counts the Save list even while the Found page is showing.
    const int count = SaveModel->Count();
    const QString items =
        count > 0 ? QStringLiteral(" %1 Items").arg(count) : QStringLiteral(" \"No Item\"");
    if (StatusPanel1->text() != items)
        StatusPanel1->setText(items);
}

void TMainForm::CenterOnMain(QWidget* box) const
{
    const QRect main = frameGeometry();
    // A box that is not shown yet has no frame; it will get one like the main window's.
    const QSize size = box->isVisible() ? box->frameGeometry().size()
                                        : box->size() + (frameGeometry().size() - this->size());
    // With the main frame 602 by 450 at (100, 50) and a box of 302 by 150, this gives (250, 200).
    // A box larger than the window gets a negative offset and is still centred.
    box->move((main.width() - size.width()) / 2 + main.left(),
              (main.height() - size.height()) / 2 + main.top());
}

void TMainForm::OptFontClick()
{
    const std::optional<QFont> font = m_dialogs->ChooseFont(this, ListView->font());
    if (!font)
        return;
    ListView->setFont(*font);
    SaveListView->setFont(*font);
    statusBar()->setFont(*font);
    StatusPanel0->setFont(*font);
    StatusPanel1->setFont(*font);
    // Must follow the font changes above, because the widths and the bar's height are measured
    // with the new font.
    FitColumns();
    UpdateStatusBar();
}

void TMainForm::HelpContentsClick()
{
    m_dialogs->OpenDocument(QUrl::fromLocalFile(HelpPagePath()));
}

void TMainForm::HelpAboutClick()
{
    TAboutBox box(this);
    // The list's top is relative to its page, so this is the height of the panel above it: a frame
    // at (100, 100) puts the box at about (150, 149).
    box.move(frameGeometry().left() + 50, frameGeometry().top() + ListView->geometry().top());
    box.exec();
}

void TMainForm::FileExitClick()
{
    close();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The frame is applied at the first show alone; later shows, such as after hiding the window,
    // must not move it back. The flag is set before the call so that a nested show event cannot
    // repeat it.
    if (!m_frameSettled) {
        m_frameSettled = true;
        ApplyFrameGeometry();
    }
    UpdateStatusBar();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    UpdateStatusBar();
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateStatusBar();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps Enter, from the main keys or the keypad, away from the view's own
    // handling. Other keys pass through, so moving about in the list still works.
    if (watched == ListView && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ListViewKeyPress(key->key());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// File > Exit arrives here through close(), just like the window's close button, so both save the
// settings and both can be refused.
void TMainForm::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

} // namespace harvix
