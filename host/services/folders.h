#pragma once

#include <string>

namespace pirm {

// The user's folders, read once at start by the platform layer; tests fill their own.
struct Folders {
    std::string home;        // the user's home folder
    std::string data_home;   // $XDG_DATA_HOME or ~/.local/share
    std::string config_home; // $XDG_CONFIG_HOME or ~/.config
    std::string runtime_dir; // $XDG_RUNTIME_DIR or a per-user fallback
    std::string downloads;   // the Downloads folder
};

} // namespace pirm
