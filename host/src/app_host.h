#pragma once

#include "services/service_host.h"
#include "src/platform.h"

#include <functional>
#include <string_view>

namespace pirm {

// Where ServiceHost::emit sends an event; the event service installs the one that reaches the
// page's listeners. Without one, events go nowhere.
using EventSink = std::function<void(std::string_view event, const Json& payload)>;

// What the services see of the running application.
class AppHost final : public ServiceHost {
public:
    AppHost(Platform& platform, const AppContext& context, Folders folders, EventSink events)
        : platform_(platform)
        , context_(context)
        , folders_(std::move(folders))
        , events_(std::move(events))
    {
    }

    void dispatch(std::function<void()> fn) override { platform_.dispatch(std::move(fn)); }

    void emit(std::string_view event, const Json& payload) override
    {
        if (events_)
            events_(event, payload);
    }

    const AppContext& context() const override { return context_; }
    const Folders& folders() const override { return folders_; }

private:
    Platform& platform_;
    const AppContext& context_;
    Folders folders_;
    EventSink events_;
};

} // namespace pirm
