#pragma once

#include "src/error.h"

#include <functional>
#include <string>

typedef struct _WebKitUserContentFilter WebKitUserContentFilter;

namespace pirm {

// Compiles content rules (WebKit's content-blocker JSON) into a filter the web views apply to
// every load. WebKit keeps the compiled form in `folder`, named after the rules' text, and a
// later start with the same rules loads it from there instead of compiling again. `done` runs on
// the main thread once the event loop runs, and owns the filter it is given
// (webkit_user_content_filter_unref).
void compile_network_filter(const std::string& rules, const std::string& folder,
    std::function<void(Result<WebKitUserContentFilter*>)> done);

} // namespace pirm
