#pragma once

// A page of the window: a panel with a label, a field and buttons at their first places over a
// list view that takes the rest. Both pages are one of these; the field grows with the window
// (PanelLayout). The widgets carry their long-standing names as objectNames.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace harvix {

class PanelLayout;
class UrlListProxy;
class UrlListView;

class ListPage : public QWidget
{
    Q_OBJECT

public:
    struct Names
    {
        const char* page;
        const char* panel;
        const char* label;
        const char* field;
        const char* view;
    };

    ListPage(const Names& names, const QString& label, UrlListProxy& rows,
             QWidget* parent = nullptr);

    // Buttons follow the field, in the order added.
    QPushButton* AddButton(const char* name, const QString& caption);

    QWidget* Panel() const { return m_panel; }
    QLineEdit* Field() const { return m_field; }
    UrlListView* View() const { return m_view; }

private:
    QWidget* m_panel;
    QLineEdit* m_field;
    UrlListView* m_view;
    PanelLayout* m_panelLayout;
    QWidget* m_lastInPanel; // the field, then the last button added
};

} // namespace harvix
