#include "services/sql/json_text.h"

#include "services/sql/utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace pirm::sql {

namespace {

// The escape of a byte below 0x20, '"' or '\\'; nullptr for every other byte.
constexpr std::array<const char*, 256> escapes = [] {
    std::array<const char*, 256> table{};
    constexpr const char* controls[32] = {"\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005",
        "\\u0006", "\\u0007", "\\b", "\\t", "\\n", "\\u000b", "\\f", "\\r", "\\u000e", "\\u000f", "\\u0010",
        "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017", "\\u0018", "\\u0019",
        "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f"};
    for (int byte = 0; byte < 32; ++byte) {
        table[byte] = controls[byte];
    }
    table['"'] = "\\\"";
    table['\\'] = "\\\\";
    return table;
}();

// Bytes that a string cannot hold as they are: those escaped and those above ASCII, whose
// sequences must be checked.
constexpr std::array<bool, 256> needs_care = [] {
    std::array<bool, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        table[byte] = escapes[byte] != nullptr || byte >= 0x80;
    }
    return table;
}();

void append_escaped(std::string& out, std::string_view text)
{
    std::size_t run = 0; // start of the bytes not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const char* escape = escapes[static_cast<unsigned char>(text[i])]) {
            out.append(text.data() + run, i - run);
            out.append(escape);
            run = i + 1;
        }
    }
    out.append(text.data() + run, text.size() - run);
}

template <typename Integer>
void append_integer(std::string& out, Integer number)
{
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, static_cast<std::size_t>(written.ptr - digits));
}

} // namespace

void append_json_string(std::string& out, std::string_view text)
{
    out.push_back('"');
    // Most text is ASCII with nothing to escape: it is copied as it is after one look at it.
    const bool plain = std::none_of(
        text.begin(), text.end(), [](char c) { return needs_care[static_cast<unsigned char>(c)]; });
    if (plain) {
        out.append(text);
    } else if (is_valid_utf8(text)) {
        append_escaped(out, text);
    } else {
        append_escaped(out, to_valid_utf8(text));
    }
    out.push_back('"');
}

void append_json_number(std::string& out, std::int64_t number)
{
    append_integer(out, number);
}

void append_json_number(std::string& out, std::uint64_t number)
{
    append_integer(out, number);
}

void append_json_number(std::string& out, double number)
{
    if (!std::isfinite(number)) {
        out.append("null");
        return;
    }
    // The library's own shortest round-trip form, so the text matches what it writes.
    char digits[64];
    const char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, static_cast<std::size_t>(end - digits));
}

} // namespace pirm::sql
