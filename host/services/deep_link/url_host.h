#pragma once

#include "src/error.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pirm::url {

using Ipv6Address = std::array<std::uint16_t, 8>;

Result<Ipv6Address> parse_ipv6(std::u32string_view input);

// Lower-case hexadecimal pieces with the first longest run of two or more zero pieces as "::".
std::string serialize_ipv6(const Ipv6Address& address);

// The host parser for a non-special URL: "[" IPv6 "]" or an opaque host, serialised.
Result<std::string> parse_opaque_url_host(std::u32string_view input);

} // namespace pirm::url
