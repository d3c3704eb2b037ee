/*
 * Builds one page from the names and label it is given: a panel of fixed height above a list view.
 * The constructor makes the field and the view, and each later AddButton call extends the panel's
 * row and the tab order together, using m_lastInPanel to know where the chain ends.
 */
#include "ui/window/ListPage.h"

#include "ui/lists/UrlListView.h"
#include "ui/window/PanelLayout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace harvix {

ListPage::ListPage(const Names& names, const QString& label, UrlListProxy& rows, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QLatin1String(names.page));
    m_panel = new QWidget(this);
    m_panel->setObjectName(QLatin1String(names.panel));
    m_panelLayout = new PanelLayout(m_panel);
    m_panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // the view takes the rest
    auto* caption = new QLabel(label, m_panel);
    caption->setObjectName(QLatin1String(names.label));
    m_panelLayout->addWidget(caption);
    m_field = new QLineEdit(m_panel);
    m_field->setObjectName(QLatin1String(names.field));
    m_field->setAccessibleName(label);
    m_panelLayout->addWidget(m_field);
    caption->setBuddy(m_field);

    m_view = new UrlListView(rows, this);
    m_view->setObjectName(QLatin1String(names.view));
    // AddButton links from here, so the first button follows the field.
    m_lastInPanel = m_field;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panel);
    layout->addWidget(m_view);
}

QPushButton* ListPage::AddButton(const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, m_panel);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    m_panelLayout->addWidget(button);
    // Tab goes as the eye does: the field, the buttons, then the list below them.
    QWidget::setTabOrder(m_lastInPanel, button);
    // Linking to the view again keeps it last: after button A the order is field, A, view; adding
    // B makes it field, A, B, view.
    QWidget::setTabOrder(button, m_view);
    m_lastInPanel = button;
    return button;
}

} // namespace harvix
