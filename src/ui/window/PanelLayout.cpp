#include "ui/window/PanelLayout.h"

#include <QPushButton>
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
constexpr int kLabelGap = 4;      // between a label longer than its place and the field
constexpr int kCaptionMargin = 8; // each side of a button's caption

// A button's width: the design's, or its caption's where that is longer (in a translation);
// not the style's least button width, which would widen the design's buttons too.
int ButtonWidth(const QLayoutItem* item)
{
    const auto* button = qobject_cast<const QPushButton*>(item->widget());
    if (button == nullptr)
        return kButton.width();
    const QString caption = QString(button->text()).remove(QLatin1Char('&'));
    return std::max(kButton.width(),
                    button->fontMetrics().horizontalAdvance(caption) + 2 * kCaptionMargin);
}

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
    int width = kField.left() + kLeastFieldWidth + kButtonGap;
    for (int i = 2; i < count(); ++i)
        width += kButtonGap + ButtonWidth(m_items[i]);
    return {width, kPanelHeight};
}

void PanelLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // Measured from the window, whose design width the places are given at.
    const int window =
        parentWidget() != nullptr ? parentWidget()->window()->width() : kDesignWindowWidth;
    const int extra = std::max(window - kDesignWindowWidth, kLeastFieldWidth - kField.width());
    // A caption longer than the design's (in a translation) gets its room: a wider button takes
    // it from the field's right end, a longer label from its left end. English ones fit.
    QList<int> buttonLefts;
    int right =
        kField.right() + 1 + extra + std::max(0, count() - 2) * (kButtonGap + kButton.width());
    for (int i = count() - 1; i >= 2; --i) {
        right -= ButtonWidth(m_items[i]);
        buttonLefts.prepend(right);
        right -= kButtonGap;
    }
    const int labelRight = m_items.isEmpty() ? 0 : kLabelAt.x() + m_items[0]->sizeHint().width();
    const int fieldLeft = labelRight > kField.left() ? labelRight + kLabelGap : kField.left();
    for (int i = 0; i < m_items.size(); ++i) {
        QLayoutItem* item = m_items[i];
        QRect place;
        if (i == 0) {
            place = QRect(rect.topLeft() + kLabelAt, item->sizeHint());
        } else if (i == 1) {
            place = QRect(fieldLeft, kField.top(), right - fieldLeft, kField.height())
                        .translated(rect.topLeft());
        } else {
            place = QRect(rect.topLeft() + QPoint(buttonLefts[i - 2], kButtonTop),
                          QSize(ButtonWidth(item), kButton.height()));
        }
        // The design's sizes, not the widgets' own hints (a button's height is its own).
        if (QWidget* widget = item->widget())
            widget->setGeometry(place);
        else
            item->setGeometry(place);
    }
}

} // namespace harvix
