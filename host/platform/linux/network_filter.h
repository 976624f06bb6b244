#pragma once

#include "src/error.h"

#include <functional>
#include <string>
#include <vector>

typedef struct _WebKitUserContentFilter WebKitUserContentFilter;

namespace pirm {

// Compiles content rules (WebKit's content-blocker JSON) into a filter the web views apply to
// every load. WebKit keeps the compiled form in a folder, named after the rules' text, and a
// later start with the same rules loads it from there instead of compiling again. The folders
// are tried in order: one where nothing can be written (read-only, full) gives way to the next,
// with one line on standard error once the rules are compiled elsewhere. `done` runs on the main
// thread once the event loop runs, and owns the filter it is given
// (webkit_user_content_filter_unref); it gets an error when no folder took the rules.
void compile_network_filter(const std::string& rules, std::vector<std::string> folders,
    std::function<void(Result<WebKitUserContentFilter*>)> done);

} // namespace pirm
