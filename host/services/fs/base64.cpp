/*
 * Converts between bytes and Base64 text, working on groups of three bytes, or 24 bits, that
 * become four characters of 6 bits each. Encoding looks characters up in alphabet, and decoding
 * uses sextets, the reverse table built from it at compile time, so the two directions cannot
 * drift apart.
 */
#include "services/fs/base64.h"

#include <array>

namespace pirm {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Real values go from 0 to 63, so this marker cannot clash with one.
constexpr std::uint8_t invalid = 0xff;

constexpr std::array<std::uint8_t, 256> decoding_table()
{
    std::array<std::uint8_t, 256> table{};
    table.fill(invalid);
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return table;
}

constexpr std::array<std::uint8_t, 256> sextets = decoding_table();

} // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes)
{
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The first byte goes on top: 4D 61 6E becomes 0x4D616E, which splits into 19, 22, 5 and
        // 46, or "TWFu".
        const std::uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        text += alphabet[group >> 6 & 63];
        text += alphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left, and the missing ones count as zero bits. A single 4D gives 19
        // and 16, then two padding signs: "TQ==".
        const std::uint32_t group = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        text += rest == 2 ? alphabet[group >> 6 & 63] : '=';
        text += '=';
    }
    return text;
}

Result<std::vector<std::uint8_t>> base64_decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return fail("invalid Base64 text: its length is not a multiple of 4");
    std::size_t padding = 0;
    // The length is at least 4 here, so the second character from the end exists.
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Only the last group may be padded. An "=" anywhere else, even the second of "A===", is
        // looked up as a digit and refused, since the table has no value for it.
        const std::size_t digits = last ? 4 - padding : 4;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            std::uint8_t value = 0;
            if (k < digits) {
                value = sextets[static_cast<unsigned char>(text[i + k])];
                if (value == invalid)
                    return fail("invalid Base64 text: unexpected character at " + std::to_string(i + k));
            }
            // Padded places shift in zeros so that the bytes stand at the same bits as in a full
            // group.
            group = group << 6 | value;
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        // Two digits carry one byte, three carry two and four carry three: "TWE=" gives 4D 61.
        if (digits > 2)
            bytes.push_back(static_cast<std::uint8_t>(group >> 8 & 0xff));
        if (digits > 3)
            bytes.push_back(static_cast<std::uint8_t>(group & 0xff));
    }
    return bytes;
}

} // namespace pirm
