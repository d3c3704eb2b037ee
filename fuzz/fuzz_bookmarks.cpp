// The bookmark merger: whatever the old file holds, either it is refused (and a refused file on
// disk stays byte for byte as it was), or the new file is the old one with the new entries put
// in at one place; a second merge of the same items changes nothing; and an HTML tokenizer of
// the fuzzer's own, reading the new file, finds every old tag where it was and each new address
// once, as a link inside a list. A file that begins with a UTF-16 byte order mark is always
// refused, saying so.

#include "ScratchFolder.h"
#include "core/output/BookmarkFile.h"
#include "core/output/BookmarkMerge.h"
#include "core/output/TextChecks.h"
#include "support/HtmlTokenizer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace harvix;
using harvix::test::HtmlToken;
using harvix::test::HtmlTokens;
using harvix::test::LinkDepths;
using harvix::test::TokenizeHtml;

namespace {

struct Item
{
    std::string title;
    std::string url;
};

[[noreturn]] void Fail(const char* what, std::string_view old, std::string_view now = {})
{
    std::fprintf(stderr, "%s\n--- old (%zu bytes)\n%.*s\n--- new (%zu bytes)\n%.*s\n---\n", what,
                 old.size(), static_cast<int>(std::min<std::size_t>(old.size(), 4000)), old.data(),
                 now.size(), static_cast<int>(std::min<std::size_t>(now.size(), 4000)), now.data());
    std::abort();
}

// The references the merger writes, and the plain numeric ones; "" when the value holds one
// this decoder does not know, so that nothing is claimed about it.
bool Decode(std::string_view value, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '&') {
            out += value[i];
            continue;
        }
        static const std::pair<std::string_view, char> named[] = {
            {"&amp;", '&'},  {"&lt;", '<'},   {"&gt;", '>'},
            {"&quot;", '"'}, {"&#39;", '\''}, {"&apos;", '\''}};
        bool known = false;
        for (const auto& [reference, c] : named) {
            if (value.substr(i, reference.size()) == reference) {
                out += c;
                i += reference.size() - 1;
                known = true;
                break;
            }
        }
        if (!known)
            return false;
    }
    return true;
}

