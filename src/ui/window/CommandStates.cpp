/*
 * Works out afresh, on each trigger, which of the window's commands are enabled, so no handler has
 * to undo what another one set. Update reads the job runner, lists, page, selection and undo steps
 * live; only two flags are remembered between calls. The connected signals, Offer, SetSaveOffered
 * and PageChanged all end in Update.
 */
#include "ui/window/CommandStates.h"

#include "ui/jobs/JobRunner.h"
#include "ui/lists/RemovalUndo.h"
#include "ui/lists/UrlLists.h"
#include "ui/window/FileDrops.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTabWidget>

namespace harvix {

// Update already runs in here and dereferences the command pointers unchecked, so they must be
// filled in beforehand, and both views must have their models.
CommandStates::CommandStates(Commands commands, const UrlLists& lists, const QTabWidget& pages,
                             std::array<const QAbstractItemView*, 2> views, const JobRunner& jobs,
                             const RemovalUndo& undo, QObject* parent)
    : QObject(parent), m_commands(std::move(commands)), m_lists(lists), m_pages(pages),
      m_views(views), m_jobs(jobs), m_undo(undo)
{
    connect(&m_pages, &QTabWidget::currentChanged, this, &CommandStates::PageChanged);
    connect(&m_jobs, &JobRunner::Started, this, &CommandStates::Update);
    // The next file of a drop may already have started: Update asks the runner.
    connect(&m_jobs, &JobRunner::Finished, this, &CommandStates::Update);
    connect(&m_lists, &UrlLists::Changed, this, &CommandStates::Update);
    for (const QAbstractItemView* view : m_views)
        Watch(*view);
    Update();
}

void CommandStates::Watch(const QAbstractItemView& view)
{
    // QAbstractItemView::setModel creates a new selection model, so a model set later would go
    // unwatched.
    connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CommandStates::Update);
    for (auto change : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(view.model(), change, this, &CommandStates::Update);
    // A reset clears the selection without emitting selectionChanged.
    connect(view.model(), &QAbstractItemModel::modelReset, this, &CommandStates::Update);
}

void CommandStates::Offer()
{
    m_offered = true;
    Update();
}

void CommandStates::SetSaveOffered(bool offered)
{
    m_saveOffered = offered;
    Update();
}

void CommandStates::PageChanged()
{
    m_offered = false;
    Update();
}

void CommandStates::Update()
{
    const bool idle = !m_jobs.Running();
    const bool savePage = m_pages.currentIndex() == 1;
    const bool hasItems = !(savePage ? m_lists.Save() : m_lists.Found()).Empty();
    const bool selected = m_views[savePage ? 1 : 0]->selectionModel()->hasSelection();
    const Commands& c = m_commands;

    for (QWidget* panel : c.panels)
        panel->setEnabled(idle);
    c.drops->SetAccepting(idle);
    c.saveButton->setEnabled(m_saveOffered);
    c.save->setEnabled(idle && m_saveOffered);
    // Looks at the Found list whichever page is shown, unlike hasItems.
    c.clear->setEnabled(idle && !m_lists.Found().Empty());
    for (QAction* action : {c.open, c.openRecent, c.saveTo, c.tally})
        action->setEnabled(idle);
    c.outputStyles->setEnabled(idle);
    c.undo->setEnabled(idle && m_undo.CanUndo());
    c.all->setEnabled(idle && m_offered && hasItems);
    // m_offered outlasts a job: with a row still selected and the same page shown, this goes off
    // at the start and on again at the end.
    c.single->setEnabled(idle && m_offered && selected);
    c.property->setEnabled(idle && m_offered && selected);
}

} // namespace harvix
