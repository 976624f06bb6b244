#pragma once

#include <string>
#include <string_view>

namespace pirm::sql {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// The text with every ill-formed sequence replaced by U+FFFD, so that it can always be
// written as JSON. Well-formed text comes back unchanged.
std::string to_valid_utf8(std::string_view text);

} // namespace pirm::sql
