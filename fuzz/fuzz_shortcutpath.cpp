// The shortcut path builder: whatever the caption, a path it gives names an entry directly
// inside the chosen folder, and writing it creates nothing anywhere else.

#include "ScratchFolder.h"
#include "output/ShortcutWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace harvix;

namespace {

[[noreturn]] void Fail(const char* what, const std::string& folder, std::string_view caption,
                       const std::string& path)
{
    std::fprintf(stderr, "%s\n  folder  \"%s\"\n  caption \"%.*s\"\n  path    \"%s\"\n", what,
                 folder.c_str(), static_cast<int>(caption.size()), caption.data(), path.c_str());
    std::abort();
}

// The file name inside the folder that `path` must be, or the failure.
void CheckPath(const std::string& folder, std::string_view caption, const std::string& path,
               const std::string& error)
{
    if (path.empty()) {
        if (caption.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos)
            Fail("a plain caption was refused", folder, caption, error);
        if (error.find("Invalid file name") == std::string::npos)
            Fail("refusal without a reason", folder, caption, error);
        return;
    }
    const std::string prefix = folder.empty() || folder.back() != '/' ? folder + "/" : folder;
    if (path.compare(0, prefix.size(), prefix) != 0)
        Fail("path leaves the folder", folder, caption, path);
    const std::string name = path.substr(prefix.size());
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
        Fail("name is not a single entry", folder, caption, path);
    if (name != std::string(caption) + ".url")
        Fail("name is not the caption with .url", folder, caption, path);
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        std::abort();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// root/in is the folder written to; root itself must stay as it is.
const std::string& Root()
{
    static const std::string root = [] {
        const std::string in = fuzz::ScratchFolder() + "/in";
        if (::mkdir(in.c_str(), 0700) != 0)
            std::abort();
        return fuzz::ScratchFolder();
    }();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string folder = in.ConsumeRandomLengthString(40);
    const bool write = in.ConsumeBool();
    const std::string caption = in.ConsumeRemainingBytesAsString();

    // Any folder text, checked by the text of the path alone.
    std::string error;
    CheckPath(folder, caption, ShortcutPath(folder, caption, &error), error);

    // A real folder, checked on the disk.
    const std::string inside = Root() + "/in";
    const std::string path = ShortcutPath(write ? inside : inside + "/", caption, &error);
    CheckPath(write ? inside : inside + "/", caption, path, error);
    if (path.empty() || !write)
        return 0;
    const std::string result = WriteShortcutFile(path, "http://fuzz/");
    const std::vector<std::string> outside = Entries(Root());
    if (outside.size() != 1 || outside[0] != "in")
        Fail("something was written beside the folder", inside, caption, path);
    const std::vector<std::string> entries = Entries(inside);
    if (result.empty()) {
        if (entries.size() != 1 || entries[0] != caption + ".url")
            Fail("the written file is not the caption's", inside, caption, path);
        if (::unlink(path.c_str()) != 0)
            std::abort();
    } else {
        if (!entries.empty())
            Fail("a failed write left a file", inside, caption, result);
        if (result.find(path) == std::string::npos)
            Fail("message does not name the file", inside, caption, result);
    }
    return 0;
}
