/*
 * Keeps the list of page callbacks waiting for events and sends events to them. Pages reach it
 * through the four commands added in the constructor, host code through emit and emit_to; both
 * ways end in deliver, which picks the matching listeners and hands each message to call_page_. A
 * listener stays until its own window unlistens or forget_window drops all of that window's
 * listeners.
 */
#include "services/event/event_service.h"

#include "services/args.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace pirm {
namespace {

// Passes on the error for a missing or mistyped argument and adds the check of the name's
// characters.
Result<std::string> event_arg(const Json& args)
{
    auto event = string_arg(args, "event");
    if (event && !is_valid_event_name(*event))
        return fail("invalid event name: " + *event);
    return event;
}

} // namespace

bool is_valid_event_name(std::string_view event)
{
    // The characters are taken as unsigned because std::isalnum is undefined for negative values,
    // which a plain char may hold for non-ASCII bytes.
    return !event.empty() && std::all_of(event.begin(), event.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
    });
}

EventService::EventService(CallPage call_page)
    : CommandTable("event")
    , call_page_(std::move(call_page))
{
    // The handlers capture this, so the service must stay at its address for as long as they can
    // be called.
    add("listen", [this](const Invocation& call) { return listen(call); });
    add("unlisten", [this](const Invocation& call) { return unlisten(call); });
    add("emit", [this](const Invocation& call) -> Result<Json> {
        auto event = event_arg(call.args);
        if (!event)
            return tl::unexpected(event.error());
        emit(*event, value_arg(call.args, "payload"));
        return Json();
    });
    add("emit_to", [this](const Invocation& call) -> Result<Json> {
        auto target = string_arg(call.args, "target");
        auto event = event_arg(call.args);
        if (!target)
            return tl::unexpected(target.error());
        if (!event)
            return tl::unexpected(event.error());
        emit_to(*target, *event, value_arg(call.args, "payload"));
        return Json();
    });
}

Result<Json> EventService::listen(const Invocation& call)
{
    auto event = event_arg(call.args);
    auto callback = integer_arg(call.args, "handler");
    if (!event)
        return tl::unexpected(event.error());
    if (!callback)
        return tl::unexpected(callback.error());
    // Checked before the cast to unsigned, which would turn -1 into a huge callback number.
    if (*callback < 0)
        return fail("invalid argument handler: expected a callback number");
    // Numbers only count up and are not reset when a window is forgotten, so an old id cannot
    // remove a newer listener.
    std::int64_t id = next_id_++;
    listeners_.push_back(Listener{id, *event, call.window, static_cast<std::uint64_t>(*callback)});
    return Json(id);
}

Result<Json> EventService::unlisten(const Invocation& call)
{
    auto event = event_arg(call.args);
    auto id = integer_arg(call.args, "eventId");
    if (!event)
        return tl::unexpected(event.error());
    if (!id)
        return tl::unexpected(id.error());
    // Id, event and window must all match, so a page cannot remove another window's listener. When
    // nothing matches, the command still succeeds.
    std::erase_if(listeners_, [&](const Listener& listener) {
        return listener.id == *id && listener.event == *event && listener.window == call.window;
    });
    return Json();
}

void EventService::emit(std::string_view event, const Json& payload)
{
    deliver(event, payload, nullptr);
}

void EventService::emit_to(std::string_view window, std::string_view event, const Json& payload)
{
    // deliver takes a pointer, with null meaning every window, so the view needs a string that
    // lives through the call.
    const std::string target(window);
    deliver(event, payload, &target);
}

void EventService::forget_window(std::string_view window)
{
    std::erase_if(listeners_, [&](const Listener& listener) { return listener.window == window; });
}

void EventService::deliver(std::string_view event, const Json& payload, const std::string* window)
{
    // A snapshot: delivering may run code that changes the listeners.
    const std::vector<Listener> listeners = listeners_;
    // Listeners are called in the order they registered. One removed during delivery is still
    // called from the snapshot, and one added meanwhile waits for the next event.
    for (const Listener& listener : listeners) {
        if (listener.event != event || (window != nullptr && listener.window != *window))
            continue;
        call_page_(listener.window, listener.callback,
            Json{{"event", listener.event}, {"id", listener.id}, {"payload", payload}});
    }
}

} // namespace pirm
