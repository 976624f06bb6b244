#pragma once

#include "src/error.h"

#include <string>
#include <string_view>
#include <vector>

namespace pirm {

// Who handles the URL schemes: the program's desktop entry in $XDG_DATA_HOME/applications and
// its default-handler lines in $XDG_CONFIG_HOME/mimeapps.list.
struct SchemeHandler {
    std::string identifier; // names the desktop entry: "{identifier}.desktop"
    std::string name;       // what menus and browsers call the program
    std::string executable; // absolute path, links resolved
    std::vector<std::string> schemes;
};

std::string desktop_entry_id(std::string_view identifier);

// The desktop entry, which runs the executable with the URL as its one argument.
Result<std::string> desktop_entry(const SchemeHandler& handler);

// The Exec line's command: the executable quoted for the desktop entry, then the URL's field code.
std::string exec_command(std::string_view executable);

// mimeapps.list with each scheme's default handler set to the desktop entry, in the
// "[Default Applications]" group; every other line is kept as it stood.
std::string with_default_handlers(
    std::string_view mimeapps, std::string_view desktop_id, const std::vector<std::string>& schemes);

// Writes the desktop entry and the default-handler lines, whatever they held before.
Result<> register_url_schemes(
    const SchemeHandler& handler, const std::string& data_home, const std::string& config_home);

} // namespace pirm
