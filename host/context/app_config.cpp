/*
 * Fills in the program's fixed settings and answers small questions about them: whether an address
 * lies in the application origin, how a version reads as text, and which entry a service has.
 */
#include "context/app_config.h"

namespace pirm {

bool is_app_address(std::string_view url)
{
    if (!url.starts_with(kAppOrigin))
        return false;
    std::string_view rest = url.substr(kAppOrigin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::string SemanticVersion::text() const
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

nlohmann::json AppConfig::service_entry(std::string_view name) const
{
    auto entry = services.find(name);
    return entry == services.end() ? nlohmann::json::object() : *entry;
}

AppConfig make_app_config()
{
    AppConfig config;
    config.product_name = "pirm";
    config.version = {0, 1, 0};
    config.identifier = "com.user.pirm";

    WindowConfig main;
    main.label = "main";
    main.page = "index.html";
    main.title = "pirm";
    main.width = 800;
    main.height = 600;
    config.windows.push_back(main);

    config.services = {{"deep-link", {{"desktop", {{"schemes", {"pirm"}}}}}}};
    return config;
}

} // namespace pirm
