/*
 * Turns the host part of a non-special URL into its serialised text, or refuses it. A host in
 * brackets goes through parse_ipv6 into eight 16-bit pieces and back to text through
 * serialize_ipv6, so different spellings of one address come out the same. Other hosts are checked
 * and percent-encoded one code point at a time. The functions keep no state between calls.
 */
#include "services/deep_link/url_host.h"

#include "services/deep_link/url_encoding.h"

#include <cstdio>

namespace pirm::url {

namespace {

// Lies above 0x10FFFF, the last Unicode code point, so it cannot be mistaken for a character of
// the input.
constexpr char32_t end_of_input = 0xFFFFFFFF;

// Expects a hex digit, which the caller checks first. Setting bit 0x20 lower-cases a letter: 'A'
// (0x41) becomes 0x61 and gives 10.
int hex_value(char32_t c)
{
    if (is_ascii_digit(c))
        return static_cast<int>(c - U'0');
    return static_cast<int>((c | 0x20) - U'a' + 10);
}

bool is_forbidden_host_code_point(char32_t c)
{
    using namespace std::string_view_literals;
    // The sv suffix keeps the full length; as a plain pointer the set would end at its leading
    // NUL.
    static constexpr auto forbidden = U"\0\t\n\r #/:<>?@[\\]^|"sv;
    return forbidden.find(c) != std::u32string_view::npos;
}

// Reads the dotted IPv4 tail of an IPv6 address into two pieces.
bool parse_ipv4_tail(std::u32string_view input, std::size_t& pointer, Ipv6Address& address, int& piece_index)
{
    const auto at = [&](std::size_t i) { return i < input.size() ? input[i] : end_of_input; };
    // The four decimal numbers fill two pieces, so the tail can start at piece 6 at the latest.
    if (piece_index > 6)
        return false;
    int numbers_seen = 0;
    while (at(pointer) != end_of_input) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
            if (at(pointer) != U'.' || numbers_seen >= 4)
                return false;
            ++pointer;
        }
        if (!is_ascii_digit(at(pointer)))
            return false;
        while (is_ascii_digit(at(pointer))) {
            const int number = static_cast<int>(at(pointer) - U'0');
            // -1 means no digit yet, and 0 means a leading zero, which no digit may follow: "0"
            // passes, "01" fails.
            if (ipv4_piece == -1)
                ipv4_piece = number;
            else if (ipv4_piece == 0)
                return false;
            else
                ipv4_piece = ipv4_piece * 10 + number;
            if (ipv4_piece > 255)
                return false;
            ++pointer;
        }
        // Two numbers share a piece, the first as its high byte: 192.168 gives 0xC0 * 0x100 + 0xA8
        // = 0xC0A8.
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4)
            ++piece_index;
    }
    return numbers_seen == 4;
}

} // namespace

Result<Ipv6Address> parse_ipv6(std::u32string_view input)
{
    const auto at = [&](std::size_t i) { return i < input.size() ? input[i] : end_of_input; };
    const auto invalid = [] { return fail("invalid IPv6 address"); };
    Ipv6Address address{};
    int piece_index = 0;
    // Index of the piece after "::", or -1 while there was none. The "::" takes up one piece
    // itself, so it stands for at least one zero.
    int compress = -1;
    std::size_t pointer = 0;

    if (at(pointer) == U':') {
        if (at(pointer + 1) != U':')
            return invalid();
        pointer += 2;
        compress = ++piece_index;
    }
    while (at(pointer) != end_of_input) {
        if (piece_index == 8)
            return invalid();
        if (at(pointer) == U':') {
            if (compress != -1)
                return invalid();
            ++pointer;
            compress = ++piece_index;
            continue;
        }
        int value = 0;
        std::size_t length = 0;
        while (length < 4 && is_ascii_hex_digit(at(pointer))) {
            value = value * 0x10 + hex_value(at(pointer));
            ++pointer;
            ++length;
        }
        if (at(pointer) == U'.') {
            if (length == 0)
                return invalid();
            // These digits were read as hexadecimal; step back so that the tail reads them again
            // as decimal.
            pointer -= length;
            if (!parse_ipv4_tail(input, pointer, address, piece_index))
                return invalid();
            break;
        }
        if (at(pointer) == U':') {
            ++pointer;
            // A single colon needs something after it: "1:" fails, while "1::" goes on to the
            // compression branch.
            if (at(pointer) == end_of_input)
                return invalid();
        } else if (at(pointer) != end_of_input) {
            return invalid();
        }
        address[piece_index++] = static_cast<std::uint16_t>(value);
    }
    if (compress != -1) {
        // Moves the pieces read after "::" to the end, leaving the zeros in between. For "1::2",
        // compress is 2 and piece_index is 3, so one swap takes the 2 from index 2 to index 7.
        int swaps = piece_index - compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return invalid();
    }
    return address;
}

std::string serialize_ipv6(const Ipv6Address& address)
{
    int compress = -1;
    // Starting at 1 leaves a lone zero piece as "0"; the strict comparison below keeps the first
    // of equally long runs.
    int longest = 1;
    for (int i = 0; i < 8;) {
        int run = 0;
        while (i + run < 8 && address[i + run] == 0)
            ++run;
        if (run > longest) {
            longest = run;
            compress = i;
        }
        i += run > 0 ? run : 1;
    }
    std::string out;
    for (int i = 0; i < 8; ++i) {
        if (i == compress) {
            // A piece before the run has already added one colon, so only a run at the start adds
            // both. 2001:db8:0:0:0:0:0:1 has its run at index 2 and becomes 2001:db8::1.
            out += i == 0 ? "::" : ":";
            i += longest - 1;
            continue;
        }
        char piece[8];
        std::snprintf(piece, sizeof piece, "%x", address[i]);
        out += piece;
        if (i != 7)
            out += ':';
    }
    return out;
}

Result<std::string> parse_opaque_url_host(std::u32string_view input)
{
    if (!input.empty() && input.front() == U'[') {
        // A lone "[" fails here too, so the substr below has two brackets to strip.
        if (input.back() != U']')
            return fail("unclosed IPv6 address");
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address)
            return tl::unexpected(address.error());
        std::string host(1, '[');
        host += serialize_ipv6(*address);
        host += ']';
        return host;
    }
    std::string host;
    for (const char32_t c : input) {
        if (is_forbidden_host_code_point(c))
            return fail("forbidden code point in host");
        append_percent_encoded(host, c, in_c0_control_set);
    }
    return host;
}

} // namespace pirm::url
