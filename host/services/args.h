#pragma once

#include "services/service.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pirm {

// Reading a command's argument record. A missing or mistyped argument is an error value
// that names the argument, never an exception.

Result<std::string> string_arg(const Json& args, std::string_view name);
// Absent and null both read as nothing.
Result<std::optional<std::string>> optional_string_arg(const Json& args, std::string_view name);
Result<std::int64_t> integer_arg(const Json& args, std::string_view name);
Result<double> number_arg(const Json& args, std::string_view name);
Result<std::vector<std::string>> string_list_arg(const Json& args, std::string_view name);
// A list of numbers from 0 to 255, as a page sends a byte array.
Result<std::vector<std::uint8_t>> bytes_arg(const Json& args, std::string_view name);
// The value itself; absent reads as null.
Json value_arg(const Json& args, std::string_view name);

} // namespace pirm
