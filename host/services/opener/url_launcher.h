#pragma once

#include "src/error.h"

#include <string>

namespace pirm {

// The system's handlers for addresses and files.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Hands the address to the program registered for its scheme; returns once the system
    // has taken it, without waiting for that program.
    virtual Result<> open_url(const std::string& url) = 0;
    // Shows the folder that holds the item, with the item selected where the file manager can.
    virtual Result<> reveal(const std::string& path) = 0;
};

} // namespace pirm
