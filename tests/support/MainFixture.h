#pragma once

// A main window on a temporary settings folder, with its dialogs answered by FakeDialogs.

#include "core/output/OutputFormat.h"
#include "support/FakeDialogs.h"
#include "support/FindChild.h"
#include "ui/jobs/JobRunner.h"
#include "ui/lists/UrlListView.h"
#include "ui/lists/UrlLists.h"
#include "ui/window/MainWindow.h"
#include "ui/window/StatusBar.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace harvix {

using test::Child;

// The window's background jobs (reads and saves).
inline JobRunner& Jobs(MainWindow& form)
{
    return *Child<JobRunner>(form, "Jobs");
}

// Waits until no job runs; false when one still runs after `timeoutMs`.
inline bool WaitForJobs(MainWindow& form, int timeoutMs = 60000)
{
    JobRunner& jobs = Jobs(form);
    return QTest::qWaitFor([&] { return !jobs.Running(); }, timeoutMs);
}

// Opens a menu as the user would (its entries come on as it opens), without showing it.
inline void OpenMenu(MainWindow& form, const QString& menuName)
{
    emit Child<QMenu>(form, menuName)->aboutToShow();
}

// Runs a command as its menu would: the menu opens, the entry is chosen, and a read or save it
// starts is waited for.
inline void Choose(MainWindow& form, const QString& actionName)
{
    QAction* action = Child<QAction>(form, actionName);
    for (QObject* object : action->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(object))
            emit menu->aboutToShow();
    }
    action->trigger();
    QVERIFY(WaitForJobs(form));
}

struct MainFixture
{
    QTemporaryDir dir;
    DialogLog log;
    FakeDialogs dialogs{&log}; // for boxes tested without a window
    std::unique_ptr<MainWindow> form;

    QString Path(const QString& name) const { return dir.filePath(name); }
    std::string IniPath() const { return Path("HX.ini").toStdString(); }

    QString Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return file.fileName();
    }

    MainWindow& Open(const QStringList& arguments = {})
    {
        std::vector<std::string> files;
        for (const QString& argument : arguments)
            files.push_back(argument.toStdString());
        form = std::make_unique<MainWindow>(IniPath(), std::move(files),
                                            std::make_unique<FakeDialogs>(&log));
        // A file named on the command line is read in the background.
        WaitForJobs(*form);
        return *form;
    }

    // File > Open with `path` chosen in the open dialog, once the read has finished: true when
    // it was read, without an error and not cancelled.
    bool Read(MainWindow& window, const QString& path)
    {
        const qsizetype errors = log.errors.size();
        bool cancelled = false;
        QObject context;
        QObject::connect(&Jobs(window), &JobRunner::Finished, &context,
                         [&](bool stopped) { cancelled = cancelled || stopped; });
        log.openAnswers << path;
        Child<QAction>(window, "FileOpen")->trigger();
        return WaitForJobs(window) && log.errors.size() == errors && log.openAnswers.isEmpty() &&
               !cancelled;
    }

    // The folder File > Open shows its dialog in (cancelled at once).
    QString OpenDialogFolder(MainWindow& window)
    {
        log.openAnswers << QString();
        Child<QAction>(window, "FileOpen")->trigger();
        return log.openFolders.isEmpty() ? QString() : log.openFolders.constLast();
    }

    // Captions and first sub-items of a list, as text.
    static QStringList Captions(const UrlListModel& model)
    {
        QStringList out;
        for (const ListItem& item : model.Items())
            out << QString::fromStdString(item.caption);
        return out;
    }
    static QStringList SubItems(const UrlListModel& model)
    {
        QStringList out;
        for (const ListItem& item : model.Items())
            out << QString::fromStdString(item.subItem);
        return out;
    }
};

} // namespace harvix
