#include "ui/extract/Extraction.h"

#include "core/extract/UrlCollector.h"
#include "core/platform/FolderWalk.h"
#include "ui/extract/ExtractTask.h"
#include "ui/lists/UrlLists.h"

namespace harvix {

ExtractOutcome ExtractInto(UrlLists& lists, QWidget* progressParent, const std::string& path,
                           const UrlRules& rules, const bool* cancel)
{
    // The addresses already listed come first, so a second file merges behind them. They are
    // queued rather than added one by one: looked up in groups, they wait less on memory.
    // Their counts and first places carry over: a file merged in adds to them.
    UrlCollector collected(true);
    for (const std::string& source : lists.Sources())
        collected.AddSource(source);
    for (const ListItem& item : lists.Found().Items())
        collected.Queue(lists.UrlOf(item),
                        Tally{item.count, static_cast<std::uint32_t>(item.source), item.line});
    collected.AddSource(path);

    ScanOptions options;
    options.https = rules.https;
    options.full = rules.full;
    options.clean = rules.clean;
    const ScanResult result = CollectWithProgress(progressParent, path, collected, options, cancel);
    if (result.status == ScanResult::Status::Failed)
        return {ExtractOutcome::Status::Failed, {result.error}};
    if (result.status == ScanResult::Status::Cancelled)
        return {ExtractOutcome::Status::Cancelled, {}};
    collected.Flush();
    if (!collected.Empty())
        lists.ReplaceFound(collected);
    return {};
}

ExtractOutcome ExtractFolderInto(UrlLists& lists, QWidget* progressParent,
                                 const std::string& folder, const UrlRules& rules,
                                 const bool* cancel)
{
    const FolderListing listing = ListFilesBelow(folder);
    std::vector<Error> errors = listing.errors;
    for (const std::string& file : listing.files) {
        const ExtractOutcome outcome = ExtractInto(lists, progressParent, file, rules, cancel);
        if (outcome.status == ExtractOutcome::Status::Cancelled)
            return {ExtractOutcome::Status::Cancelled, errors};
        if (outcome.status == ExtractOutcome::Status::Failed)
            errors.insert(errors.end(), outcome.errors.begin(), outcome.errors.end());
    }
    return {ExtractOutcome::Status::Read, errors};
}

} // namespace harvix
