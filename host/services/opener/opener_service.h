#pragma once

#include "services/command_table.h"
#include "services/opener/opener_scope.h"
#include "services/opener/url_launcher.h"

#include <optional>
#include <string_view>

namespace pirm {

// Opens addresses within its scope with the system's handlers, and shows files in their folder.
class OpenerService : public CommandTable {
public:
    explicit OpenerService(UrlLauncher& launcher);
    // Takes the opener's scope from the permission manifest.
    Result<> init(const Json& config, ServiceHost& host) override;

    // The script the host adds to every page for this service.
    std::string_view page_script() const;

private:
    Result<Json> open_url(const Invocation& call);
    Result<Json> reveal_item_in_dir(const Invocation& call);

    std::optional<OpenerScope> scope_;
    UrlLauncher& launcher_;
};

} // namespace pirm
