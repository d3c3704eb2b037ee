/*
 * Builds the window's menus once, in the constructor, and afterwards changes only captions and
 * check marks. The actions stay in one Commands struct, which the other methods read and Get()
 * hands out for connecting. A chosen output format goes out as the FormatChosen signal, and
 * CheckFormat sets the mark from outside; the reading rules have no signal of their own here and
 * are read from their check marks whenever Rules() is called.
 */
#include "ui/window/MainMenus.h"

#include "core/output/FormatWords.h"
#include "core/output/OutputFormat.h"
#include "ui/common/DisplayText.h"
#include "ui/window/PopupEntry.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace harvix {
namespace {

// Returns the object with its own type, so that an entry can be made, named and stored in one
// expression.
template <typename Object> Object* Named(Object* object, const char* name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

QAction* Checkable(QAction* action)
{
    action->setCheckable(true);
    return action;
}

} // namespace

// The order of the calls is the order of the entries on screen, so a new entry goes where it is to
// be seen.
MainMenus::MainMenus(QMenuBar& bar, QWidget& window, const Borrowed& borrowed,
                     const OutputFormat& inForce)
    : QObject(&window)
{
    Commands& c = m_commands;
    bar.setObjectName(QStringLiteral("MainMenu"));
    c.file = Named(bar.addMenu(tr("&File")), "MenuFile");
    c.create = Named(c.file->addAction(tr("&Create")), "Create1");
    Named(c.file->addSeparator(), "N4");
    c.clear = Named(c.file->addAction(tr("C&lear")), "FileClear");
    c.open = Named(c.file->addAction(tr("&Open...")), "FileOpen");
    c.open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    c.openRecent = Named(c.file->addMenu(tr("Open &Recent")), "FileOpenRecent");
    c.saveTo = Named(c.file->addAction(tr("Save &To...")), "FileSaveTo");
    c.saveTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    c.save = Named(c.file->addAction(tr("&Save")), "FileSave");
    c.save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Named(c.file->addSeparator(), "N2");
    c.exit = Named(c.file->addAction(tr("E&xit")), "FileExit");
    c.exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    c.item = Named(bar.addMenu(tr("&Item")), "MenuItem");
    c.single = Named(c.item->addAction(tr("&Add")), "ItemSingle");
    c.all = Named(c.item->addAction(tr("Add Al&l")), "ItemAll");
    c.property = Named(c.item->addAction(tr("&Property")), "ItemProperty");
    // Delete, Delete All and Clear can be taken back, the last first.
    c.undo = Named(c.item->addAction(tr("&Undo")), "ItemUndo");
    c.undo->setShortcut(QKeySequence::Undo);
    c.item->addSeparator();
    // A menu does not take ownership of an action inserted this way: the borrowed ones still
    // belong to whoever made them.
    c.item->addAction(borrowed.filter);
    c.item->addAction(borrowed.browser);

    c.option = Named(bar.addMenu(tr("&Option")), "N3");
    c.font = Named(c.option->addAction(tr("&Font")), "OptFont");
    QMenu* outputStyle = Named(c.option->addMenu(tr("&Output Style")), "OptOutStyle");
    // One entry per registered format; exactly one is checked, the one in force.
    c.outputStyles = new QActionGroup(this);
    c.outputStyles->setExclusive(true);
    // The format pointers are kept in the connections below, so the registered formats must
    // outlive the menus.
    for (const OutputFormat* format : OutputFormats()) {
        QAction* action = outputStyle->addAction(QCoreApplication::translate(
            kFormatWordsContext, std::string(format->MenuText()).c_str()));
        action->setObjectName(ToDisplay(std::string(format->MenuObjectName())));
        // Compares addresses, not names: inForce must be the registered object itself, as an equal
        // copy would leave every entry unchecked.
        Checkable(action)->setChecked(format == &inForce);
        c.outputStyles->addAction(action);
        // Listens to triggered, not toggled: setChecked, as CheckFormat calls it, does not emit
        // triggered, so setting the mark from code never reports a choice.
        connect(action, &QAction::triggered, this, [this, format] { emit FormatChosen(format); });
    }
    // Off, as Harvix always was: only "http://" starts an address.
    c.https = Checkable(Named(c.option->addAction(tr("Include &https://")), "OptHttps"));
    c.fullUrls = Checkable(Named(c.option->addAction(tr("F&ull Addresses")), "OptFullUrls"));
    c.cleanUrls = Checkable(Named(c.option->addAction(tr("&Clean Addresses")), "OptCleanUrls"));
    c.everyUrl =
        Checkable(Named(c.option->addAction(tr("&Every Address on a Line")), "OptEveryAddress"));
    c.asText =
        Checkable(Named(c.option->addAction(tr("Read Binary Files as &Text")), "OptBinaryAsText"));
    c.tally = Checkable(Named(c.option->addAction(tr("&Show Count and Origin")), "OptCountOrigin"));
    c.option->addAction(borrowed.hosts);

    QMenu* help = Named(bar.addMenu(tr("&Help")), "Help1");
    c.contents = Named(help->addAction(tr("&Contents")), "HelpContents");
    c.contents->setShortcut(QKeySequence(Qt::Key_F1));
    Named(help->addSeparator(), "N1");
    c.about = Named(help->addAction(tr("&About...")), "HelpAbout");

    c.popup = Named(new QMenu(&window), "PopupMenu");
    AddPopupEntry(*c.popup, *c.single, "PopSingle");
    AddPopupEntry(*c.popup, *c.all, "PopAll");
    // The default entry matches the double click in the list, which opens the property box too.
    c.popup->setDefaultAction(AddPopupEntry(*c.popup, *c.property, "PopProperty"));
    c.popup->addAction(borrowed.popBrowser);
}

// Only the captions change. The same two actions serve both pages, so what is connected to them
// has to tell the pages apart.
void MainMenus::ShowPage(bool savePage)
{
    m_commands.single->setText(savePage ? tr("&Delete") : tr("&Add"));
    m_commands.all->setText(savePage ? tr("Delete Al&l") : tr("Add Al&l"));
}

void MainMenus::CheckFormat(const OutputFormat& format)
{
    // Entries are found by the object name given to them in the constructor, so two formats must
    // not share one.
    const QString name = ToDisplay(std::string(format.MenuObjectName()));
    for (QAction* action : m_commands.outputStyles->actions())
        action->setChecked(action->objectName() == name);
}

void MainMenus::PopUpOver(QAbstractItemView& view)
{
    // The view emits this signal only under the Qt::CustomContextMenu policy, which it must
    // therefore have. The position is in the viewport's coordinates, hence the mapping through the
    // viewport. Call this once for each view, since every call adds a connection.
    connect(&view, &QWidget::customContextMenuRequested, this, [this, &view](const QPoint& at) {
        m_commands.popup->popup(view.viewport()->mapToGlobal(at));
    });
}

UrlRules MainMenus::Rules() const
{
    const Commands& c = m_commands;
    // The flags go in by position and are all bool, so their order must follow the members of
    // UrlRules; a swapped pair would still compile.
    return UrlRules{c.https->isChecked(), c.fullUrls->isChecked(), c.cleanUrls->isChecked(),
                    c.everyUrl->isChecked(), c.asText->isChecked()};
}

// The same actions that Rules() reads, in the same order; a new rule belongs in both.
std::vector<QAction*> MainMenus::RuleEntries() const
{
    const Commands& c = m_commands;
    return {c.https, c.fullUrls, c.cleanUrls, c.everyUrl, c.asText};
}

} // namespace harvix
