// Completing an interrupted save from a journal of any bytes beside its file. A journal that is
// not the user's own (another mode, a link, another owner) is never applied and stays as it was;
// one that is damaged or cut short leaves the file as it was; one that is whole leaves exactly
// the new text it describes. The file is always its old text or the whole new one.
//
// The input's first byte chooses how the journal is made and kept; the next two give the old
// text's length; then come the old text and what the journal is made of: taken as it is, or as
// the header and new text of a journal that this target writes itself (the format is fixed, as
// a file left by one version must be read by the next) and then perhaps damaged. An append may
// have left the first part of its block in the file already.

#include "ScratchFolder.h"
#include "core/output/TextAppender.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace harvix;
using harvix::fuzz::FileBytes;
using harvix::fuzz::ScratchFolder;

namespace {

void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "journal: %s\n", what);
        std::abort();
    }
}

std::uint64_t Fnv(std::string_view bytes, std::uint64_t value = 1469598103934665603ULL)
{
    for (const char c : bytes) {
        value ^= static_cast<unsigned char>(c);
        value *= 1099511628211ULL;
    }
    return value;
}

template <class T> void Put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A journal's first record: header, new text, checksum.
std::string Record(std::uint32_t kind, const struct stat& target, std::uint64_t keep,
                   std::uint64_t oldEnd, std::string_view payload, std::string_view nonce)
{
    std::string header("HXJRNL1\n", 8);
    Put(header, kind);
    Put(header, std::uint32_t(0));
    Put(header, std::uint64_t(target.st_dev));
    Put(header, std::uint64_t(target.st_ino));
    Put(header, keep);
    Put(header, oldEnd);
    Put(header, keep + payload.size());
    header.append(nonce.substr(0, 16));
    header.append(16 - std::min<std::size_t>(16, nonce.size()), '\x5a');
    Put(header, Fnv(header));
    Put(header, Fnv(payload));
    header.insert(header.size() - 8, payload);
    return header;
}

bool WriteFile(const std::string& path, std::string_view bytes, mode_t mode)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    return ::close(fd) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    static const bool environment = [] {
        // Lock files and spare journals stay in the scratch folder, not in the user's home.
        ::setenv("XDG_STATE_HOME", (ScratchFolder() + "/state").c_str(), 1);
        return true;
    }();
    (void)environment;
    const unsigned flags = data[0];
    const std::size_t oldSize = std::size_t(data[1] | (data[2] << 8)) % (size - 2);
    const std::string old(reinterpret_cast<const char*>(data + 3), std::min(oldSize, size - 3));
    const std::string material(reinterpret_cast<const char*>(data + 3 + old.size()),
                               size - 3 - old.size());

    // How the journal is kept: the user's own, or one that a save of theirs never makes.
    const unsigned keeping = flags & 3;
    const bool raw = (flags & 4) != 0;
    // Replace (the file's bytes from `keep` on become the new text) or Append (the new text
    // follows the old one), the new text no shorter than what it replaces.
    const bool append = (flags & 8) != 0;
    const std::string nonce = material.substr(0, std::min<std::size_t>(16, material.size()));
    const std::string payload = material.substr(nonce.size());
    // An append cut short during its one write leaves the first part of its block in the file.
    const std::size_t cut =
        !raw && append && nonce.size() > 1
            ? std::size_t(static_cast<unsigned char>(nonce[1])) % (payload.size() + 1)
            : 0;
    const std::string before = old + payload.substr(0, cut);

    const std::string target = ScratchFolder() + "/t.txt";
    const std::string journal = ScratchFolder() + "/.t.txt.harvix-journal";
    ::unlink(journal.c_str());
    Require(WriteFile(target, before, 0644), "cannot write the target");
    struct stat st
    {
    };
    Require(::stat(target.c_str(), &st) == 0, "cannot look at the target");

    std::string bytes = material;
    std::string expected = before; // the new text a whole journal describes
    bool damaged = false;
    if (!raw) {
        std::uint64_t keep = old.size();
        if (!append && !payload.empty())
            keep = std::uint64_t(static_cast<unsigned char>(payload[0])) % (old.size() + 1);
        if (keep + payload.size() < old.size())
            keep = old.size() - payload.size();
        bytes = Record(append ? 2 : 1, st, keep, old.size(), payload, nonce);
        expected = old.substr(0, keep) + payload;
        if ((flags & 0x30) != 0 && !bytes.empty()) {
            // Damaged (one byte changed) or cut short: it describes nothing.
            const std::size_t at = std::size_t(flags >> 6) * 977 % bytes.size();
            if ((flags & 0x10) != 0)
                bytes[at] = char(bytes[at] ^ 0x41);
            else
                bytes.resize(at);
            expected = before;
            damaged = true;
        }
    }
    if (keeping == 2) {
        const std::string elsewhere = ScratchFolder() + "/elsewhere";
        Require(WriteFile(elsewhere, bytes, 0600), "cannot write the journal");
        Require(::symlink(elsewhere.c_str(), journal.c_str()) == 0, "cannot link the journal");
    } else {
        const mode_t mode = keeping == 1 ? 0644 : keeping == 3 ? 0666 : 0600;
        Require(WriteFile(journal, bytes, 0600), "cannot write the journal");
        Require(::chmod(journal.c_str(), mode) == 0, "cannot set the journal's mode");
        if (keeping == 3 && ::geteuid() == 0)
            Require(::chown(journal.c_str(), 65534, 65534) == 0, "cannot give the journal away");
    }

    std::string notice;
    const Expected<void> completed = CompleteInterruptedAppend(target, notice);
    const std::string now = FileBytes(target);
    if (keeping != 0) {
        Require(!completed, "a journal that is not the user's own was taken");
        Require(now == before, "a journal that is not the user's own changed the file");
        Require(FileBytes(journal) == bytes, "a journal that is not the user's own was changed");
    } else if (raw) {
        Require(now == before || !notice.empty(), "the file changed without a completed save");
    } else {
        Require(completed.has_value(), "a journal the user's own save left was refused");
        Require(now == expected, "the file is not what the journal describes");
        Require(notice.empty() == damaged, "the notice does not say what was done");
    }
    if (completed && keeping == 0)
        Require(FileBytes(journal) == "<missing>", "a journal dealt with stays behind");
    ::unlink(journal.c_str());
    ::unlink((ScratchFolder() + "/elsewhere").c_str());
    return 0;
}
