/*
 * Gives a test its own folder, a form built by Open, and a log that supplies the dialogs' answers
 * and records what they were asked. Write returns a path that can be passed to Open.
 */
#pragma once

// A main window on a temporary settings folder, with its dialogs answered by FakeDialogs.

#include "FakeDialogs.h"
#include "shell/Main.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace harvix {

struct MainFixture
{
    // Members are destroyed in reverse order, so the form goes before the log its dialogs point
    // to.
    QTemporaryDir dir;
    DialogLog log;
    std::unique_ptr<TMainForm> form;

    QString Path(const QString& name) const { return dir.filePath(name); }
    std::string IniPath() const { return Path("HX.ini").toStdString(); }

    QString Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        // The path comes back even if the file could not be opened.
        return file.fileName();
    }

    TMainForm& Open(const QStringList& arguments = {})
    {
        // On a second call the new form is built before the old one is destroyed.
        form =
            std::make_unique<TMainForm>(IniPath(), arguments, std::make_unique<FakeDialogs>(&log));
        return *form;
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
