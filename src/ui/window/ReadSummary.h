#pragma once

// What the status bar says, in a part of its own, once a file (or a folder, for the files below it)
// has been read: how many addresses it held and how many of them were new to the Found list, or
// that it held none; or, instead, any notice the read gave on the way, as a passing message. A read
// that failed or was cancelled says nothing here: its error box, or the user, did.

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

class QLabel;
class QStatusBar;

namespace harvix {

class UrlListModel;

class ReadSummary : public QObject
{
public:
    ReadSummary(const UrlListModel& found, QStatusBar& bar, int shownMs, QObject* parent);

    // The read of `path` begins; one that ran before it has ended.
    void Begin(const std::string& path);
    void Note(const QString& text);
    // The read that runs failed (a file), or was cancelled: no summary for it.
    void Drop();
    void Cancel();
    // Nothing more runs.
    void End();

private:
    std::uint64_t Seen() const;

    const UrlListModel& m_found;
    QStatusBar& m_bar;
    int m_shownMs;
    bool m_active = false;
    bool m_dropped = false;
    std::string m_path;
    int m_listed = 0;         // the Found list's items when the read began
    std::uint64_t m_seen = 0; // and the addresses they had been seen
    QStringList m_notes;
    QLabel* m_panel = nullptr;
};

} // namespace harvix