bool IsFresh(std::string_view old)
{
    return old.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

void CheckMerged(std::string_view old, const std::vector<Item>& items, const BookmarkMerge& merge)
{
    const std::string& now = merge.bytes;
    if (merge.changed != (now != old))
        Fail("'changed' is wrong", old, now);

    // The old bytes, all of them, around one inserted run. Where the run begins is not always
    // plain from the bytes (it may begin or end like the text next to it): any place that
    // fits and keeps the old markup as it was will do.
    const bool fresh = IsFresh(old);
    const HtmlTokens before = TokenizeHtml(old);
    const HtmlTokens after = TokenizeHtml(now);
    std::size_t at = 0;
    std::size_t length = now.size();
    if (!fresh) {
        if (now.size() < old.size())
            Fail("bytes were lost", old, now);
        std::size_t prefix = 0;
        while (prefix < old.size() && old[prefix] == now[prefix])
            ++prefix;
        std::size_t suffix = 0;
        while (suffix < old.size() && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
            ++suffix;
        if (prefix + suffix < old.size())
            Fail("the old bytes are not kept around one insertion", old, now);
        length = now.size() - old.size();
        bool fits = false;
        for (at = old.size() - suffix; at <= prefix && !fits; ++at) {
            std::vector<HtmlToken> kept;
            for (const HtmlToken& token : after.tokens) {
                if (token.begin < at) {
                    kept.push_back(token);
                } else if (token.begin >= at + length) {
                    kept.push_back(token);
                    kept.back().begin -= length;
                }
            }
            fits = kept == before.tokens;
        }
        if (!fits)
            Fail("the old markup reads differently", old, now);
        --at;
    }
    std::vector<const HtmlToken*> inserted;
    for (const HtmlToken& token : after.tokens)
        if (token.begin >= at && token.begin < at + length)
            inserted.push_back(&token);

    std::vector<std::string> added;
    const std::vector<int> depths = LinkDepths(after);
    std::size_t link = 0;
    for (const HtmlToken& token : after.tokens) {
        if (token.name != "a" || token.kind != HtmlToken::Kind::StartTag)
            continue;
        const int depth = depths[link++];
        if (std::find(inserted.begin(), inserted.end(), &token) == inserted.end())
            continue;
        const std::string* href = token.Attribute("href");
        std::string url;
        if (href == nullptr || !Decode(*href, url))
            Fail("a new entry is not a link with a plain address", old, now);
        if (depth < 1)
            Fail("a new entry is outside every list", old, now);
        added.push_back(url);
    }
    if (added.size() != merge.added)
        Fail("the new links are not as many as the entries added", old, now);

    // Each address once: added when the old file did not hold it, else not.
    std::set<std::string> known;
    bool oldUnclear = false;
    for (const HtmlToken& token : before.tokens) {
        if (token.name != "a" || token.kind != HtmlToken::Kind::StartTag)
            continue;
        std::string url;
        if (const std::string* href = token.Attribute("href"); href != nullptr) {
            if (Decode(*href, url))
                known.insert(url);
            else
                oldUnclear = true;
        }
    }
    std::size_t next = 0;
    for (const Item& item : items) {
        if (next < added.size() && added[next] == item.url) {
            if (known.count(item.url) != 0)
                Fail("an address the file holds was added again", old, now);
            known.insert(item.url);
            ++next;
        } else if (known.count(item.url) == 0 && !oldUnclear) {
            Fail("an address was left out", old, now);
        }
    }
    if (next != added.size())
        Fail("the new links are not the new addresses in order", old, now);
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0)
        std::abort();
}

std::string ReadFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        std::abort();
    std::string bytes;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto flags = input.ConsumeIntegral<std::uint8_t>();
    std::vector<Item> items;
    for (int i = (flags & 3) + 1; i > 0; --i) {
        Item item{input.ConsumeRandomLengthString(24),
                  "http://" + input.ConsumeRandomLengthString(24)};
        if (IsValidUtf8(item.title) && !HasControlCharacter(item.title) && IsValidUtf8(item.url) &&
            !HasControlCharacter(item.url))
            items.push_back(std::move(item));
    }
    std::string old = (flags & 4) != 0 ? "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n" : "";
    old += input.ConsumeRemainingBytesAsString();

    const auto itemAt = [&items](std::size_t i) {
        return OutputItem{items[i].title, items[i].url};
    };
    const auto merge = MergeBookmarks(old, items.size(), itemAt);
    const bool utf16 = old.rfind("\xFF\xFE", 0) == 0 || old.rfind("\xFE\xFF", 0) == 0;
    if (!merge) {
        if (merge.error().empty())
            Fail("refused without a reason", old);
        if (utf16 && merge.error().find("UTF-16") == std::string::npos)
            Fail("a UTF-16 file is refused without saying so", old);
    } else {
        if (utf16)
            Fail("a UTF-16 file was merged", old, merge->bytes);
        CheckMerged(old, items, *merge);
        // Merged again, nothing changes.
        const auto again = MergeBookmarks(merge->bytes, items.size(), itemAt);
        if (!again)
            Fail("the merged file is refused", merge->bytes);
        if (again->changed || again->added != 0 || again->bytes != merge->bytes)
            Fail("a second merge changed the file", merge->bytes, again->bytes);
    }

    // Through a file now and then: a refused one stays as it was, a merged one holds the merge.
    if ((flags & 0x80) != 0) {
        const std::string path = fuzz::ScratchFolder() + "/marks.html";
        WriteFile(path, old);
        const SaveStatus status = SaveBookmarks(path, items.size(), itemAt);
        const std::string now = ReadFile(path);
        if (!merge) {
            if (status.Ok() || now != old)
                Fail("a refused file was changed", old, now);
        } else if (!status.Ok() || now != merge->bytes || status.added != merge->added) {
            Fail("the saved file is not the merge", merge->bytes, now);
        }
    }
    return 0;
}
