// The shortcut path builder and writer: whatever the caption, a path it gives names an entry
// directly inside the chosen folder, and writing it creates nothing anywhere else; whatever the
// address, a written file holds exactly its two lines, and an address that would add lines of
// its own is refused. A second write of other bytes under the same name keeps the first file.

#include "ScratchFolder.h"
#include "core/output/ShortcutWriter.h"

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
// The path, or "" with the refusal as its sentence in `error`.
std::string PathOf(const Expected<std::string>& path, std::string& error)
{
    error = path ? std::string() : path.error().Message();
    return path ? *path : std::string();
}

std::string MessageOf(const Expected<void>& done)
{
    return done ? std::string() : done.error().Message();
}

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

void RemoveAll(const std::string& folder)
{
    for (const std::string& name : Entries(folder)) {
        if (::unlink((folder + "/" + name).c_str()) != 0)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string folder = in.ConsumeRandomLengthString(40);
    const bool write = in.ConsumeBool();
    const std::string url = in.ConsumeRandomLengthString(80);
    const std::string caption = in.ConsumeRemainingBytesAsString();

    // Any folder text, checked by the text of the path alone.
    std::string error;
    CheckPath(folder, caption, PathOf(ShortcutPath(folder, caption), error), error);

    // A real folder, checked on the disk.
    const std::string inside = Root() + "/in";
    const std::string path = PathOf(ShortcutPath(write ? inside : inside + "/", caption), error);
    CheckPath(write ? inside : inside + "/", caption, path, error);
    if (path.empty() || !write)
        return 0;
    const std::string result = MessageOf(WriteShortcutFile(path, url));
    const std::vector<std::string> outside = Entries(Root());
    if (outside.size() != 1 || outside[0] != "in")
        Fail("something was written beside the folder", inside, caption, path);
    const std::vector<std::string> entries = Entries(inside);
    const bool lineBreaking = url.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
    if (result.empty()) {
        if (lineBreaking)
            Fail("an address with a line break was written", inside, caption, url);
        if (entries.size() != 1 || entries[0] != caption + ".url")
            Fail("the written file is not the caption's", inside, caption, path);
        if (fuzz::FileBytes(path) != "[InternetShortcut]\r\nURL=" + url + "\r\n")
            Fail("the file does not hold exactly the address", inside, caption,
                 fuzz::FileBytes(path));
        // Other bytes under the same name go beside it; the same bytes count as saved.
        if (!WriteShortcutFile(path, url) || Entries(inside).size() != 1)
            Fail("the same shortcut again was not taken as saved", inside, caption, path);
        const std::string second = MessageOf(WriteShortcutFile(path, url + "x"));
        const std::string secondPath = inside + "/" + caption + " (2).url";
        if (second.empty() &&
            (fuzz::FileBytes(path) != "[InternetShortcut]\r\nURL=" + url + "\r\n" ||
             fuzz::FileBytes(secondPath) != "[InternetShortcut]\r\nURL=" + url + "x\r\n"))
            Fail("a second address replaced the first", inside, caption, secondPath);
        if (!second.empty() && Entries(inside).size() != 1)
            Fail("a failed second write left a file", inside, caption, second);
        RemoveAll(inside);
    } else {
        if (!entries.empty())
            Fail("a failed write left a file", inside, caption, result);
        if (result.find(path) == std::string::npos)
            Fail("message does not name the file", inside, caption, result);
        if (lineBreaking && result.find("Invalid URL") == std::string::npos)
            Fail("an address with a line break was not refused as invalid", inside, caption,
                 result);
    }
    return 0;
}
