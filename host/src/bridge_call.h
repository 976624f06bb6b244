#pragma once

#include "services/service.h"

#include <functional>
#include <string>

namespace pirm {

// One command call from a page, after its bridge token was checked.
struct BridgeCall {
    std::string key;      // "plugin:<group>|<command>", or any text the page sent
    Json args;            // the argument record
    std::string window;   // label of the calling window ("main")
    std::string webview;  // label of the calling web view ("main")
    std::string page_url; // address of the calling page, for the origin check
};

// Checks a call against the permissions and hands it to its service; the reply comes once.
using CallHandler = std::function<void(BridgeCall, Reply)>;

} // namespace pirm
