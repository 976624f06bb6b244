#pragma once

#include "services/service.h"

#include <functional>
#include <memory>
#include <string>

namespace pirm {

// The web view's end of one command call. It is created, used and destroyed on the main thread
// only: destroying it lets the web view's objects of the call go.
class PagePort {
public:
    virtual ~PagePort() = default;
    // Hands the reply text ({"ok": value} or {"error": text}) to the page.
    virtual void send(std::string text) = 0;
};

// Runs a function on the main thread; callable from any thread.
using ToMainThread = std::function<void(std::function<void()>)>;

// The Reply of one call of the page, made on the main thread. Copies of it may travel to any
// thread and die there: the port is destroyed on the main thread whichever copy goes last, and
// only the first answer reaches the page.
Reply reply_to_page(std::unique_ptr<PagePort> port, ToMainThread to_main_thread);

} // namespace pirm
