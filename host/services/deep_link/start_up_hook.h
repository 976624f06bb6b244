#pragma once

#include <ostream>

namespace pirm {

class DeepLinkService;
class ServiceHost;

// Makes this executable the current user's handler of every deep-link scheme, whatever was
// registered before. Runs at every start of a first instance, once the main window exists.
// Without a deep-link configuration it does nothing. A desktop entry or mimeapps.list that
// cannot be written (read-only, or linked into a read-only place, as Linux desktops often keep
// them) is reported on `err` and start-up goes on: deep links then do not reach the program.
void start_up_hook(const DeepLinkService& deep_link, ServiceHost& host, std::ostream& err);

} // namespace pirm
