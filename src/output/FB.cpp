#include "output/FB.h"

#include "platform/FileQueries.h"
#include "shell/IniSettings.h"
#include "shell/Main.h"
#include "shell/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

namespace harvix {

// Sizes here are the box's inside (width(), height()), not its frame: Qt knows the frame only
// once the window manager has decorated a shown window, and the box is sized before it is shown.
// Opening, resizing and storing all use the same measure, so a stored size comes back exactly.

TFolderBox::TFolderBox(TMainForm& form) : QDialog(&form), m_form(form)
{
    setWindowTitle(QStringLiteral("Select a Folder"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    resize(356, 340);

    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setReadOnly(true);
    m_model->setRootPath(QStringLiteral("/"));

    FolderView = new QTreeView(this);
    FolderView->setObjectName(QStringLiteral("FolderView"));
    FolderView->setModel(m_model);
    FolderView->setGeometry(15, 15, 313, 257);
    FolderView->setHeaderHidden(true);
    for (int column = 1; column < m_model->columnCount(); ++column)
        FolderView->hideColumn(column);
    // "/" is the one top entry; like the desktop at the top of a shell tree it gets no branch
    // button of its own.
    FolderView->setRootIsDecorated(false);
    FolderView->setIndentation(19);
    FolderView->setSelectionMode(QAbstractItemView::SingleSelection);
    FolderView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FolderView->expand(m_model->index(QStringLiteral("/")));

    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setGeometry(170, 282, 75, 25);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setGeometry(255, 282, 75, 25);
    CancelBtn->setAutoDefault(false);
    connect(OkBtn, &QPushButton::clicked, this, &TFolderBox::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Folders are read in the background; while the branches above the chosen folder fill in,
    // keep it in view. Folders the user opens later do not pull the view back.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        if (m_initialPath.isEmpty() || SelectedPath() != m_initialPath)
            return;
        if (loaded == QStringLiteral("/") || m_initialPath.startsWith(loaded + QLatin1Char('/')))
            FolderView->scrollTo(FolderView->currentIndex());
    });

    FormCreate();
}

void TFolderBox::FormCreate()
{
    const std::string target = m_form.Edit2Text();
    if (IsExistingFolder(target))
        SelectPath(ToDisplay(target));
    else
        SelectPath(ProgramFolder());
    m_initialPath = SelectedPath();
}

bool TFolderBox::SelectPath(const QString& path)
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
        FolderView->expand(parent);
    FolderView->setCurrentIndex(index);
    FolderView->scrollTo(index);
    return true;
}

QString TFolderBox::SelectedPath() const
{
    const QModelIndexList selected = FolderView->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return {};
    return m_model->filePath(selected.constFirst());
}

void TFolderBox::FormResize()
{
    const int w = width();
    const int h = height();
    FolderView->resize(w - 40, h - 80);
    CancelBtn->move(w - 100, h - 58);
    OkBtn->move(CancelBtn->x() - 85, CancelBtn->y());
}

void TFolderBox::OkBtnClick()
{
    m_form.Edit2->setText(SelectedPath());
    // Again even when the text did not change: the folder may have appeared since.
    m_form.Edit2Change();
    accept();
}

bool TFolderBox::FormCloseQuery()
{
    IniSettings ini(m_form.SettingsPath());
    std::string error = ini.WriteInteger("FolderBox", "Width", width());
    if (error.empty())
        error = ini.WriteInteger("FolderBox", "Height", height());
    if (!error.empty()) {
        m_form.ShowError(error);
        return false;
    }
    return true;
}

void TFolderBox::done(int result)
{
    if (!FormCloseQuery())
        return;
    QDialog::done(result);
}

void TFolderBox::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TFolderBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Until now the tree had no size to scroll in.
    if (FolderView->currentIndex().isValid())
        FolderView->scrollTo(FolderView->currentIndex());
}

} // namespace harvix
