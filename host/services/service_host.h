#pragma once

#include "services/folders.h"
#include "services/service.h"

#include <functional>
#include <string_view>

namespace pirm {

struct AppContext;

// What a service may ask of the running application.
class ServiceHost {
public:
    virtual ~ServiceHost() = default;

    // The one cross-thread entry: runs fn on the main thread.
    virtual void dispatch(std::function<void()> fn) = 0;

    // Sends an event with its payload to every listener of the page.
    virtual void emit(std::string_view event, const Json& payload) = 0;

    virtual const AppContext& context() const = 0;
    virtual const Folders& folders() const = 0;
};

} // namespace pirm
