#pragma once

#include <string_view>

namespace pirm {

struct WildcardOptions {
    // When false, "*" stops at "/" (and "\"), so it matches within one path segment.
    bool star_crosses_separators = true;
};

// Whether the whole text matches the pattern, in which "*" matches any run of characters
// (possibly empty) and every other character stands for itself.
bool wildcard_match(std::string_view pattern, std::string_view text, WildcardOptions options = {});

} // namespace pirm
