#pragma once

#include <string_view>

namespace pirm {

// google_settings.js, embedded when the program is built.
std::string_view google_settings_script_template();

} // namespace pirm
