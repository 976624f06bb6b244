#include "context/google_settings.h"

#include "context/google_settings_script.h"

#include <nlohmann/json.hpp>

namespace pirm {

std::string google_settings_script(const GoogleSettings& settings)
{
    static constexpr std::string_view kPlaceholder = "__PIRM_GOOGLE_SETTINGS__";
    const nlohmann::ordered_json record = {
        {"authorizationEndpoint", settings.authorization_endpoint},
        {"clientId", settings.client_id},
        {"redirectPage", settings.redirect_page},
        {"apiHost", settings.api_host},
    };
    std::string script(google_settings_script_template());
    // The first occurrence is the comment that names it; the value goes in place of the last.
    script.replace(script.rfind(kPlaceholder), kPlaceholder.size(), record.dump());
    return script;
}

} // namespace pirm
