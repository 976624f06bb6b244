#pragma once

#include "src/error.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pirm {

// Standard Base64 (RFC 4648, "+/" alphabet, "=" padding). File contents cross the bridge as
// this text: a JSON list of numbers costs up to four characters and a parse per byte.
std::string base64_encode(std::span<const std::uint8_t> bytes);

// Strict: padding is required and nothing but the alphabet is accepted, so a damaged text
// is refused instead of writing something else than the page meant.
Result<std::vector<std::uint8_t>> base64_decode(std::string_view text);

} // namespace pirm
