#include "ui/extract/Extraction.h"

#include "ui/common/DisplayText.h"
#include "ui/lists/UrlLists.h"

#include <QCoreApplication>
#include <sys/stat.h>

namespace harvix {

Extraction::Extraction(const UrlLists& lists, std::string path, const UrlRules& rules)
    : m_lists(lists), m_path(std::move(path)), m_rules(rules)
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

    ScanOptions options;
    options.https = m_rules.https;
    options.full = m_rules.full;
    options.clean = m_rules.clean;
    options.progress = progress;
    m_result = CollectFile(m_path, m_collected, options);
    if (m_result.Ok())
        m_collected.Flush();
}

ExtractOutcome Extraction::Commit(UrlLists& lists, bool cancelled)
{
    if (cancelled || m_result.status == ScanResult::Status::Cancelled)
        return {ExtractOutcome::Status::Cancelled, {}};
    if (m_result.status == ScanResult::Status::Failed)
        return {ExtractOutcome::Status::Failed, {m_result.error}};
    if (!m_collected.Empty())
        lists.ReplaceFound(m_collected);
    return {};
}

} // namespace harvix
