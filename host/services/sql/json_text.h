#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pirm::sql {

// Appends JSON text to `out` exactly as the host's JSON library writes the same value in
// compact form (UTF-8 kept as it is, control characters escaped), so that an answer written
// straight from SQLite reads the same as one built as a value and then written.

// A string; bytes that are not well-formed UTF-8 become U+FFFD.
void append_json_string(std::string& out, std::string_view text);
void append_json_number(std::string& out, std::int64_t number);
void append_json_number(std::string& out, std::uint64_t number);
// A number that is not finite is written as null.
void append_json_number(std::string& out, double number);

} // namespace pirm::sql
