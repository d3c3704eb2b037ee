#pragma once

// Saving the Save list, start to end: File > Save and the Save button, File > Save To... and
// the Save List page's Browse..., the rules by which the target field, the input field and the
// Save list offer Save, each output style's own target, and at start the completion of a save
// that was cut short. What Save is offered goes to CommandStates, which sets the button and the
// menu entry.

#include "core/platform/Error.h"
#include "ui/window/WindowSettings.h"

#include <QObject>
#include <string>
#include <vector>

class QItemSelectionModel;
class QLineEdit;
class QWidget;

namespace harvix {

class DialogHost;
class JobRunner;
class KeptFileDialog;
class OutputFormat;
class PathField;
class StatusBar;
class UrlLists;

class SaveFlow : public QObject
{
    Q_OBJECT

public:
    // What of the window Save works with.
    struct Fields
    {
        QLineEdit* target = nullptr; // Edit2
        PathField* targetPath = nullptr;
        QLineEdit* input = nullptr; // Edit1
        PathField* inputPath = nullptr;
        QItemSelectionModel* saveSelection = nullptr; // the Save list's
        KeptFileDialog* openDialog = nullptr;         // Save To borrows it for a file target
        StatusBar* statusBar = nullptr;
    };

    // Boxes open over `window`; `settingsPath` is the HX.ini that keeps the targets.
    SaveFlow(std::string settingsPath, UrlLists& lists, JobRunner& jobs, DialogHost& dialogs,
             const Fields& fields, QWidget& window);

    // File > Save.
    void Save();
    // File > Save To...; `savePage` when the Save List page is shown.
    void ChooseTarget(bool savePage);
    // Completes the saves that SIGKILL or a power cut stopped halfway; what came of it is said
    // once the window is up.
    void CompleteInterruptedSaves();
    // The field shows the target the settings file keeps for the style in force.
    void ShowSavedTarget();
    // The style changed from `previous`: the field shows the new style's own target.
    void StyleChanged(const OutputFormat& previous);
    // Every style's target this run, the one in force as the field has it.
    std::vector<std::pair<const OutputFormat*, std::string>> Targets();
    // The window is closing: a save that ends now tells nothing.
    void Closing() { m_closing = true; }

signals:
    // What the rules of the target, the input file and the Save list decided.
    void Offered(bool offered);

private:
    std::string TargetText() const;
    bool TargetValid() const;
    void TargetChanged();
    void InputChanged();
    void SaveListChanged();
    void ShowErrors(const std::vector<Error>& errors);

    std::string m_settingsPath;
    UrlLists& m_lists;
    JobRunner& m_jobs;
    DialogHost& m_dialogs;
    Fields m_fields;
    QWidget& m_window;
    StyleTargets m_targets; // each style's target field while another is in force
    bool m_closing = false;
};

} // namespace harvix
