#pragma once

// File > Save: the Save list written in the output format in force, and what to tell the user.

#include <QString>
#include <string>

class QWidget;

namespace harvix {

class OutputFormat;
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

// Saves `list` to `target`. A save of many files that takes longer than half a second (or
// `showProgressAfterMs`) shows its progress over `parent` with a Cancel button, which stops it
// between two files; the report then says how many were saved.
SaveReport SaveList(const OutputFormat& format, const std::string& target, const UrlListModel& list,
                    QWidget* parent = nullptr, int showProgressAfterMs = 500);

} // namespace harvix
