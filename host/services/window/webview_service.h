#pragma once

#include "services/command_table.h"
#include "services/window/window_port.h"

namespace pirm {

// Queries about the web views; each window holds one, labelled like the window.
class WebviewService : public CommandTable {
public:
    explicit WebviewService(WindowSystem& windows);

private:
    WindowSystem& windows_;
};

} // namespace pirm
