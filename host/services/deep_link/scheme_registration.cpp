/*
 * Builds the text of a desktop entry and of an updated mimeapps.list, then writes both. The text
 * builders work on strings alone, and register_url_schemes does the file work through the
 * text-file helpers. It writes the entry first and the lines that name it second, using one id for
 * both so that they agree. A failure ends the registration at that step, and an entry already
 * written stays.
 */
#include "services/deep_link/scheme_registration.h"

#include "services/deep_link/text_file.h"
#include "services/single_instance/utf8_lossy.h"

#include <optional>
#include <sstream>

namespace pirm {

namespace {

constexpr std::string_view default_group = "[Default Applications]";

// A value of a desktop-entry key may not hold raw line breaks, and backslashes escape.
std::string escape_key_value(std::string_view value)
{
    std::string out;
    for (const char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The MimeType list and the mimeapps.list lines both take their keys from here, so the two files
// match.
std::string handler_key(std::string_view scheme)
{
    return "x-scheme-handler/" + std::string(scheme);
}

// A carriage return is cut only at the end, so a group header in a file with CRLF line ends still
// compares equal.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A final newline adds no empty line: "a\nb\n" gives two lines, and an empty text gives none.
std::vector<std::string> split_lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool is_group_header(std::string_view line)
{
    line = trim(line);
    return !line.empty() && line.front() == '[';
}

// A line without "=" has an empty key, which equals no handler key, so such lines are passed over.
std::string_view key_of(std::string_view line)
{
    const auto equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view() : trim(line.substr(0, equals));
}

} // namespace

std::string desktop_entry_id(std::string_view identifier)
{
    return std::string(identifier) + ".desktop";
}

// The result still needs the escaping of a key value, which desktop_entry adds on top. The path
// /a$b becomes "/a\$b" %u here and "/a\\$b" %u in the file.
std::string exec_command(std::string_view executable)
{
    // Inside double quotes these four characters take a backslash; a literal "%" is "%%".
    std::string command = "\"";
    for (const char c : executable) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            command += '\\';
        if (c == '%')
            command += '%';
        command += c;
    }
    return command + "\" %u";
}

Result<std::string> desktop_entry(const SchemeHandler& handler)
{
    // A lossy copy of the path would name another file, so such a path is refused; only the
    // message uses the lossy form.
    if (!is_valid_utf8(handler.executable))
        return fail("the executable's path is not valid UTF-8: " + to_utf8_lossy(handler.executable));
    std::string mime_types;
    for (const auto& scheme : handler.schemes)
        mime_types += handler_key(scheme) + ";";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name="
        + escape_key_value(handler.name)
        + "\n"
          "Comment=URL:"
        + escape_key_value(handler.identifier)
        + " protocol\n"
          "Exec="
        + escape_key_value(exec_command(handler.executable))
        + "\n"
          "Terminal=false\n"
          "NoDisplay=true\n"
          "MimeType="
        + mime_types + "\n";
}

// Each scheme gets its own pass over the lines. Its first entry in a default group is rewritten in
// place and later ones are erased; without an entry, a line is inserted at the end of the first
// default group, or in a new group at the end of the text.
std::string with_default_handlers(
    std::string_view mimeapps, std::string_view desktop_id, const std::vector<std::string>& schemes)
{
    std::vector<std::string> lines = split_lines(mimeapps);
    for (const auto& scheme : schemes) {
        const std::string key = handler_key(scheme);
        const std::string line = key + "=" + std::string(desktop_id);
        bool written = false;
        bool in_group = false;
        bool in_first_group = false;
        std::optional<std::size_t> insert_at; // after the first group's last entry
        for (std::size_t i = 0; i < lines.size();) {
            if (is_group_header(lines[i])) {
                in_group = trim(lines[i]) == default_group;
                // Only the first default group sets the insertion point. Later groups of the same
                // name are still searched for the key.
                in_first_group = in_group && !insert_at;
                if (in_first_group)
                    insert_at = i + 1;
            } else if (in_group && key_of(lines[i]) == key) {
                // GLib and xdg-mime disagree on which duplicate wins, so only one is kept.
                if (written) {
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                    // The next line has moved into position i, so i must not advance.
                    continue;
                }
                lines[i] = line;
                written = true;
            } else if (in_first_group && !trim(lines[i]).empty()) {
                // Blank lines do not move the insertion point, so a new entry lands before the
                // blank line that separates this group from the next.
                insert_at = i + 1;
            }
            ++i;
        }
        if (written)
            continue;
        if (!insert_at) {
            if (!lines.empty() && !trim(lines.back()).empty())
                lines.emplace_back();
            lines.emplace_back(default_group);
            insert_at = lines.size();
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insert_at), line);
    }
    std::string out;
    // The last line gets a newline too, even if the input ended without one.
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

Result<> register_url_schemes(
    const SchemeHandler& handler, const std::string& data_home, const std::string& config_home)
{
    auto entry = desktop_entry(handler);
    if (!entry)
        return tl::unexpected(entry.error());
    const std::string id = desktop_entry_id(handler.identifier);
    if (auto written = write_text_file(data_home + "/applications", id, *entry); !written)
        return written;

    const std::string mimeapps_path = config_home + "/mimeapps.list";
    auto existing = read_text_file(mimeapps_path);
    // A missing file reads as empty and gets a fresh group. An unreadable one must stop here, or
    // its other lines would be lost in the rewrite.
    if (!existing)
        return tl::unexpected(existing.error());
    return write_text_file(
        config_home, "mimeapps.list", with_default_handlers(*existing, id, handler.schemes));
}

} // namespace pirm
