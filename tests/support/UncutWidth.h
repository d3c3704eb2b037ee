#pragma once

// What a list cell needs so that the style draws its text uncut: it cuts a text whose laid-out
// width exceeds the cell's text room by any fraction of a pixel.

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <cmath>

namespace harvix::test {

inline qreal LaidOutWidth(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? line.naturalTextWidth() : 0;
}

inline int UncutWidth(const QFont& font, const QString& text)
{
    return static_cast<int>(std::ceil(LaidOutWidth(font, text)));
}

} // namespace harvix::test
