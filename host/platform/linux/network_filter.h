#pragma once

#include "src/error.h"

#include <string>

typedef struct _WebKitUserContentFilter WebKitUserContentFilter;

namespace pirm {

// Compiles content rules (WebKit's content-blocker JSON) into a filter the web views apply to
// every load. WebKit keeps the compiled form in `folder`. Waits for the compilation, running only
// its own callbacks meanwhile. The caller owns the answered filter (webkit_user_content_filter_unref).
Result<WebKitUserContentFilter*> compile_network_filter(const std::string& rules, const std::string& folder);

} // namespace pirm
