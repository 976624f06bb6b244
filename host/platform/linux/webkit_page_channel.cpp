#include "platform/linux/webkit_page_channel.h"

#include <string>

namespace pirm {

WebKitPageChannel::WebKitPageChannel(const GtkWindowSystem& windows)
    : windows_(windows)
{
}

void WebKitPageChannel::dispatch(std::string_view window, std::int64_t callback, const Json& message)
{
    WebKitWebView* webview = windows_.webview(window);
    if (webview == nullptr)
        return;
    // JSON text is a JavaScript expression; invalid UTF-8 from a service becomes U+FFFD.
    const std::string script = "window.__PIRM_INTERNALS__.dispatch(" + std::to_string(callback) + ", "
        + message.dump(-1, ' ', false, Json::error_handler_t::replace) + ")";
    webkit_web_view_evaluate_javascript(webview, script.data(), static_cast<gssize>(script.size()), nullptr,
        nullptr, nullptr, nullptr, nullptr);
}

} // namespace pirm
