#pragma once

#include <string_view>

namespace pirm {

// The opener's page script (opener_click.js): sends a click on an anchor to another origin
// to the system's handler. Added to every page before the page's own scripts.
std::string_view opener_click_script();

} // namespace pirm
