#pragma once

#include "platform/linux/gtk_window_system.h"
#include "services/event/page_channel.h"

namespace pirm {

// Runs the page bridge's dispatcher in a window's web view to deliver a message to a callback.
class WebKitPageChannel : public PageChannel {
public:
    explicit WebKitPageChannel(const GtkWindowSystem& windows);
    void dispatch(std::string_view window, std::int64_t callback, const Json& message) override;

private:
    const GtkWindowSystem& windows_;
};

} // namespace pirm
