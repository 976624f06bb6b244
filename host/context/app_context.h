#pragma once

#include "context/app_config.h"
#include "context/bundle.h"
#include "context/embedded.h"
#include "context/permission_manifest.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

namespace pirm {

struct PackageInfo {
    std::string name;
    SemanticVersion version;
};

struct WindowIcon {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba; // straight alpha, rows top to bottom
};

// Everything the program knows before it opens a window; built once, then only read.
struct AppContext {
    AppConfig config;
    PackageInfo package;
    WindowIcon default_window_icon;
    const Bundle* bundle = nullptr;
    std::span<const ScriptHash> script_hashes; // recorded for a content-security policy; none is set
    PermissionManifest permissions;
};

AppContext build_app_context();

// What the application-information service answers.
struct AppInformation {
    std::string name;
    std::string version;
    std::string identifier;
    std::string shell_version;
    nlohmann::json bundle_type; // null: no packaging step recorded an installer kind
};

AppInformation app_information(const AppContext& context);

} // namespace pirm
