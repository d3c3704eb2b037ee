#pragma once

// The window's open dialog, kept between showings (Save To borrows it), and the folder it opens
// in. While hidden it lists no folder: its file model gathers the entries of the folder it is
// pointed at on the window's thread, each file's type guessed from its content, and again on
// every change there, which would take the window's time while a read of a file in a busy
// folder runs. So a read only says where the dialog opens next.

#include <QObject>
#include <QPointer>
#include <QString>

class QFileDialog;
class QWidget;

namespace harvix {

class KeptFileDialog : public QObject
{
public:
    // The dialog is a child of `window`, titled `title`.
    KeptFileDialog(QWidget& window, const QString& title);
    // Qt's own dialogs keep the folder this one was last in, as they did before it was kept.
    ~KeptFileDialog() override;

    QFileDialog& Dialog() const { return *m_dialog; }
    // Where the dialog opens next (at once, when it is showing). A folder set on Dialog() itself
    // while hidden counts too, until the next of these.
    void SetFolder(const QString& folder);
    const QString& Folder() const { return m_folder; }

    // Points the dialog at its folder for `show`, which shows it and returns what was chosen;
    // then it keeps the folder the user left it in and lists nothing again.
    template <typename Show> auto Run(Show&& show)
    {
        Point();
        auto chosen = show(*m_dialog);
        Park();
        return chosen;
    }

private:
    bool Pointed() const;
    void Point();
    void Park();

    QPointer<QFileDialog> m_dialog;
    QString m_folder;
    bool m_showing = false;
};

} // namespace harvix
