#include "ui/output/FolderBox.h"

#include "core/settings/IniSettings.h"
#include "core/settings/SettingsPath.h"
#include "ui/common/DialogHost.h"
#include "ui/common/DisplayText.h"
#include "ui/common/ErrorText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>

namespace harvix {

// Sizes here are the box's inside (width(), height()), not its frame: Qt knows the frame only
// once the window manager has decorated a shown window, and the box is sized before it is shown.
// Opening, resizing and storing all use the same measure, so a stored size comes back exactly.

FolderBox::FolderBox(QWidget* parent, std::string settingsPath, const QString& startFolder,
                     DialogHost& dialogs)
    : QDialog(parent), m_settingsPath(std::move(settingsPath)), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FolderBox"));
    setWindowTitle(tr("Select a Folder"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(kMinimumSize);
    resize(356, 340);

    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setReadOnly(true);
    m_model->setRootPath(QStringLiteral("/"));

    m_folderView = new QTreeView(this);
    m_folderView->setObjectName(QStringLiteral("FolderView"));
    m_folderView->setAccessibleName(tr("Folders"));
    m_folderView->setModel(m_model);
    m_folderView->setGeometry(15, 15, 313, 257);
    m_folderView->setHeaderHidden(true);
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_folderView->hideColumn(column);
    // "/" is the one top entry; like the desktop at the top of a shell tree it gets no branch
    // button of its own.
    m_folderView->setRootIsDecorated(false);
    m_folderView->setIndentation(19);
    m_folderView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_folderView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_folderView->expand(m_model->index(QStringLiteral("/")));

    m_okButton = new QPushButton(tr("OK"), this);
    m_okButton->setObjectName(QStringLiteral("OkBtn"));
    m_okButton->setGeometry(170, 282, 75, 25);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("CancelBtn"));
    m_cancelButton->setGeometry(255, 282, 75, 25);
    m_cancelButton->setAutoDefault(false);
    connect(m_okButton, &QPushButton::clicked, this, &FolderBox::OkBtnClick);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Folders are read in the background, and the rows above the chosen folder arrive and are
    // sorted after it was scrolled to: keep it in view until the user acts in the tree, so that
    // folders the user opens later do not pull the view back.
    const auto keepInView = [this] {
        if (m_keepInView && m_folderView->currentIndex().isValid())
            m_folderView->scrollTo(m_folderView->currentIndex());
    };
    connect(m_model, &QFileSystemModel::directoryLoaded, this, keepInView);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, keepInView);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, keepInView);
    m_folderView->installEventFilter(this);
    m_folderView->viewport()->installEventFilter(this);
    for (QScrollBar* bar : {m_folderView->verticalScrollBar(), m_folderView->horizontalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this, [this] { m_keepInView = false; });

    FormCreate(startFolder);
}

QSize FolderBox::OpeningSize(const std::string& settingsPath, QSize mainSize)
{
    const IniSettings ini(settingsPath);
    // Never smaller than the box can be used at: a stored 0 x 0 would open an invisible box
    // and be stored again.
    const int width =
        std::min(ini.ReadInteger("FolderBox", "Width", mainSize.width() / 2), mainSize.width());
    const int height =
        std::min(ini.ReadInteger("FolderBox", "Height", mainSize.height() / 2), mainSize.height());
    return {std::max(width, kMinimumSize.width()), std::max(height, kMinimumSize.height())};
}

void FolderBox::FormCreate(const QString& startFolder)
{
    // Without a target, a copy run from its folder starts there; an installed copy at home,
    // as its program folder is no place for the user's files.
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (!SelectPath(startFolder))
        SelectPath(IsInstalledProgramFolder(ToBytes(programFolder)) ? QDir::homePath()
                                                                    : programFolder);
}

bool FolderBox::SelectPath(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return false;
    // The model answers for any existing path at once, building the branches down to it; their
    // other entries follow in the background.
    const QModelIndex index = m_model->index(QDir::cleanPath(info.absoluteFilePath()));
    if (!index.isValid())
        return false;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        m_folderView->expand(parent);
    m_folderView->setCurrentIndex(index);
    m_folderView->scrollTo(index);
    return true;
}

QString FolderBox::SelectedPath() const
{
    const QModelIndexList selected = m_folderView->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return {};
    return m_model->filePath(selected.constFirst());
}

void FolderBox::FormResize()
{
    const int w = width();
    const int h = height();
    m_folderView->resize(w - 40, h - 80);
    m_cancelButton->move(w - 100, h - 58);
    m_okButton->move(m_cancelButton->x() - 85, m_cancelButton->y());
}

void FolderBox::OkBtnClick()
{
    emit FolderChosen(SelectedPath());
    accept();
}

bool FolderBox::FormCloseQuery()
{
    IniSettings ini(m_settingsPath);
    Expected<void> written = ini.WriteInteger("FolderBox", "Width", width());
    if (written)
        written = ini.WriteInteger("FolderBox", "Height", height());
    if (!written) {
        m_dialogs.ShowError(this, ErrorText(written.error()));
        // The cause may be beyond the user's reach (a read-only file, a full disk): the box
        // must not trap them.
        return m_dialogs.AskYesNo(this, tr("Close without saving the settings?"));
    }
    return true;
}

void FolderBox::done(int result)
{
    if (!FormCloseQuery())
        return;
    QDialog::done(result);
}

void FolderBox::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

bool FolderBox::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        m_keepInView = false;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void FolderBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Until now the tree had no size to scroll in.
    if (m_folderView->currentIndex().isValid())
        m_folderView->scrollTo(m_folderView->currentIndex());
}

} // namespace harvix
