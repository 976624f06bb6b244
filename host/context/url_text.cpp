/*
 * Turns address text into bytes and bytes into valid UTF-8. percent_decode works on single bytes
 * and may produce any sequence, including broken UTF-8; utf8_lossy walks its input sequence by
 * sequence and puts a replacement character where one is malformed.
 */
#include "context/url_text.h"

namespace pirm {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Zero is a real digit value, so a character that is no hex digit needs a negative result.
    return -1;
}

// Length of the well-formed sequence at `at`, or of its maximal valid beginning as a negative
// number (at least one byte is always consumed).
int sequence_length(std::string_view s, std::size_t at)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    int length = 0;
    // These bounds apply to the second byte only. Narrowing them for E0 and F0 excludes overlong
    // forms, for ED surrogates, and for F4 values above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return -1;
    }
    // For E2 82 41 the check fails at i = 2 and gives -2: the two bytes become one replacement and
    // 41 is read afresh as "A".
    for (int i = 1; i < length; ++i) {
        if (at + i >= s.size())
            return -i;
        unsigned char c = byte(at + i);
        if (c < low || c > high)
            return -i;
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

} // namespace

std::string utf8_lossy(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        int length = sequence_length(bytes, at);
        if (length > 0) {
            out.append(bytes.substr(at, length));
            at += length;
        } else {
            out.append(kReplacement);
            at += -length;
        }
    }
    return out;
}

std::string percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so "%4" at the end is copied unchanged. "%41"
        // gives 4 * 16 + 1 = 65, "A". Decoded bytes are not scanned again: "%2541" becomes "%41".
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0
            && hex_value(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace pirm
