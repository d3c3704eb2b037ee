#pragma once

// Lets a panel's field grow with the window: at the window's design width the field and the
// buttons after it sit at their design places; every pixel the window is wider (or narrower,
// down to a least width of the field) widens the field and moves the buttons along.

#include <QList>
#include <QObject>

class QLineEdit;
class QWidget;

namespace harvix {

class GrowingField : public QObject
{
public:
    static constexpr int kDesignWindowWidth = 602;
    static constexpr int kLeastFieldWidth = 120;

    // Takes the field's and the buttons' current places as their design places.
    GrowingField(QWidget* panel, QLineEdit* field, const QList<QWidget*>& buttons);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    QWidget* m_panel;
    QLineEdit* m_field;
    int m_fieldWidth;
    QList<QWidget*> m_buttons;
    QList<int> m_buttonLefts;
};

} // namespace harvix
