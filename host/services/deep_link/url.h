#pragma once

#include "src/error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pirm {

// A URL as the WHATWG URL Standard's basic parser leaves it. Every component is already
// percent-encoded, so all of them, and the serialisation, are ASCII.
struct Url {
    std::string scheme; // lower case
    std::string username;
    std::string password;
    std::optional<std::string> host; // serialised: an opaque host or "[" IPv6 "]"; may be empty
    std::optional<std::uint16_t> port;
    bool has_opaque_path = false;
    std::vector<std::string> path; // the segments, or the one opaque path
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    // The URL serialiser's output (what a browser's URL.href answers).
    std::string href() const;
};

// The special schemes (http, https, ws, wss, ftp, file) have hosts that need the Unicode IDNA
// tables; only what the URL-scheme hand-over needs is parsed here.
bool is_special_scheme(std::string_view scheme);

// Parses text (UTF-8; invalid sequences count as U+FFFD) as an absolute URL, with no base URL.
// A URL of a special scheme is refused with a message that says so; no deep-link scheme is one.
Result<Url> parse_absolute_url(std::string_view input);

} // namespace pirm
