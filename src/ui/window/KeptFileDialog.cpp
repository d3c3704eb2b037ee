#include "ui/window/KeptFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <QWidget>

namespace harvix {
namespace {

// Where Qt's file dialogs were last (they keep it in their own settings), else the working
// folder: where a dialog made without a folder opens.
QString StartFolder()
{
    const QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
    const QString last = qt.value(QStringLiteral("FileDialog/lastVisited")).toUrl().toLocalFile();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::currentPath();
}

} // namespace

KeptFileDialog::KeptFileDialog(QWidget& window, const QString& title)
    : QObject(&window), m_folder(StartFolder())
{
    // Made on the root folder (a few entries, hardly ever changing) rather than the working
    // folder, which may be a busy one; then it lists nothing until it is shown.
    m_dialog = new QFileDialog(&window, title, QDir::rootPath());
    Park();
}

KeptFileDialog::~KeptFileDialog()
{
    // Made before the dialog, this goes before it, while the window is closing.
    if (m_dialog && !m_showing)
        m_dialog->setDirectory(m_folder);
}

void KeptFileDialog::SetFolder(const QString& folder)
{
    m_folder = folder;
    if (m_showing)
        m_dialog->setDirectory(folder);
    else if (Pointed())
        Park(); // pointed at a folder before: this one comes later
}

bool KeptFileDialog::Pointed() const
{
    // Parked, it shows no folder: its directory is the working one, ".".
    return m_dialog->directory().path() != QLatin1String(".");
}

void KeptFileDialog::Point()
{
    m_showing = true;
    // Pointed at a folder directly while hidden (through Dialog()): that is where it opens.
    if (Pointed())
        m_folder = m_dialog->directory().absolutePath();
    if (!QFileInfo(m_folder).isDir())
        m_folder = QDir::currentPath(); // gone since
    m_dialog->setDirectory(m_folder);
}

void KeptFileDialog::Park()
{
    if (m_showing)
        m_folder = m_dialog->directory().absolutePath();
    m_showing = false;
    // The computer's drives: a list of one on Linux, and no folder to watch.
    m_dialog->setDirectory(QString());
}

} // namespace harvix
