/*
 * Decodes and encodes UTF-8 without ever failing. A single state machine, decode, walks the bytes
 * and reports each code point or invalid stretch to a callback; the public functions differ only
 * in what their callback collects.
 */
#include "services/single_instance/utf8_lossy.h"

namespace pirm {

namespace {

constexpr char32_t replacement_character = 0xFFFD;

// Calls emit(code_point, valid) for each code point or invalid subsequence of bytes.
template <typename Emit>
void decode(std::string_view bytes, Emit&& emit)
{
    char32_t code_point = 0;
    int needed = 0;
    // The range allowed for the next continuation byte. Some lead bytes narrow it for the byte
    // right after them, and it then returns to 0x80 to 0xBF.
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (needed == 0) {
            if (byte <= 0x7F) {
                emit(byte, true);
            } else if (byte >= 0xC2 && byte <= 0xDF) {
                needed = 1;
                code_point = byte & 0x1F;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                // After 0xE0 a lower byte would be an overlong form; after 0xED a higher one would
                // encode a surrogate.
                lower = byte == 0xE0 ? 0xA0 : 0x80;
                upper = byte == 0xED ? 0x9F : 0xBF;
                needed = 2;
                code_point = byte & 0x0F;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                // After 0xF0 a lower byte would be overlong; after 0xF4 a higher one would pass
                // 0x10FFFF.
                lower = byte == 0xF0 ? 0x90 : 0x80;
                upper = byte == 0xF4 ? 0x8F : 0xBF;
                needed = 3;
                code_point = byte & 0x07;
            } else {
                emit(replacement_character, false);
            }
            continue;
        }
        if (byte < lower || byte > upper) {
            // The sequence so far is one invalid subpart; the byte starts afresh.
            needed = 0;
            lower = 0x80;
            upper = 0xBF;
            emit(replacement_character, false);
            // Undoes the loop's step so the same byte is read again as a start: E2 82 41 gives
            // U+FFFD and then "A". A pending sequence means i is at least 1 here.
            --i;
            continue;
        }
        lower = 0x80;
        upper = 0xBF;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code_point = (code_point << 6) | (byte & 0x3F);
        if (--needed == 0)
            emit(code_point, true);
    }
    if (needed != 0)
        emit(replacement_character, false);
}

} // namespace

// The code point is not checked, so the caller must pass a valid one.
void append_utf8(std::string& out, char32_t code_point)
{
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

std::u32string decode_utf8_lossy(std::string_view bytes)
{
    std::u32string out;
    out.reserve(bytes.size());
    decode(bytes, [&](char32_t c, bool) { out += c; });
    return out;
}

std::string to_utf8_lossy(std::string_view bytes)
{
    std::string out;
    // Only a first guess: one invalid byte grows to the three bytes of U+FFFD.
    out.reserve(bytes.size());
    decode(bytes, [&](char32_t c, bool) { append_utf8(out, c); });
    return out;
}

bool is_valid_utf8(std::string_view bytes)
{
    bool valid = true;
    // Uses the flag, not the character, because valid text may itself contain U+FFFD.
    decode(bytes, [&](char32_t, bool ok) { valid = valid && ok; });
    return valid;
}

} // namespace pirm
