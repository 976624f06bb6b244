#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pirm {

// The web view's content rules (WebKit's content-blocker JSON) that keep the page off the network
// except for `origins` (each "scheme://host[:port]"): every load is blocked, then loads of the
// application origin, of the given origins and of the page's own data are let through.
std::string network_rules(const std::vector<std::string>& origins);

// A text as a content-rule pattern that matches it literally.
std::string literal_pattern(std::string_view text);

} // namespace pirm
