#pragma once

#include <string>

namespace pirm {

// Where the cloud sign-in and the drive are reached. Fixed when the program is built (CMake cache
// variables); an end-to-end build points them at a stand-in server on the loopback address.
struct GoogleSettings {
    std::string authorization_endpoint; // the provider's OAuth 2.0 authorization address
    std::string client_id;              // the program's OAuth client identifier
    std::string redirect_page;          // the page that hands the answer to the URL scheme
    std::string api_host;               // origin of Google's APIs: scheme, host and port, no path
};

// The settings of this executable's build; each executable links the definition made for it.
GoogleSettings google_build_settings();

// The page script that hands the settings to the page, as the frozen `window.__PIRM_GOOGLE__`.
std::string google_settings_script(const GoogleSettings& settings);

} // namespace pirm
