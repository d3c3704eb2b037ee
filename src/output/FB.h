#pragma once

// The folder box: a folder tree for choosing the target folder of the shortcut files. Created
// for one modal showing by FileSaveToClick; it remembers its size in the settings file.

#include <QDialog>
#include <QString>

class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace harvix {

class TMainForm;

class TFolderBox : public QDialog
{
    Q_OBJECT

public:
    explicit TFolderBox(TMainForm& form);

    QTreeView* FolderView = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Selects the folder at `path`, expanding the branches down to it. A path that names no
    // folder selects nothing and gives false.
    bool SelectPath(const QString& path);
    // The selected folder's path, empty when nothing is selected.
    QString SelectedPath() const;

    void FormResize();
    void OkBtnClick();
    // Stores the box's size; false (reported) when it could not be written, and the box then
    // stays open.
    bool FormCloseQuery();

    // Every way out (OK, Cancel, Escape, the close button) ends here.
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();

    TMainForm& m_form;
    QFileSystemModel* m_model = nullptr;
    QString m_initialPath; // kept in view while its branches are still being read
};

} // namespace harvix
