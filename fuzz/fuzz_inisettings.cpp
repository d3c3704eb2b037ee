// The settings file: any bytes can be read without harm, a value read and written back leaves
// the file byte for byte as it was, and a value written reads back as written while every
// other one stays, and every line of the file but the value's own stays as it was.

#include "ScratchFolder.h"
#include "core/settings/IniSettings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

#define SI_NO_CONVERSION
#include <SimpleIni.h>

using namespace harvix;

namespace {

const std::string& IniPath()
{
    static const std::string path = fuzz::ScratchFolder() + "/HX.ini";
    return path;
}

// The failure's sentence, "" when the write succeeded.
std::string MessageOf(const Expected<void>& done)
{
    return done ? std::string() : done.error().Message();
}

void PutFile(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    ::close(fd);
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

bool Blank(char c)
{
    return c == ' ' || c == '\t';
}

// The file format has no room for blanks around a value, and only 1023 bytes are seen.
std::string AsReadBack(std::string value)
{
    while (!value.empty() && Blank(value.back()))
        value.pop_back();
    std::size_t first = 0;
    while (first < value.size() && Blank(value[first]))
        ++first;
    value.erase(0, first);
    if (value.size() > 1023)
        value.resize(1023);
    return value;
}

using Name = std::pair<std::string, std::string>;

// Every section and key name in the file, plus the program's own.
std::vector<Name> NamesIn(const std::string& bytes)
{
    std::vector<Name> names = {
        {"Form", "Width"},  {"Form", "Height"}, {"Form", "Left"},       {"Form", "Top"},
        {"Font", "Name"},   {"Font", "Size"},   {"Font", "Charset"},    {"Font", "Style"},
        {"Output", "Path"}, {"Output", "File"}, {"FolderBox", "Width"}, {"FolderBox", "Height"}};
    CSimpleIniA ini;
    ini.SetUnicode(false);
    ini.SetMultiKey(true);
    if (ini.LoadData(bytes.data(), bytes.size()) < 0)
        return names;
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    for (const auto& section : sections) {
        CSimpleIniA::TNamesDepend keys;
        ini.GetAllKeys(section.pItem, keys);
        for (const auto& key : keys)
            names.emplace_back(section.pItem, key.pItem);
    }
    return names;
}

constexpr std::string_view kMissing = "\x01missing";

std::vector<std::string> ReadAll(const IniSettings& ini, const std::vector<Name>& names)
{
    std::vector<std::string> values;
    for (const auto& [section, key] : names)
        values.push_back(ini.ReadText(section, key, kMissing));
    return values;
}

// Bytes as C escapes, so that a report shows blanks and control bytes.
std::string Shown(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '\\') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    return out;
}

[[noreturn]] void Fail(const char* what, const Name& name, const std::string& got,
                       const std::string& want)
{
    std::fprintf(stderr, "%s: [%s] %s: got \"%s\", expected \"%s\"\nfile now: \"%s\"\n", what,
                 Shown(name.first).c_str(), Shown(name.second).c_str(), Shown(got).c_str(),
                 Shown(want).c_str(), Shown(fuzz::FileBytes(IniPath())).c_str());
    std::abort();
}

// The bytes that changed lie within one line of the old file (the value's), or nothing of the
// old file changed and only bytes were added (a new key or section).
void CheckOneLineChanged(const std::string& before, const std::string& after, const Name& name)
{
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const std::string_view removed =
        std::string_view(before).substr(prefix, before.size() - prefix - suffix);
    if (removed.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        Fail("a write changed more than the value's line", name, after, before);
}

// After a write of `written`, every value is as before except the written one.
void CheckOthers(const char* what, const std::vector<Name>& names,
                 const std::vector<std::string>& before, const std::vector<std::string>& after,
                 const Name& written)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool same =
            SameName(names[i].first, written.first) && SameName(names[i].second, written.second);
        if (!same && after[i] != before[i])
            Fail(what, names[i], after[i], before[i]);
    }
}

std::string PickName(FuzzedDataProvider& in, const std::vector<Name>& names, bool section)
{
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: {
        const Name& n = names[in.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)];
        std::string name = section ? n.first : n.second;
        // The same name in other letter case must find the same entry.
        for (char& c : name) {
            if (in.ConsumeBool())
                c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : Lower(c);
        }
        return name;
    }
    case 1:
        return in.ConsumeRandomLengthString(12);
    default:
        return section ? "Form" : "Width";
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string value = in.ConsumeRandomLengthString(1100);
    const bool writeBack = in.ConsumeBool();
    const std::size_t pickSeed = in.ConsumeIntegral<std::uint16_t>();
    const std::string fileBytes = in.ConsumeRemainingBytesAsString();

    const std::string& path = IniPath();
    PutFile(path, fileBytes);
    const std::vector<Name> names = NamesIn(fileBytes);

    // Names are picked from a second provider so that the file bytes stay the input's tail.
    const std::uint8_t pickBytes[] = {
        static_cast<std::uint8_t>(pickSeed), static_cast<std::uint8_t>(pickSeed >> 8),
        static_cast<std::uint8_t>(value.size()), static_cast<std::uint8_t>(fileBytes.size())};
    FuzzedDataProvider picks(pickBytes, sizeof pickBytes);
    const Name target{PickName(picks, names, true), PickName(picks, names, false)};

    IniSettings ini(path);
    const std::vector<std::string> before = ReadAll(ini, names);
    for (const auto& [section, key] : names)
        (void)ini.ReadInteger(section, key, 0);

    if (writeBack) {
        // Read, write the same value back, read again: nothing may change.
        const std::string current = ini.ReadText(target.first, target.second, kMissing);
        if (current == kMissing)
            return 0;
        const std::string error = MessageOf(ini.WriteText(target.first, target.second, current));
        if (!error.empty()) {
            if (fuzz::FileBytes(path) != fileBytes)
                Fail("failed write-back changed the file", target, error, "");
            return 0;
        }
        CheckOthers("write-back", names, before, ReadAll(ini, names), {"", "\x01none"});
        // A value shorter than the reader's limit is the whole value: the file stays as it was.
        if (current.size() < 1023 && fuzz::FileBytes(path) != fileBytes)
            Fail("write-back changed the file", target, fuzz::FileBytes(path), fileBytes);
        CheckOneLineChanged(fileBytes, fuzz::FileBytes(path), target);
        return 0;
    }

    const std::string error = MessageOf(ini.WriteText(target.first, target.second, value));
    if (!error.empty()) {
        if (error.find(path) == std::string::npos)
            Fail("message does not name the file", target, error, path);
        if (fuzz::FileBytes(path) != fileBytes)
            Fail("failed write changed the file", target, fuzz::FileBytes(path), fileBytes);
        return 0;
    }
    const std::string got = ini.ReadText(target.first, target.second, kMissing);
    if (got != AsReadBack(value))
        Fail("written value", target, got, AsReadBack(value));
    CheckOthers("write", names, before, ReadAll(ini, names), target);
    CheckOneLineChanged(fileBytes, fuzz::FileBytes(path), target);
    return 0;
}
