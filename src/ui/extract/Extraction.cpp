#include "ui/extract/Extraction.h"

#include "ui/common/DisplayText.h"
#include "ui/lists/UrlLists.h"

#include <QCoreApplication>
#include <sys/stat.h>

namespace harvix {

Extraction::Extraction(const UrlLists& lists, std::string path, const UrlRules& rules)
    : m_lists(lists), m_path(std::move(path)), m_rules(rules), m_listedBefore(lists.Found().Count())
{
    struct stat st
    {
    };
    if (::stat(m_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        m_size = static_cast<std::uint64_t>(st.st_size);
}

QString Extraction::ProgressText() const
{
    return QCoreApplication::translate("ExtractTask", "Reading \"%1\"...").arg(ToDisplay(m_path));
}

void Extraction::Run(const std::function<bool(std::uint64_t)>& progress)
{
    // The addresses already listed come first, so a second file merges behind them. They are
    // queued rather than added one by one: looked up in groups, they wait less on memory.
    // Their counts and first places carry over: a file merged in adds to them.
    for (const std::string& source : m_lists.Sources())
        m_collected.AddSource(source);
    for (const ListItem& item : m_lists.Found().Items())
        m_collected.Queue(m_lists.UrlOf(item),
                          Tally{item.count, static_cast<std::uint32_t>(item.source), item.line});
    m_collected.AddSource(m_path);
    m_collected.Flush();
    m_seeded = m_published = m_collected.Size();

    ScanOptions options;
    options.https = m_rules.https;
    options.full = m_rules.full;
    options.clean = m_rules.clean;
    // Between two chunks, what was found so far goes to the list, in order.
    options.progress = [&](std::uint64_t bytesRead) {
        m_collected.Flush();
        if (m_collected.Size() > m_published) {
            std::vector<std::string> found;
            found.reserve(m_collected.Size() - m_published);
            for (std::size_t i = m_published; i < m_collected.Size(); ++i)
                found.emplace_back(m_collected.At(i));
            m_published = m_collected.Size();
            const std::lock_guard lock(m_mutex);
            if (m_found.empty())
                m_found = std::move(found);
            else
                m_found.insert(m_found.end(), std::make_move_iterator(found.begin()),
                               std::make_move_iterator(found.end()));
        }
        return progress(bytesRead);
    };
    m_result = CollectFile(m_path, m_collected, options);
    if (m_result.Ok())
        m_collected.Flush();
}

void Extraction::ShowFound(UrlLists& lists)
{
    std::vector<std::string> found;
    {
        const std::lock_guard lock(m_mutex);
        found.swap(m_found);
    }
    lists.AppendFound(found);
}

ExtractOutcome Extraction::Commit(UrlLists& lists, bool cancelled)
{
    if (cancelled || m_result.status != ScanResult::Status::Ok) {
        lists.DropFoundFrom(m_listedBefore);
        if (m_result.status == ScanResult::Status::Failed && !cancelled)
            return {ExtractOutcome::Status::Failed, {m_result.error}};
        return {ExtractOutcome::Status::Cancelled, {}};
    }
    if (m_collected.Empty())
        return {};
    if (m_seeded != static_cast<std::size_t>(m_listedBefore)) {
        // Items listed before shared an address (an edit made them so): the collector holds
        // each once, so the list is refilled from it.
        lists.DropFoundFrom(m_listedBefore);
        lists.ReplaceFound(m_collected);
        return {};
    }
    lists.FinishFound(m_collected, m_listedBefore);
    return {};
}

} // namespace harvix
