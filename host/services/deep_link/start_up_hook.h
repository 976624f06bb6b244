#pragma once

#include "src/error.h"

namespace pirm {

class DeepLinkService;
class ServiceHost;

// Makes this executable the current user's handler of every deep-link scheme, whatever was
// registered before. Runs at every start of a first instance, once the main window exists.
// Without a deep-link configuration it does nothing.
Result<> start_up_hook(const DeepLinkService& deep_link, ServiceHost& host);

} // namespace pirm
