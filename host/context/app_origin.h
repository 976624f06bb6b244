#pragma once

#include "context/permission_manifest.h"

#include <string>
#include <string_view>
#include <vector>

namespace pirm {

// The origin the program's own pages are served from: "{scheme}://{host}", no port.
struct AppOrigin {
    std::string scheme;
    std::string host;
    // Names of the program's own custom protocols; a page of the origin's scheme whose host
    // begins with one of them and a "." is the program's too.
    std::vector<std::string> custom_protocols;
};

// Whether a page address belongs to the program (local) or to anything else (remote).
// Anything that does not parse as "{scheme}://{host}[/...]" is remote.
OriginKind classify_origin(std::string_view page_url, const AppOrigin& origin);

} // namespace pirm
