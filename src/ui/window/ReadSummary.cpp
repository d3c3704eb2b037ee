#include "ui/window/ReadSummary.h"

#include "core/platform/FileQueries.h"
#include "core/platform/FolderWalk.h"
#include "ui/common/DisplayText.h"
#include "ui/lists/UrlListModel.h"
#include "ui/window/StatusBar.h"

#include <QLabel>
#include <QStatusBar>

namespace harvix {

ReadSummary::ReadSummary(const UrlListModel& found, QStatusBar& bar, int shownMs, QObject* parent)
    : QObject(parent), m_found(found), m_bar(bar), m_shownMs(shownMs)
{
}

std::uint64_t ReadSummary::Seen() const
{
    // Each listed address counts where it was seen, so what a read added to the counts is
    // what it found, the addresses listed before included.
    std::uint64_t seen = 0;
    for (const ListItem& item : m_found.Items())
        seen += item.count;
    return seen;
}

void ReadSummary::Begin(const std::string& path)
{
    End();
    m_active = true;
    m_dropped = false;
    m_path = path;
    m_listed = m_found.Count();
    m_seen = Seen();
    m_notes.clear();
}

void ReadSummary::Note(const QString& text)
{
    if (m_active)
        m_notes << text;
    else
        m_bar.showMessage(text, m_shownMs);
}

void ReadSummary::Drop()
{
    // Below a folder one file may fail and the others still count.
    if (m_active && !IsFolder(m_path))
        m_dropped = true;
}

void ReadSummary::Cancel()
{
    m_dropped = true;
}

void ReadSummary::End()
{
    if (!m_active)
        return;
    m_active = false;
    // A notice (a file cut short while read, an address left out) matters more than the
    // counts: it stands alone.
    QStringList parts = m_notes;
    if (!m_dropped && parts.isEmpty()) {
        std::string name = FileNamePart(m_path);
        const QString shown = ToDisplay(name.empty() ? m_path : name);
        const std::uint64_t seen = Seen();
        const std::uint64_t found = seen > m_seen ? seen - m_seen : 0;
        const int added = std::max(0, m_found.Count() - m_listed);
        if (found == 0 && added == 0)
            parts << tr("%1: no addresses").arg(shown);
        else
            parts << tr("%1: %2 addresses, %3 new")
                         .arg(shown, GroupedNumber(std::max<std::uint64_t>(found, added)),
                              GroupedNumber(static_cast<std::uint64_t>(added)));
    }
    if (!m_notes.isEmpty()) {
        m_bar.showMessage(parts.join(QStringLiteral("; ")), m_shownMs);
        return;
    }
    if (parts.isEmpty())
        return;
    // A part of its own beside the style and the count, which stay in sight, until the next
    // read says more.
    if (m_panel == nullptr) {
        m_panel = new QLabel(&m_bar);
        m_panel->setObjectName(QStringLiteral("ReadPanel"));
        m_panel->setAccessibleDescription(tr("What the last read found"));
        FramePanel(m_panel);
        // The rest of the bar, cut at its end where the window is narrow.
        m_panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_bar.addWidget(m_panel, 1);
    }
    m_panel->setText(parts.join(QStringLiteral("; ")));
    m_panel->show();
}

} // namespace harvix
