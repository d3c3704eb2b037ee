/*
 * Shifts a panel's buttons and stretches its field whenever the panel is resized or shown.
 */
#include "ui/window/GrowingField.h"

#include <QEvent>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>

namespace harvix {

GrowingField::GrowingField(QWidget* panel, QLineEdit* field, const QList<QWidget*>& buttons)
    : QObject(panel), m_panel(panel), m_field(field), m_fieldWidth(field->width()),
      m_buttons(buttons)
{
    for (const QWidget* button : buttons)
        m_buttonLefts << button->x();
    panel->installEventFilter(this);
}

bool GrowingField::eventFilter(QObject* watched, QEvent* event)
{
    // A page that is not shown is laid out when it is shown.
    if (watched == m_panel && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        Place();
    return QObject::eventFilter(watched, event);
}

void GrowingField::Place()
{
    // With a 300 pixel field, a 702 pixel window gives 100 extra; a 400 pixel one gives max(-202,
    // -180), stopping the field at 120. Offsets start from the recorded places, so repeated calls
    // don't add up.
    const int extra =
        std::max(m_panel->window()->width() - kDesignWindowWidth, kLeastFieldWidth - m_fieldWidth);
    m_field->resize(m_fieldWidth + extra, m_field->height());
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->move(m_buttonLefts[i] + extra, m_buttons[i]->y());
}

} // namespace harvix
