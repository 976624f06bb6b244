#pragma once

#include <string>
#include <string_view>

namespace pirm {

// Decodes UTF-8 into code points, putting U+FFFD in place of each maximal invalid
// subsequence (the replacement rule of the Encoding Standard's UTF-8 decoder).
std::u32string decode_utf8_lossy(std::string_view bytes);

// The same decoding, encoded back as UTF-8: valid input comes back unchanged.
std::string to_utf8_lossy(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);

} // namespace pirm
