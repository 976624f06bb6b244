#pragma once

#include <cstdio>
#include <functional>
#include <webkit2/webkit2.h>

// Start-up probe shared by the program's probe build and the bare window: once the page has
// loaded and painted (two animation frames after its load event), "rendered" goes to standard
// output and `done` runs.
inline void watch_first_render(WebKitWebView* view, std::function<void()> done)
{
    static constexpr char kScript[]
        = "addEventListener('load', () => requestAnimationFrame(() =>"
          " requestAnimationFrame(() => webkit.messageHandlers.probe.postMessage(''))));";
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    WebKitUserScript* script = webkit_user_script_new(kScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler(content, "probe");
    auto* on_done = new std::function<void()>(std::move(done));
    g_signal_connect_data(
        content, "script-message-received::probe",
        G_CALLBACK(+[](WebKitUserContentManager*, JSCValue*, gpointer data) {
            std::fputs("rendered\n", stdout);
            std::fflush(stdout);
            (*static_cast<std::function<void()>*>(data))();
        }),
        on_done, [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
        GConnectFlags{});
}
