/*
 * Formats the line that reports a later launch. The arguments are copied, the text after a "#" is
 * masked, and the copy is quoted item by item into one list. Escaping works on decoded code
 * points, so invalid bytes come out as U+FFFD and a line feed inside an argument cannot split the
 * line.
 */
#include "services/single_instance/second_launch_line.h"

#include "services/single_instance/utf8_lossy.h"

#include <cstdio>

namespace pirm {

namespace {

// Covers 0x00 to 0x1F, 0x7F, and the range 0x80 to 0x9F.
bool is_control(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

void append_quoted(std::string& out, const std::string& text)
{
    out += '"';
    for (const char32_t c : decode_utf8_lossy(text)) {
        switch (c) {
        case U'\\':
            out += "\\\\";
            break;
        case U'"':
            out += "\\\"";
            break;
        case U'\0':
            out += "\\0";
            break;
        case U'\t':
            out += "\\t";
            break;
        case U'\n':
            out += "\\n";
            break;
        case U'\r':
            out += "\\r";
            break;
        default:
            if (is_control(c)) {
                char escape[16];
                std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
                out += escape;
            } else {
                append_utf8(out, c);
            }
        }
    }
    out += '"';
}

} // namespace

std::string quote_argument_list(const std::vector<std::string>& arguments)
{
    std::string out = "[";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            out += ", ";
        append_quoted(out, arguments[i]);
    }
    out += ']';
    return out;
}

std::string second_launch_line(const std::vector<std::string>& arguments)
{
    // A deep link's fragment carries the cloud sign-in's access token: it never goes to a log.
    std::vector<std::string> shown = arguments;
    for (std::string& argument : shown) {
        if (auto fragment = argument.find('#'); fragment != std::string::npos)
            argument.replace(fragment + 1, std::string::npos, "<hidden>");
    }
    return "a new app instance was opened with " + quote_argument_list(shown)
        + " and the deep link event was already triggered\n";
}

} // namespace pirm
