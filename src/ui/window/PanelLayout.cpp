#include "ui/window/PanelLayout.h"

#include <QWidget>
#include <algorithm>

namespace harvix {
namespace {

// The places at the window's design width.
constexpr int kPanelHeight = 49;
constexpr QPoint kLabelAt(20, 15);
constexpr QRect kField(80, 11, 300, 20);
constexpr int kButtonGap = 10; // after the field, and between buttons
constexpr QSize kButton(75, 25);
constexpr int kButtonTop = 9;

} // namespace

PanelLayout::PanelLayout(QWidget* panel) : QLayout(panel)
{
    setContentsMargins(0, 0, 0, 0);
}

PanelLayout::~PanelLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void PanelLayout::addItem(QLayoutItem* item)
{
    m_items << item;
}

QLayoutItem* PanelLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem* PanelLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int PanelLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QSize PanelLayout::sizeHint() const
{
    return {kDesignWindowWidth, kPanelHeight};
}

QSize PanelLayout::minimumSize() const
{
    // The field at its least width, the buttons after it, and a gap at the end.
    const int buttons = std::max(0, count() - 2);
    return {kField.left() + kLeastFieldWidth + buttons * (kButtonGap + kButton.width()) +
                kButtonGap,
            kPanelHeight};
}

void PanelLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // Measured from the window, whose design width the places are given at.
    const int window =
        parentWidget() != nullptr ? parentWidget()->window()->width() : kDesignWindowWidth;
    const int extra = std::max(window - kDesignWindowWidth, kLeastFieldWidth - kField.width());
    for (int i = 0; i < m_items.size(); ++i) {
        QLayoutItem* item = m_items[i];
        QRect place;
        if (i == 0) {
            place = QRect(rect.topLeft() + kLabelAt, item->sizeHint());
        } else if (i == 1) {
            place = kField.adjusted(0, 0, extra, 0).translated(rect.topLeft());
        } else {
            const int left =
                kField.right() + 1 + kButtonGap + (i - 2) * (kButton.width() + kButtonGap) + extra;
            place = QRect(rect.topLeft() + QPoint(left, kButtonTop), kButton);
        }
        // The design's sizes, not the widgets' own hints (a button's height is its own).
        if (QWidget* widget = item->widget())
            widget->setGeometry(place);
        else
            item->setGeometry(place);
    }
}

} // namespace harvix
