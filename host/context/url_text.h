#pragma once

#include <string>
#include <string_view>

namespace pirm {

// Replaces every byte sequence that is not valid UTF-8 with U+FFFD, one replacement per
// maximal invalid part, as browsers decode text.
std::string utf8_lossy(std::string_view bytes);

// Turns each "%" followed by two hex digits into its byte; any other "%" stays as it is.
std::string percent_decode(std::string_view text);

} // namespace pirm
