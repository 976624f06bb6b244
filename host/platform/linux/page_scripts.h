#pragma once

#include <string_view>

namespace pirm {

// bridge.js, embedded when the program is built.
std::string_view bridge_script();

} // namespace pirm
