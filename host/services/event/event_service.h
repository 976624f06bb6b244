#pragma once

#include "services/command_table.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pirm {

// Runs a callback that a window's page registered with its bridge; a window that is gone
// drops the message.
using CallPage = std::function<void(std::string_view window, std::uint64_t callback, const Json& message)>;

// The page's event listeners and the delivery of events to them. Each listener is a
// callback of the page's bridge; an event reaches it as {event, id, payload}, id being the
// listener's number. Main thread only.
class EventService : public CommandTable {
public:
    explicit EventService(CallPage call_page);

    // Sends the event to every listener of it, in every window.
    void emit(std::string_view event, const Json& payload);
    // Sends the event to the listeners of it in one window.
    void emit_to(std::string_view window, std::string_view event, const Json& payload);
    // The window's page went away (reload, navigation): its callbacks no longer exist.
    void forget_window(std::string_view window);

private:
    struct Listener {
        std::int64_t id;
        std::string event;
        std::string window;
        std::uint64_t callback;
    };

    Result<Json> listen(const Invocation& call);
    Result<Json> unlisten(const Invocation& call);
    void deliver(std::string_view event, const Json& payload, const std::string* window);

    CallPage call_page_;
    std::vector<Listener> listeners_;
    std::int64_t next_id_ = 1;
};

// Event names are letters, digits and "-", "/", ":", "_", so they never need quoting.
bool is_valid_event_name(std::string_view event);

} // namespace pirm
