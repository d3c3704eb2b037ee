#pragma once

// Answers the window's standard dialogs in tests and records what they were asked.

#include "ui/common/DialogHost.h"

#include <QFileDialog>
#include <QStringList>
#include <QUrl>

namespace harvix {

struct DialogLog
{
    QStringList messages;     // plain boxes
    QStringList informations; // information boxes
    QStringList errors;       // the error routine
    QStringList openTitles;   // the open dialog's title each time it was shown
    QStringList openFilters;  // its selected filter each time
    QStringList openFolders;  // the folder it showed each time
    QList<QUrl> opened;       // documents handed to the desktop
    QStringList openAnswers;  // paths to choose, in turn; an empty string cancels; several
                              // files of one showing are separated by line feeds
    std::optional<QFont> fontAnswer;
    bool fontUnchanged = false; // OK on the font the dialog opened on
    QList<QFont> fontPresets;   // the font each showing of the font dialog opened on
    QStringList questions;      // Yes/No questions
    QList<bool> yesAnswers;     // answers to them, in turn; No when none is left
};

class FakeDialogs : public DialogHost
{
public:
    explicit FakeDialogs(DialogLog* log) : m_log(log) {}

    std::optional<QString> RunOpenDialog(QFileDialog& dialog) override
    {
        m_log->openTitles << dialog.windowTitle();
        m_log->openFilters << dialog.selectedNameFilter();
        m_log->openFolders << dialog.directory().absolutePath();
        if (m_log->openAnswers.isEmpty())
            return std::nullopt;
        const QString answer = m_log->openAnswers.takeFirst();
        if (answer.isEmpty())
            return std::nullopt;
        return answer;
    }
    QStringList RunOpenDialogFiles(QFileDialog& dialog) override
    {
        const std::optional<QString> answer = RunOpenDialog(dialog);
        return answer ? answer->split('\n') : QStringList();
    }
    std::optional<QFont> ChooseFont(QWidget*, const QFont& initial) override
    {
        m_log->fontPresets << initial;
        if (m_log->fontUnchanged)
            return initial;
        return m_log->fontAnswer;
    }
    bool AskYesNo(QWidget*, const QString& text) override
    {
        m_log->questions << text;
        return !m_log->yesAnswers.isEmpty() && m_log->yesAnswers.takeFirst();
    }
    void ShowMessage(QWidget*, const QString& text) override { m_log->messages << text; }
    void ShowInformation(QWidget*, const QString& text) override { m_log->informations << text; }
    void ShowError(QWidget*, const QString& text) override { m_log->errors << text; }
    void OpenDocument(const QUrl& url) override { m_log->opened << url; }

private:
    DialogLog* m_log;
};

} // namespace harvix
