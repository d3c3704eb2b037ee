#pragma once

// File > Save: the Save list written in the output format in force, and what to tell the user.
// Set up on the lists' thread, Run on a worker thread, Report back on the lists' thread.

#include "core/output/OutputFormat.h"

#include <QString>
#include <cstddef>
#include <string>

namespace harvix {

class UrlListModel;

struct SaveReport
{
    enum class Kind
    {
        NothingToSave, // a plain message: the Save list is empty
        Skipped,       // nothing written, nothing to say
        Failed,        // the error routine: `text` names the file and the reason
        Saved          // an information box: `text` is the completion message
    };
    Kind kind = Kind::Skipped;
    QString text;
};

class SaveTask
{
public:
    SaveTask(const OutputFormat& format, std::string target, const UrlListModel& list);

    std::size_t Count() const { return m_count; }
    const std::string& Target() const { return m_target; }
    // "Saving to "TARGET"...": the progress box's text.
    QString ProgressText() const;
    // The report for an empty Save list, which needs no Run.
    static SaveReport NothingToSave();

    // On a worker thread, while the Save list does not change. `progress` is called before
    // each file of a format that writes one per item, with the number saved; false stops the
    // save there.
    void Run(const SaveProgress& progress);
    // After Run: what to tell the user.
    SaveReport Report() const;

private:
    QString Summary() const;
    // The format's completion message for `saved` addresses.
    QString Completion(std::size_t saved) const;

    const OutputFormat& m_format;
    std::string m_target;
    const UrlListModel& m_list;
    std::size_t m_count;
    SaveStatus m_result;
};

} // namespace harvix
