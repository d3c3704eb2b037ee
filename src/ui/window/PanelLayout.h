#pragma once

// The layout of a page's panel: a label, a field and buttons after it. At the window's design
// width they sit at the design's places; every pixel the window is wider widens the field and
// moves the buttons along; narrower, the field gives up room down to a least width, and the
// panel asks for no less room than that, so that the window cannot be made so narrow that a
// button or the field is hidden.

#include <QLayout>
#include <QList>

namespace harvix {

class PanelLayout : public QLayout
{
public:
    static constexpr int kDesignWindowWidth = 602;
    static constexpr int kLeastFieldWidth = 120;

    explicit PanelLayout(QWidget* panel);
    ~PanelLayout() override;

    // The first widget added is the label, the second the field, the rest are buttons.
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> m_items;
};

} // namespace harvix
