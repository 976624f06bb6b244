#pragma once

#include <string>
#include <vector>

namespace pirm {

// The line the running instance writes to standard output for each absorbed launch,
// line feed included. What follows a "#" in an argument (a deep link's fragment, where the cloud
// sign-in's token travels) is written as "<hidden>".
std::string second_launch_line(const std::vector<std::string>& arguments);

// The argument list as ["a", "b"]: each item quoted, with backslash escapes for backslashes,
// double quotes and control characters.
std::string quote_argument_list(const std::vector<std::string>& arguments);

} // namespace pirm
