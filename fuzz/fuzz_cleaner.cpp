// The cleaner on any bytes: its three forms (a copy, the address itself when it is clean, in
// place) agree; cleaning twice changes nothing more; it never grows an address by more than
// the "/" of an empty path; an address with a host keeps a host, in lower case; the fragment
// stays byte for byte; and no empty or tracking parameter is left in a query it rewrote.

#include "core/extract/UrlCleaner.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace harvix;

namespace {

void Require(bool ok, const char* what, std::string_view url)
{
    if (!ok) {
        std::fprintf(stderr, "cleaner: %s: %.*s\n", what, static_cast<int>(url.size()), url.data());
        std::abort();
    }
}

struct Parts
{
    std::string_view authority;
    std::string_view query; // without its "?"; empty also when there is none
    std::string_view fragment;
    bool hasQuery = false;
};

Parts Split(std::string_view url)
{
    Parts parts;
    const std::size_t scheme = url.find("://");
    std::string_view rest = url.substr(scheme + 3);
    parts.authority = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        parts.fragment = rest.substr(hash);
        rest = rest.substr(0, hash);
    }
    const std::size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        parts.hasQuery = true;
        parts.query = rest.substr(question + 1);
    }
    return parts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    const std::string cleaned = CleanUrl(url);
    Require(CleanUrl(cleaned) == cleaned, "cleaning twice changed it", url);
    std::string scratch;
    Require(CleanedUrl(url, scratch) == cleaned, "the clean form differs", url);
    UrlBytes bytes;
    bytes.Assign(url.data(), url.data() + url.size());
    const std::string_view tail = " and more";
    bytes.Append(tail.data(), tail.data() + tail.size());
    Require(CleanedInPlace(bytes, url.size()) == cleaned, "cleaning in place differs", url);
    Require(cleaned.size() <= url.size() + 1, "it grew by more than a \"/\"", url);
    if (url.find("://") == std::string_view::npos) {
        Require(cleaned == url, "text without a scheme changed", url);
        return 0;
    }
    const Parts before = Split(url);
    const Parts after = Split(cleaned);
    Require(before.fragment == after.fragment, "the fragment changed", url);
    Require(before.authority.empty() == after.authority.empty(), "the host came or went", url);
    std::string_view host = after.authority.substr(after.authority.rfind('@') + 1);
    host = host.substr(0, host.find(':', host.starts_with('[') ? host.find(']') : 0));
    for (const char c : host)
        Require(c < 'A' || c > 'Z', "a capital stayed in the host", url);
    if (after.hasQuery && !after.query.empty()) {
        for (std::string_view left = after.query;;) {
            const std::size_t amp = left.find('&');
            const std::string_view parameter = left.substr(0, amp);
            Require(!parameter.empty(), "an empty parameter stayed", url);
            Require(!IsTrackingParameter(parameter.substr(0, parameter.find('='))),
                    "a tracking parameter stayed", url);
            if (amp == std::string_view::npos)
                break;
            left.remove_prefix(amp + 1);
        }
    }
    return 0;
}
