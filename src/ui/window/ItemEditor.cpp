#include "ui/window/ItemEditor.h"

#include "core/output/DesktopShortcut.h"
#include "core/output/OutputFormat.h"
#include "ui/common/DialogHost.h"
#include "ui/common/DisplayText.h"
#include "ui/common/ErrorText.h"
#include "ui/common/WindowPlacement.h"
#include "ui/jobs/JobRunner.h"
#include "ui/lists/UrlListModel.h"
#include "ui/lists/UrlListView.h"
#include "ui/lists/UrlLists.h"
#include "ui/propertybox/PropertyBox.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTabWidget>

namespace harvix {

ItemEditor::ItemEditor(UrlLists& lists, const JobRunner& jobs, DialogHost& dialogs,
                       const Context& context, QWidget& window)
    : QObject(&window), m_lists(lists), m_jobs(jobs), m_dialogs(dialogs), m_context(context),
      m_window(window)
{
    m_context.views[0]->installEventFilter(this);
}

std::string ItemEditor::DesktopFolder() const
{
    if (!m_desktopFolder.empty())
        return m_desktopFolder;
    return ToBytes(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

void ItemEditor::EditAtPointer()
{
    Edit(QCursor::pos() - QPoint(50, 50));
}

void ItemEditor::Edit(const QPoint& topLeft)
{
    const bool savePage = m_context.pages->currentIndex() == 1;
    UrlListView& view = *m_context.views[savePage ? 1 : 0];
    const int row = view.CurrentItem();
    // A double click or Return in the list reaches here while a job runs, the list staying live.
    if (row < 0 || m_jobs.Running())
        return;
    const ListItem& item = view.Model().Item(row);
    const bool named = m_lists.Named();
    PropertyBox box(&m_window, named ? PropertyMode::NameAndUrl : PropertyMode::UrlOnly, {}, {},
                    &m_dialogs);
    box.SetItem(item.caption, m_lists.UrlOf(item));
    // Beside the columns, so that with them off the box keeps its first layout.
    if (item.HasTally() && m_context.tally->isChecked()) {
        const UrlListModel& model = view.Model();
        box.ShowTally(model.CountText(item), model.FirstSeenText(item));
    }
    if (CanPlaceWindows())
        box.move(topLeft);
    // OK without an edit changes nothing, not even the list's order.
    if (box.exec() != QDialog::Accepted || (!box.NameChanged() && !box.UrlChanged()))
        return;
    m_lists.EditItem(savePage ? UrlLists::Which::Save : UrlLists::Which::Found, row,
                     box.NameBytes(), box.UrlBytes());
    // The edited item stays the one selected, wherever the list's order put it.
    view.SelectRow(row);
}

void ItemEditor::CreateShortcut()
{
    PropertyBox box(&m_window, PropertyMode::Create, {}, {}, &m_dialogs);
    box.setWindowTitle(tr("Create a URL ShortCut!"));
    // Written on OK, so that on a failure the box stays open with what was typed.
    std::string renamedTo;
    box.SetAcceptCheck([this, &renamedTo](const QString& name, const QString& url) {
        const Expected<std::string> created = CreateDesktopShortcut(
            DesktopFolder(), ToBytes(name), ToBytes(url), m_lists.Format().DesktopLinkKind());
        if (!created)
            return ErrorText(created.error());
        renamedTo = created.value();
        return QString();
    });
    CenterOver(box, m_window);
    // The file of that name is the user's and stays: the shortcut they will look for is not it.
    if (box.exec() == QDialog::Accepted && !renamedTo.empty())
        m_dialogs.ShowInformation(
            &m_window,
            tr("A file of that name was there already; the shortcut was saved as \"%1\".")
                .arg(ToDisplay(renamedTo)));
}

bool ItemEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QRect main = m_window.frameGeometry();
            Edit(QPoint(main.left() + 80, main.top() + m_context.foundPanel->height() + 100));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace harvix
