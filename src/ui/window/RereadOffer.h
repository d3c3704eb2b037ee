#pragma once

// The Found list was made by the rules in force when its files were read: when the user
// changes a rule (https, full, clean addresses...) while files are open, one question offers to
// read them again by the new one. Yes empties the Found list and reads them again, in the order
// they were read; the Save list stays as it is.

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace harvix {

class DialogHost;
class UrlLists;

class RereadOffer : public QObject
{
public:
    // `read` reads files (folders for the files below them) one after another.
    RereadOffer(UrlLists& lists, DialogHost& dialogs, QWidget* window,
                std::function<void(const std::vector<std::string>&)> read);

    // A read of `path` began.
    void Read(const std::string& path);
    // A rule was changed.
    void Offer();

private:
    UrlLists& m_lists;
    DialogHost& m_dialogs;
    QWidget* m_window;
    std::function<void(const std::vector<std::string>&)> m_read;
    std::vector<std::string> m_paths; // read into the Found list since it was last empty
};

} // namespace harvix
