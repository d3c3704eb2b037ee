#include "core/extract/UrlCleaner.h"

#include <array>

namespace harvix {
namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

void AppendLower(std::string& out, std::string_view text)
{
    for (const char c : text)
        out += Lower(c);
}

bool EqualsLower(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (Lower(text[i]) != lower[i])
            return false;
    }
    return true;
}

} // namespace

bool IsTrackingParameter(std::string_view name)
{
    static constexpr std::array<std::string_view, 8> kNames = {
        "fbclid", "gclid", "dclid", "msclkid", "mc_eid", "mc_cid", "_ga", "yclid"};
    if (name.starts_with("utm_"))
        return true;
    for (const std::string_view known : kNames) {
        if (name == known)
            return true;
    }
    return false;
}

void CleanUrl(std::string_view url, std::string& out)
{
    out.clear();
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) {
        out.assign(url);
        return;
    }
    const std::string_view scheme = url.substr(0, schemeEnd);
    AppendLower(out, scheme);
    out += "://";
    std::string_view rest = url.substr(schemeEnd + 3);

    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    rest.remove_prefix(authority.size());
    // The user part is kept as written; only the host is a name without case.
    const std::size_t at = authority.rfind('@');
    const std::string_view user =
        at == std::string_view::npos ? std::string_view{} : authority.substr(0, at + 1);
    std::string_view host = authority.substr(user.size());
    std::string_view port;
    // An IPv6 host holds colons of its own inside its brackets.
    const std::size_t bracket = host.starts_with('[') ? host.find(']') : 0;
    const std::size_t colon =
        bracket == std::string_view::npos ? std::string_view::npos : host.find(':', bracket);
    if (colon != std::string_view::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    out += user;
    AppendLower(out, host);
    const bool defaultPort = (EqualsLower(scheme, "http") && port == "80") ||
                             (EqualsLower(scheme, "https") && port == "443");
    if (colon != std::string_view::npos && !defaultPort) {
        out += ':';
        out += port;
    }

    const std::size_t pathEnd = rest.find_first_of("?#");
    const std::string_view path = rest.substr(0, pathEnd);
    rest.remove_prefix(path.size());
    if (path.empty() && !authority.empty())
        out += '/';
    else
        out += path;

    if (rest.starts_with('?')) {
        const std::string_view query = rest.substr(1, rest.find('#') - 1);
        rest.remove_prefix(1 + query.size());
        bool first = true;
        std::string_view left = query;
        for (;;) {
            const std::size_t amp = left.find('&');
            const std::string_view parameter = left.substr(0, amp);
            if (!IsTrackingParameter(parameter.substr(0, parameter.find('=')))) {
                out += first ? '?' : '&';
                out += parameter;
                first = false;
            }
            if (amp == std::string_view::npos)
                break;
            left.remove_prefix(amp + 1);
        }
    }
    out += rest; // the fragment
}

std::string CleanUrl(std::string_view url)
{
    std::string out;
    CleanUrl(url, out);
    return out;
}

} // namespace harvix
