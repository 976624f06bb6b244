/*
 * Reads each group of four bytes as one big-endian 32-bit number and writes it as five base-85
 * digits; a length that is not a multiple of four fails before anything is encoded.
 */
#include "src/z85.h"

#include <string_view>

namespace pirm {

Result<std::string> z85_encode(std::span<const std::uint8_t> bytes)
{
    constexpr std::string_view kAlphabet
        = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
    if (bytes.size() % 4 != 0)
        return fail("Z85 encodes whole groups of 4 bytes, not " + std::to_string(bytes.size()));
    std::string out;
    out.reserve(bytes.size() / 4 * 5);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16)
            | (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
        char group[5];
        // The remainder gives the lowest digit first, so the group is filled from its end.
        for (int k = 4; k >= 0; --k) {
            group[k] = kAlphabet[value % 85];
            value /= 85;
        }
        out.append(group, 5);
    }
    return out;
}

} // namespace pirm
