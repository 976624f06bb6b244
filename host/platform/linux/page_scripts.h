#pragma once

#include <string_view>

namespace pirm {

// bridge.js, embedded when the program is built.
std::string_view bridge_script();

// page_stopped.html, embedded when the program is built: what a window shows once its page
// stopped for good.
std::string_view page_stopped_html();

} // namespace pirm
