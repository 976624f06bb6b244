#pragma once

#include "src/platform.h"
#include "src/startup.h"

namespace pirm {

// The one place that decides which services run and in which order, where events go, which
// hook runs after the main window opens, and who answers the page's command calls.
StartupPlan wire(Platform& platform);

} // namespace pirm
