/*
 * Checks and repairs UTF-8 by walking the text one sequence at a time. Both public functions step
 * by the length that sequence_length reports, where 0 marks an ill-formed start. Repair first runs
 * the check, so well-formed text is copied without being rebuilt.
 */
#include "services/sql/utf8.h"

#include <cstddef>
#include <cstdint>

namespace pirm::sql {

namespace {

// Length of the well-formed sequence that starts at text[at], or 0 when it is ill-formed.
std::size_t sequence_length(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80; // bounds of the second byte, narrower after some leads
    std::uint8_t high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) {
            // For example, E0 80 80 would spell U+0000 in three bytes; a second byte from A0 up
            // keeps the value at U+0800 or above.
            low = 0xa0; // overlong
        } else if (lead == 0xed) {
            high = 0x9f; // surrogates
        }
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) {
            low = 0x90; // overlong
        } else if (lead == 0xf4) {
            high = 0x8f; // past U+10FFFF
        }
    } else {
        return 0;
    }
    // The length test comes first, so a sequence cut off by the end of the text is refused before
    // its missing bytes are read.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) {
            return 0;
        }
    }
    return length;
}

} // namespace

bool is_valid_utf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequence_length(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string to_valid_utf8(std::string_view text)
{
    if (is_valid_utf8(text)) {
        return std::string(text);
    }
    std::string out;
    // Each replacement turns one byte into three, so the eight spare bytes cover four of them.
    out.reserve(text.size() + 8);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequence_length(text, at);
        if (length == 0) {
            out += "\xef\xbf\xbd";
            // Only one byte is skipped, so a valid character right after the damage survives: E2
            // 82 41 gives two U+FFFD and then "A".
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

} // namespace pirm::sql
