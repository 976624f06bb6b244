#pragma once

#include "src/bridge_call.h"

#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace pirm {

// Connects the page of a web view to the host: adds the bridge script (with the run's token)
// at document start and takes the page's calls from the script message handler "pirm".
// A call with a wrong or missing token is dropped unanswered, with one line on standard error.
void attach_bridge(WebKitUserContentManager* content, WebKitWebView* view, const std::string& token,
    std::string window_label, CallHandler calls);

// Adds a script to the program's own pages (never to another origin's), at document start.
void add_app_page_script(WebKitUserContentManager* content, const std::string& source);

// Runs a callback that the page registered through the bridge.
void call_page_callback(WebKitWebView* view, std::uint64_t handler, const Json& message);

} // namespace pirm
