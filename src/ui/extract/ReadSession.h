#pragma once

// The reads of a window: what File > Open, a drop, the input field and the command line ask to
// read, one file after another in the order asked, each through an Extraction on a JobRunner.
// A folder (where asked as one) stands for the files below it, as harvix-cli -r reads them:
// what cannot be read below it is told once, at its end. What happens is said by signals; the
// window connects them to its fields and boxes.

#include "core/extract/UrlScanner.h"
#include "core/platform/Error.h"

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace harvix {

class JobRunner;
class UrlLists;

class ReadSession : public QObject
{
    Q_OBJECT

public:
    // Reads into `lists` through `jobs`; each file is read by the rules `rules()` gives as its
    // read begins, its rows measured in the font of `view`.
    ReadSession(UrlLists& lists, JobRunner& jobs, const QWidget& view,
                std::function<UrlRules()> rules, QObject* parent = nullptr);

    // Queues `paths`; with `folders`, a folder stands for the files below it, else it is read
    // as a file (and fails as one). The first starts at once when nothing runs.
    void Enqueue(const std::vector<std::string>& paths, bool folders = true);
    // A read runs or waits.
    bool Busy() const;
    // Drops what waits and cancels the read that runs; nothing more is said after it.
    void CancelAll();

signals:
    // The read of `path`, as asked (a file, or a folder for its files), begins.
    void Started(const std::string& path);
    // What could not be read: a file's failure, or a folder's failures at its end.
    void Failed(const std::vector<Error>& errors);
    // Something the user should see in passing ("file truncated while being read").
    void Notice(const QString& text);
    // The read that ran was cancelled.
    void Cancelled();
    // Nothing runs or waits any more.
    void Idle();

private:
    void Next();
    void ReadFile(const std::string& path);
    void EndFolder();
    // A read of a file has ended as `failed` says; the next one follows.
    void FileFailed(const std::vector<Error>& errors);

    UrlLists& m_lists;
    JobRunner& m_jobs;
    const QWidget& m_view;
    std::function<UrlRules()> m_rules;
    std::deque<std::pair<std::string, bool>> m_waiting; // a path, and whether as a folder
    // A folder being read: its files still to read, and what could not be read below it.
    struct FolderRead
    {
        std::deque<std::string> files;
        std::vector<Error> errors;
        bool active = false;
    } m_folder;
    bool m_reading = false;   // a file's read runs
    bool m_cancelled = false; // CancelAll: the read that runs says nothing at its end
};

} // namespace harvix
