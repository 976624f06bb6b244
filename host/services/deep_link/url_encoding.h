#pragma once

#include <string>

namespace pirm::url {

// The percent-encode sets of the URL Standard, as they apply to URLs of non-special schemes.
bool in_c0_control_set(char32_t c);
bool in_fragment_set(char32_t c);
bool in_query_set(char32_t c);
bool in_path_set(char32_t c);
bool in_userinfo_set(char32_t c);

using EncodeSet = bool (*)(char32_t);

// Appends c, or the percent-encoded bytes of its UTF-8 form when c is in the set.
void append_percent_encoded(std::string& out, char32_t c, EncodeSet set);

bool is_ascii_digit(char32_t c);
bool is_ascii_hex_digit(char32_t c);
bool is_ascii_alpha(char32_t c);

} // namespace pirm::url
