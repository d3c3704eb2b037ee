#pragma once

// The filter field above a list: what the user types narrows the list at once. It checks a
// regular expression itself, so a list only ever gets a filter it can use: an invalid one
// tints the field red and changes nothing. Esc or its close button clears it and hides it.

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace harvix {

class FilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit FilterBar(QWidget* parent = nullptr);

    // Shows the bar with the focus in its field, the text selected.
    void Open();
    // Clears the filter and hides the bar (emitting Changed with an empty text, then Closed).
    void Close();

    QString Text() const;
    bool IsRegex() const;
    // Whether the text in the field is in force (false while it is an invalid expression).
    bool IsValid() const { return m_valid; }

signals:
    // The filter to apply: always a valid one.
    void Changed(const QString& text, bool regex);
    // The bar was closed; the list should take the focus.
    void Closed();
    // Down or Enter in the field: the user goes on to the list.
    void ToList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Apply();
    void ShowValid(bool valid);
    // The field's background: its own, or tinted red while the expression is invalid.
    void TintField();

    QLineEdit* m_field;
    QCheckBox* m_regex;
    QToolButton* m_close;
    bool m_valid = true;
};

} // namespace harvix
