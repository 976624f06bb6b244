#pragma once

#include "context/bundle.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace pirm {

// Serves the embedded front end under the application origin's scheme, marked secure and
// CORS-enabled so that module scripts load from it. Nothing under it reaches the network.
void register_app_scheme(WebKitWebContext* context, const Bundle& bundle);

} // namespace pirm
