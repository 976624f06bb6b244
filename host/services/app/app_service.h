#pragma once

#include "services/command_table.h"

#include <optional>
#include <string>

namespace pirm {

// What the program says about itself.
struct AppInfo {
    std::string name;
    std::string version;
    std::string identifier;
    std::string shell_version;              // the web-view shell's own version
    std::optional<std::string> bundle_type; // the installer kind; none for a build from source
};

// Answers the application-information queries. The program has no application-level events
// (those exist on mobile systems only), so registering a listener for one is refused.
class AppService : public CommandTable {
public:
    explicit AppService(AppInfo info);

private:
    AppInfo info_;
};

} // namespace pirm
