#pragma once

#include "services/service.h"

#include <cstdint>
#include <string_view>

namespace pirm {

// How a message reaches a callback the page registered with its bridge. The platform runs
// the bridge's dispatcher in the window's page; a window that is gone drops the message.
class PageChannel {
public:
    virtual ~PageChannel() = default;
    virtual void dispatch(std::string_view window, std::int64_t callback, const Json& message) = 0;
};

} // namespace pirm
