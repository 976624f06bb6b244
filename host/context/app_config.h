#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace pirm {

// The application origin: a scheme of the web view's own, routed to the program and never to
// the network. Pages' local storage is tied to it, so it never changes between releases.
inline constexpr std::string_view kAppScheme = "pirm-app";
inline constexpr std::string_view kAppHost = "localhost";
inline constexpr std::string_view kAppOrigin = "pirm-app://localhost";

// Whether an address belongs to the application origin.
bool is_app_address(std::string_view url);

struct SemanticVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    std::string text() const;
};

struct WindowConfig {
    std::string label;
    bool create_at_start = true;
    std::string page; // relative to the application origin
    std::string title;
    int width = 0; // logical pixels
    int height = 0;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    bool visible = true;
    bool focus = true;
    bool zoom_hotkeys = false;
    bool devtools = false;
};

struct SecurityConfig {
    std::string content_security_policy; // empty: none, so no policy header is ever sent
    bool freeze_prototype = false;
    bool global_api_object = false;
};

// Every setting of the program, fixed when it is built.
struct AppConfig {
    std::string product_name;
    SemanticVersion version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    SecurityConfig security;
    nlohmann::json services; // configuration entries by service name

    // The entry for a service, or an empty object.
    nlohmann::json service_entry(std::string_view name) const;
};

AppConfig make_app_config();

} // namespace pirm
