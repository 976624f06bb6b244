#pragma once

#include "context/google_settings.h"
#include "src/platform.h"
#include "src/startup.h"

namespace pirm {

// The one place that decides which services run and in which order, where events go, which
// hook runs after the main window opens, and who answers the page's command calls. `google` is
// what the page needs to sign in to the drive and reach it, and the one place on the network it may.
StartupPlan wire(Platform& platform, const GoogleSettings& google);

} // namespace pirm
