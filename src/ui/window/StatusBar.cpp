#include "ui/window/StatusBar.h"

#include "ui/lists/UrlListModel.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

namespace harvix {
namespace {

constexpr int kCountWidth = 50;

} // namespace

void FramePanel(QLabel* panel)
{
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    panel->setContentsMargins(2, 0, 2, 0);
}

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    m_formatPanel = new QLabel(this);
    m_countPanel = new QLabel(this);
    // The panels' texts are their names; these say what the texts are.
    m_formatPanel->setAccessibleDescription(tr("Output style"));
    m_countPanel->setAccessibleDescription(tr("Items in the Save list"));
    // Each part in a frame of its own, as a status bar's panels are, so that texts side by
    // side do not run together.
    for (QLabel* panel : {m_formatPanel, m_countPanel})
        FramePanel(panel);
    m_formatPanel->setFixedWidth(50);
    m_countPanel->setMinimumWidth(kCountWidth);
    setSizeGripEnabled(true);
    addWidget(m_formatPanel);
    addWidget(m_countPanel, 1);
}

void StatusBar::ApplyFont(const QFont& font)
{
    setFont(font);
    m_formatPanel->setFont(font);
    m_countPanel->setFont(font);
}

void StatusBar::Show(const QString& formatName, int saveCount)
{
    const QFontMetrics metrics(font());
    m_formatPanel->setFixedWidth(metrics.horizontalAdvance(formatName) + 9);
    setFixedHeight(metrics.height() + 7);
    if (m_formatPanel->text() != formatName)
        m_formatPanel->setText(formatName);
    const QString items =
        saveCount > 0 ? tr(" %1 Items").arg(GroupedNumber(static_cast<std::uint64_t>(saveCount)))
                      : tr(" \"No Item\"");
    if (m_countPanel->text() != items)
        m_countPanel->setText(items);
    // At least the design's width and as wide as its text, no wider: a panel that joins it (the
    // filter's count) takes the rest of the bar and never covers it.
    m_countPanel->setFixedWidth(std::max(kCountWidth, m_countPanel->sizeHint().width()));
}

QString StatusBar::PanelText(int panel) const
{
    // An index other than 0 gives the count panel; there is no range check.
    return (panel == 0 ? m_formatPanel : m_countPanel)->text();
}

int StatusBar::PanelWidth(int panel) const
{
    return (panel == 0 ? m_formatPanel : m_countPanel)->width();
}

} // namespace harvix
