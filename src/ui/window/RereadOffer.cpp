#include "ui/window/RereadOffer.h"

#include "ui/common/DialogHost.h"
#include "ui/lists/UrlLists.h"

#include <QWidget>
#include <algorithm>

namespace harvix {

RereadOffer::RereadOffer(UrlLists& lists, DialogHost& dialogs, QWidget* window,
                         std::function<void(const std::vector<std::string>&)> read)
    : QObject(window), m_lists(lists), m_dialogs(dialogs), m_window(window), m_read(std::move(read))
{
    connect(&lists, &UrlLists::Changed, this, [this](UrlLists::Which which) {
        if (which == UrlLists::Which::Found && m_lists.Found().Empty())
            m_paths.clear();
    });
}

void RereadOffer::Read(const std::string& path)
{
    if (std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end())
        m_paths.push_back(path);
}

void RereadOffer::Offer()
{
    if (m_paths.empty() || m_lists.Found().Empty())
        return;
    if (!m_dialogs.AskYesNo(m_window, tr("The Found list was made by the rule before this "
                                         "change. Read its files again by the new rule?")))
        return;
    const std::vector<std::string> paths = m_paths;
    m_lists.ClearFound();
    m_read(paths);
}

} // namespace harvix
