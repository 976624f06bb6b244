#pragma once

#include "context/permission_manifest.h"

#include <optional>
#include <string>
#include <string_view>

namespace pirm {

// Which addresses the URL opener may hand to the system. Scope values are {"url": pattern}
// records matched against the whole address, letter case included, "*" matching any run of
// characters. No value names a program to open with, so a call that names one is refused.
class OpenerScope {
public:
    explicit OpenerScope(Scope scope);

    bool allows(std::string_view url, const std::optional<std::string>& with) const;

private:
    Scope scope_;
};

} // namespace pirm
