#pragma once

#include "services/folders.h"
#include "src/error.h"

#include <string>

namespace pirm {

class DeepLinkService;

// Makes this executable the current user's handler of every deep-link scheme, whatever was
// registered before. Runs at every start of a first instance, once the main window exists.
// Without a deep-link configuration it does nothing.
Result<> start_up_hook(const DeepLinkService& deep_link, const std::string& identifier, const std::string& name,
    const Folders& folders);

} // namespace pirm
