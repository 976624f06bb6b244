/*
 * Decides which characters each part of a URL must percent-encode, and encodes them. The sets
 * build on one another, and append_percent_encoded takes one of them as its test. "%" is in none
 * of them, so escapes already in the input are not encoded twice.
 */
#include "services/deep_link/url_encoding.h"

#include "services/single_instance/utf8_lossy.h"

namespace pirm::url {

bool in_c0_control_set(char32_t c)
{
    return c < 0x20 || c > 0x7E;
}

bool in_fragment_set(char32_t c)
{
    return in_c0_control_set(c) || c == U' ' || c == U'"' || c == U'<' || c == U'>' || c == U'`';
}

bool in_query_set(char32_t c)
{
    return in_c0_control_set(c) || c == U' ' || c == U'"' || c == U'#' || c == U'<' || c == U'>';
}

bool in_path_set(char32_t c)
{
    return in_query_set(c) || c == U'?' || c == U'`' || c == U'{' || c == U'}';
}

bool in_userinfo_set(char32_t c)
{
    return in_path_set(c) || c == U'/' || c == U':' || c == U';' || c == U'=' || c == U'@'
        || (c >= U'[' && c <= U'^') || c == U'|';
}

void append_percent_encoded(std::string& out, char32_t c, EncodeSet set)
{
    if (!set(c)) {
        // Each set includes everything above 0x7E, so what reaches this cast is ASCII.
        out += static_cast<char>(c);
        return;
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string bytes;
    // Each UTF-8 byte gets its own escape: U+00E9 is C3 A9 and becomes "%C3%A9".
    append_utf8(bytes, c);
    for (const char byte : bytes) {
        // A plain char may be negative, and the shift would then index outside the table.
        const auto b = static_cast<unsigned char>(byte);
        out += '%';
        out += hex[b >> 4];
        out += hex[b & 0x0F];
    }
}

bool is_ascii_digit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

bool is_ascii_hex_digit(char32_t c)
{
    return is_ascii_digit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

bool is_ascii_alpha(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

} // namespace pirm::url
