#pragma once

// The folder box: a folder tree for choosing the folder a folder-target format saves into.
// Created for one modal showing; it opens at the given folder (else the program's own), reports
// the folder chosen with OK by FolderChosen, and keeps its size in the settings file.

#include <QDialog>
#include <QSize>
#include <QString>
#include <string>

class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace harvix {

class DialogHost;

class FolderBox : public QDialog
{
    Q_OBJECT

public:
    // `startFolder` is selected when it names an existing folder; `settingsPath` is the HX.ini
    // that keeps the box's size; failures to store it go to `dialogs`.
    FolderBox(QWidget* parent, std::string settingsPath, const QString& startFolder,
              DialogHost& dialogs);

    // The size to open with beside a main window of `mainSize`: the stored size (half the main
    // window when none is stored), at most the main window's.
    static QSize OpeningSize(const std::string& settingsPath, QSize mainSize);
    // The least size at which the tree and both buttons can be used.
    static constexpr QSize kMinimumSize{200, 150};

    // Selects the folder at `path`, expanding the branches down to it. A path that names no
    // folder selects nothing and gives false.
    bool SelectPath(const QString& path);
    // The selected folder's path, empty when nothing is selected.
    QString SelectedPath() const;

    // Every way out (OK, Cancel, Escape, the close button) ends here.
    void done(int result) override;

signals:
    // OK was pressed on `path` (possibly the folder that was already the target); emitted
    // before the box closes.
    void FolderChosen(const QString& path);

public slots:
    void FormResize();
    void OkBtnClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const QString& startFolder);
    // Stores the box's size; when it cannot be written, reports why and asks whether to close
    // anyway: false to stay open.
    bool FormCloseQuery();

    std::string m_settingsPath;
    DialogHost& m_dialogs;
    QFileSystemModel* m_model = nullptr;
    QTreeView* m_folderView = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_keepInView = true; // the selected folder, until the user acts in the tree
};

} // namespace harvix
