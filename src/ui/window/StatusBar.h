#pragma once

// The window's status bar: panel 0 names the output format in force, panel 1 counts the Save
// list. Both panels and the bar's height follow the bar's font.

#include <QStatusBar>

class QLabel;

namespace harvix {

// Gives `panel` the look of a status bar part: a frame of its own, the text inside it.
void FramePanel(QLabel* panel);

class StatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit StatusBar(QWidget* parent = nullptr);

    void ApplyFont(const QFont& font);
    // Shows `formatName` and `saveCount`, sizing panel 0 and the bar to the text.
    void Show(const QString& formatName, int saveCount);

    // How long a notice (showMessage) stays.
    static constexpr int kNoticeMs = 15000;

    QString PanelText(int panel) const;
    int PanelWidth(int panel) const;

private:
    QLabel* m_formatPanel = nullptr;
    QLabel* m_countPanel = nullptr;
};

} // namespace harvix
