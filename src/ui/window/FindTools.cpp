#include "ui/window/FindTools.h"

#include "ui/common/OpenInBrowser.h"
#include "ui/lists/FilterBar.h"
#include "ui/lists/HostsPanel.h"
#include "ui/lists/UrlListModel.h"
#include "ui/lists/UrlListProxy.h"
#include "ui/lists/UrlListView.h"
#include "ui/window/StatusBar.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>

namespace harvix {

namespace {

// The layout that holds `widget`, and its place there.
std::pair<QBoxLayout*, int> PlaceOf(QWidget* widget)
{
    // A widget without a parent, or whose parent has no box layout, gives null and -1, so callers
    // test the layout before inserting. A list inside the splitter is such a case.
    QWidget* parent = widget->parentWidget();
    auto* layout = parent ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr;
    return {layout, layout ? layout->indexOf(widget) : -1};
}

} // namespace

FindTools::FindTools(UrlLists& lists, std::array<UrlListView*, 2> views, QTabWidget& pages,
                     QStatusBar& statusBar, DialogHost& dialogs, QWidget* window)
    : QObject(window), m_lists(lists), m_views(views), m_pages(pages), m_statusBar(statusBar),
      m_dialogs(dialogs), m_window(window), m_filterAction(new QAction(tr("&Filter…"), this)),
      m_browserAction(new QAction(tr("Open in &Browser"), this)),
      m_popBrowser(new QAction(tr("Open in &Browser"), this)),
      m_hostsAction(new QAction(tr("Hosts &Panel"), this))
{
    m_filterAction->setObjectName(QStringLiteral("ItemFilter"));
    m_browserAction->setObjectName(QStringLiteral("ItemBrowser"));
    m_popBrowser->setObjectName(QStringLiteral("PopBrowser"));
    m_hostsAction->setObjectName(QStringLiteral("OptHosts"));
    m_filterAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_browserAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    m_hostsAction->setCheckable(true);
    connect(m_filterAction, &QAction::triggered, this, &FindTools::OpenFilter);
    connect(m_browserAction, &QAction::triggered, this, &FindTools::OpenInBrowser);
    connect(m_popBrowser, &QAction::triggered, this, &FindTools::OpenInBrowser);
    connect(m_hostsAction, &QAction::toggled, this, &FindTools::ShowHosts);
    connect(&m_pages, &QTabWidget::currentChanged, this, &FindTools::ShowCounts);
    connect(&m_lists, &UrlLists::Changed, this, [this](UrlLists::Which which) {
        // Not hidden rather than visible: the panel views the list's addresses, and must not
        // outlast a change of them even while the window is out of sight.
        if (which == UrlLists::Which::Found && m_hosts && !m_hosts->isHidden())
            m_hosts->Rebuild();
        ShowCounts();
    });
    connect(&m_lists, &UrlLists::FormatChanged, this, &FindTools::ShowCounts);
}

int FindTools::Current() const
{
    // Any index but 1, including the -1 of an empty tab widget, counts as page 0, so the result
    // can index the arrays unchecked.
    return m_pages.currentIndex() == 1 ? 1 : 0;
}

FilterBar& FindTools::Bar(int page)
{
    // A reference to the array slot: the assignment below is what makes the next call return this
    // same field.
    FilterBar*& bar = m_bars[static_cast<std::size_t>(page)];
    if (bar)
        return *bar;
    // Above the list, or above the list and the hosts panel.
    QWidget* list = page == 0 && m_split ? static_cast<QWidget*>(m_split)
                                         : m_views[static_cast<std::size_t>(page)];
    const auto [layout, at] = PlaceOf(list);
    bar = new FilterBar(list->parentWidget());
    bar->setObjectName(page == 0 ? QStringLiteral("FoundFilter") : QStringLiteral("SaveFilter"));
    // Taking the list's own index pushes the list down by one. In a ListPage the view is at 1, so
    // the field becomes 1 and the view 2; a splitter made later takes 2 and stays below the field.
    if (layout)
        layout->insertWidget(at, bar);
    connect(bar, &FilterBar::Changed, this, [this, page] { ApplyFilter(page); });
    connect(bar, &FilterBar::Closed, this, [this, page] {
        m_views[static_cast<std::size_t>(page)]->setFocus(Qt::ShortcutFocusReason);
    });
    connect(bar, &FilterBar::ToList, this, [this, page] { GoToList(page); });
    return *bar;
}

void FindTools::OpenFilter()
{
    Bar(Current()).Open();
}

void FindTools::ApplyFilter(int page)
{
    UrlListView& view = *m_views[static_cast<std::size_t>(page)];
    const int current = view.CurrentItem();
    ListFilter filter;
    if (FilterBar* bar = m_bars[static_cast<std::size_t>(page)]) {
        filter.text = bar->Text();
        filter.regex = bar->IsRegex();
    }
    if (page == 0 && m_hosts && m_hosts->isVisible())
        filter.hosts = m_hosts->SelectedHosts();
    m_lists.SetFilter(WhichOf(page), filter);
    // The item the user was on stays current when it is still shown.
    if (current >= 0 && view.Shows(current))
        view.SelectRow(current);
    ShowCounts();
}

void FindTools::GoToList(int page)
{
    UrlListView& view = *m_views[static_cast<std::size_t>(page)];
    view.setFocus(Qt::ShortcutFocusReason);
    // An existing selection is left alone; otherwise the first row becomes current, so the arrow
    // keys have a starting point. An empty list only gets the focus.
    if (!view.selectionModel()->hasSelection() && view.model()->rowCount() > 0)
        view.setCurrentIndex(view.model()->index(0, 0));
}

void FindTools::OpenInBrowser()
{
    const UrlListView& view = *m_views[static_cast<std::size_t>(Current())];
    QByteArrayList addresses;
    for (const int item : view.SelectedItems()) {
        const std::string_view url = m_lists.UrlOf(view.Model().Item(item)).View();
        // This constructor copies the bytes, so the addresses don't depend on the list's storage
        // afterwards.
        addresses << QByteArray(url.data(), static_cast<qsizetype>(url.size()));
    }
    // The qualifier is needed: inside the class the bare name finds this member, which takes no
    // arguments.
    harvix::OpenInBrowser(addresses, m_dialogs, m_window);
}

void FindTools::ShowHosts(bool show)
{
    if (show && !m_hosts) {
        // The Found list and the panel share its place, the list first.
        UrlListView* found = m_views[0];
        const auto [layout, at] = PlaceOf(found);
        m_split = new QSplitter(Qt::Horizontal, found->parentWidget());
        m_split->setObjectName(QStringLiteral("HostsSplitter"));
        m_split->setChildrenCollapsible(false);
        if (layout)
            layout->insertWidget(at, m_split, 1);
        m_hosts = new HostsPanel(m_lists);
        m_split->addWidget(found);
        m_split->addWidget(m_hosts);
        m_split->setStretchFactor(0, 3);
        m_split->setStretchFactor(1, 1);
        // At first two fifths of the place, room for the counts and most host names: from the
        // views' own size hints the panel would start a few characters wide. The values only
        // give the proportion.
        m_split->setSizes({30000, 20000});
        m_split->show();
        connect(m_hosts, &HostsPanel::SelectedHostsChanged, this, [this] { ApplyFilter(0); });
    }
    if (!m_hosts)
        return;
    m_hosts->setVisible(show);
    if (show) {
        m_hosts->Rebuild();
    } else {
        // Off, the panel filters nothing and keeps nothing: the hosts are let go.
        m_hosts->Release();
    }
    ApplyFilter(0);
}

void FindTools::ShowCounts()
{
    const int page = Current();
    const UrlListView& view = *m_views[static_cast<std::size_t>(page)];
    if (!view.Rows().Filtered()) {
        if (m_shownPanel)
            m_shownPanel->hide();
        return;
    }
    if (!m_shownPanel) {
        m_shownPanel = new QLabel(&m_statusBar);
        m_shownPanel->setObjectName(QStringLiteral("ShownPanel"));
        FramePanel(m_shownPanel);
        m_shownPanel->setAccessibleDescription(tr("Rows the filter shows"));
        // The rest of the bar, cut at its end where the window is narrow: the window keeps its
        // size.
        m_shownPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_statusBar.addWidget(m_shownPanel, 1);
    }
    // Add All and Delete All take what is shown: the panel says so.
    const QString shown =
        tr("%1 of %2 shown")
            .arg(GroupedNumber(view.Rows().rowCount()), GroupedNumber(view.Model().Count()));
    m_shownPanel->setText(page == 0 ? tr("%1; Add All adds these").arg(shown)
                                    : tr("%1; Delete All deletes these").arg(shown));
    m_shownPanel->show();
    // What a read found is older news than what the filter shows now: the count takes its room.
    if (auto* read = m_statusBar.findChild<QLabel*>(QStringLiteral("ReadPanel")))
        read->hide();
}

} // namespace harvix
