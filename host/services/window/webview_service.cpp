/*
 * Registers the web-view commands as handlers that look up their window through target_window on
 * each call and turn its answer into JSON. The handlers capture this and reach the window system
 * by reference, so both must outlive any call.
 */
#include "services/window/webview_service.h"

#include "services/window/window_json.h"

namespace pirm {

WebviewService::WebviewService(WindowSystem& windows)
    : CommandTable("webview")
    , windows_(windows)
{
    add("get_all_webviews", [this](const Invocation&) -> Result<Json> {
        Json list = Json::array();
        for (const std::string& label : windows_.window_labels())
            list.push_back(Json{{"label", label}, {"windowLabel", label}});
        return list;
    });
    add("webview_position", [this](const Invocation& call) -> Result<Json> {
        // The lambda runs only when a window was found; otherwise the lookup's error passes
        // through map as the answer.
        return target_window(windows_, call).map([](WindowPort* w) {
            return to_json(w->webview_position());
        });
    });
    add("webview_size", [this](const Invocation& call) -> Result<Json> {
        return target_window(windows_, call).map([](WindowPort* w) { return to_json(w->webview_size()); });
    });
    add("internal_toggle_devtools", [this](const Invocation& call) -> Result<Json> {
        auto window = target_window(windows_, call);
        if (!window)
            return tl::unexpected(window.error());
        // Success carries no value, so map supplies an empty Json while a failure keeps its error.
        return (*window)->toggle_devtools().map([] { return Json(); });
    });
}

} // namespace pirm
