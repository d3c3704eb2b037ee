// The --merge reader on any bytes, read as a file would be (compressed input is unpacked): it
// refuses them, or what it took, written out again as --json writes it and merged once more,
// gives the same list, counts, first places and order. Every address taken is one that some
// run could list, and every count and line is at least 1.

#include "core/extract/UrlCollector.h"
#include "core/report/RecordReader.h"
#include "core/report/RecordWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace harvix;

namespace {

void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "merge: %s\n", what);
        std::abort();
    }
}

std::string AsJson(const UrlCollector& list)
{
    std::string out;
    for (std::size_t i = 0; i < list.Size(); ++i) {
        const Tally tally = list.TallyAt(i);
        AppendJsonRecord(out, {list.At(i), tally.count, list.SourceName(tally.source), tally.line});
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = ::memfd_create("merge", MFD_CLOEXEC);
    Require(fd >= 0, "memfd_create failed");
    Require(::write(fd, data, size) == static_cast<ssize_t>(size), "write failed");
    UrlCollector first(true);
    MergeResult result;
    {
        RecordMerger merger(first);
        result = merger.MergeFile("/proc/self/fd/" + std::to_string(fd));
    }
    ::close(fd);
    if (!result.ok)
        return 0;
    for (std::size_t i = 0; i < first.Size(); ++i) {
        const Tally tally = first.TallyAt(i);
        Require(IsListableAddress(first.At(i)), "an address no run lists was taken");
        Require(tally.count >= 1 && tally.line >= 1, "a count or line below 1 was taken");
    }
    const std::string json = AsJson(first);
    UrlCollector again(true);
    RecordMerger merger(again);
    const MergeResult rerun = merger.MergeText(json, "again");
    Require(rerun.ok, "its own output was refused");
    Require(AsJson(again) == json, "merging its own output changed it");
    return 0;
}
