/*
 * Decides whether a page address is the program's own by cutting it into scheme and host and
 * comparing both without regard to letter case. Local needs the origin's scheme, a host without
 * user name or port, and either the origin's host or a custom protocol's prefix; whatever misses
 * one of these is remote.
 */
#include "context/app_origin.h"

#include <algorithm>
#include <cctype>

namespace pirm {
namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    return lower(a) == lower(b);
}

} // namespace

OriginKind classify_origin(std::string_view page_url, const AppOrigin& origin)
{
    auto colon = page_url.find(':');
    if (colon == std::string_view::npos || page_url.substr(colon + 1, 2) != "//")
        return OriginKind::remote;
    std::string_view scheme = page_url.substr(0, colon);
    std::string_view rest = page_url.substr(colon + 3);
    std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    // A user name or a port makes it another origin, whatever the host says.
    if (!equals_ignoring_case(scheme, origin.scheme) || host.find_first_of("@:") != std::string_view::npos)
        return OriginKind::remote;
    if (equals_ignoring_case(host, origin.host))
        return OriginKind::local;
    std::string lower_host = lower(host);
    bool own_protocol = std::any_of(
        origin.custom_protocols.begin(), origin.custom_protocols.end(), [&](const std::string& protocol) {
            // For a protocol "asset" the prefix is "asset.", so the host "asset.localhost"
            // matches; "asset." alone does not, since something must follow the dot.
            std::string prefix = lower(protocol) + ".";
            return lower_host.size() > prefix.size() && lower_host.starts_with(prefix);
        });
    return own_protocol ? OriginKind::local : OriginKind::remote;
}

} // namespace pirm
