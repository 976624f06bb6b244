#pragma once

#include "services/single_instance/handover_payload.h"

#include <ostream>

namespace pirm {

class DeepLinkService;

// What the running instance does with a later launch's hand-over, on its main thread: applies
// the deep-link rule (when the deep-link service is there) and writes its line to out. The
// working directory is not used, and the window is left as it is.
void on_second_launch(DeepLinkService* deep_link, const HandOver& hand_over, std::ostream& out);

} // namespace pirm
