#pragma once

#include <string>
#include <string_view>

namespace pirm::sql {

// The 48 bytes of the SHA-384 digest of the text.
std::string sha384(std::string_view text);

} // namespace pirm::sql
