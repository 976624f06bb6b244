#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pirm {

// The number that marks a hand-over message; messages with any other number are ignored.
inline constexpr unsigned hand_over_message = 1542;

// What a later launch hands to the running instance.
struct HandOver {
    std::string working_directory;
    std::vector<std::string> arguments; // the program path first
};

// The working directory, "|", the arguments joined by "|", then one zero byte. Nothing is
// escaped, so an argument holding "|" arrives as two.
std::string build_hand_over_payload(const HandOver& hand_over);

// Reads the bytes up to the first zero byte (all of them when there is none), replaces invalid
// UTF-8 with U+FFFD and splits at every "|": the directory first, then the arguments, if any.
HandOver parse_hand_over_payload(std::string_view payload);

} // namespace pirm
