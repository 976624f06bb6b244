#pragma once

#include "services/service.h"
#include "services/window/window_port.h"

#include <optional>

namespace pirm {

// The answers of the window and web-view services, as the page receives them.
Json to_json(PixelSize size);
Json to_json(PixelPosition position);
Json to_json(const Monitor& monitor);
Json to_json(const std::optional<Monitor>& monitor);

// The window a call is about: its "label" argument, else the calling window.
Result<WindowPort*> target_window(WindowSystem& windows, const Invocation& call);

} // namespace pirm
