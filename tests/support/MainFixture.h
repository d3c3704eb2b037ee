#pragma once

// A main window on a temporary settings folder, with its dialogs answered by FakeDialogs.

#include "core/output/OutputFormat.h"
#include "support/FakeDialogs.h"
#include "support/FindChild.h"
#include "ui/lists/UrlListView.h"
#include "ui/lists/UrlLists.h"
#include "ui/window/MainWindow.h"
#include "ui/window/StatusBar.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace harvix {

using test::Child;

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
