#include "src/wildcard.h"

#include <cstddef>

namespace pirm {
namespace {

bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

// Greedy matching with one back-tracking point: the latest "*" takes one more character
// whenever the rest fails. That is enough for patterns without character classes and runs
// in time proportional to pattern times text in the worst case.
bool wildcard_match(std::string_view pattern, std::string_view text, WildcardOptions options)
{
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;
    std::size_t star_text = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_text = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos
            && (options.star_crosses_separators || !is_separator(text[star_text]))) {
            p = star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace pirm
