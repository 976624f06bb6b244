#pragma once

#include <cstddef>
#include <string_view>

namespace pirm {

// Whether arrays and objects nest deeper than `limit` levels in JSON text (a scalar is level 0).
// Scans the text without recursion and without building a value: the JSON library copies and
// compares values recursively (an ordered object copies its members as it grows while it is
// being read), so text nested deeper than a thread's stack allows must be refused before it is
// read at all. Up to the first fault of ill-formed text, it counts the levels a parser meets.
bool json_text_nests_deeper_than(std::string_view text, std::size_t limit);

} // namespace pirm
