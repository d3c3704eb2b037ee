/*
 * Lays out a page with a fixed-height panel of label, field and buttons above a list view. The
 * panel's widgets are placed by hand, so the owner calls AddButton for each button, then Finish,
 * which hands them to a GrowingField.
 */
#include "ui/window/ListPage.h"

#include "ui/lists/UrlListView.h"
#include "ui/window/GrowingField.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace harvix {
namespace {

// The places inside a panel at the window's first size.
constexpr int kPanelHeight = 49;
constexpr QPoint kLabelAt(20, 15);
constexpr QRect kField(80, 11, 300, 20);
constexpr int kFirstButtonLeft = 390;
constexpr int kButtonStep = 85;
constexpr QSize kButton(75, 25);
constexpr int kButtonTop = 9;

} // namespace

ListPage::ListPage(const Names& names, const QString& label, UrlListModel& model, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QLatin1String(names.page));
    m_panel = new QWidget(this);
    m_panel->setObjectName(QLatin1String(names.panel));
    m_panel->setFixedHeight(kPanelHeight);
    auto* caption = new QLabel(label, m_panel);
    caption->setObjectName(QLatin1String(names.label));
    caption->move(kLabelAt);
    m_field = new QLineEdit(m_panel);
    m_field->setObjectName(QLatin1String(names.field));
    m_field->setGeometry(kField);
    m_field->setFixedHeight(kField.height());
    m_field->setAccessibleName(label);
    caption->setBuddy(m_field);

    m_view = new UrlListView(model, this);
    m_view->setObjectName(QLatin1String(names.view));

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
    // The count before appending gives the place: the first button starts at 390, the second at
    // 475, ten pixels after the first ends.
    button->setGeometry(
        QRect(QPoint(kFirstButtonLeft + kButtonStep * int(m_buttons.size()), kButtonTop), kButton));
    button->setAutoDefault(false);
    m_buttons << button;
    return button;
}

void ListPage::Finish()
{
    // Call once, after the last AddButton: the helper records the buttons and their places now,
    // and one added later would not move. The panel owns it.
    new GrowingField(m_panel, m_field, m_buttons);
}

} // namespace harvix
