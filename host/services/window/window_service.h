#pragma once

#include "services/command_table.h"
#include "services/window/window_port.h"

namespace pirm {

// The window queries and the maximize toggle. Nothing here moves, resizes, closes or
// creates a window.
class WindowService : public CommandTable {
public:
    explicit WindowService(WindowSystem& windows);

private:
    // Adds a command that answers from the target window alone.
    template <typename Query>
    void add_query(std::string command, Query query);

    WindowSystem& windows_;
};

// The monitor whose area holds the point, if any.
std::optional<Monitor> monitor_at(const std::vector<Monitor>& monitors, PixelPosition point);

} // namespace pirm
