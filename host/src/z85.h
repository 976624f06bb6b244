#pragma once

#include "src/error.h"

#include <cstdint>
#include <span>
#include <string>

namespace pirm {

// ZeroMQ's Base85 (Z85): every 4 bytes become 5 printable characters with no quote or backslash.
Result<std::string> z85_encode(std::span<const std::uint8_t> bytes);

} // namespace pirm
