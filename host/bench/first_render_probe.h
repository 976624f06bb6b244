#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <webkit2/webkit2.h>

// Start-up probe shared by the program's probe build and the bare window: once the page has
// painted what it waits for, "rendered" goes to standard output and `done` runs. Without a text
// that is the page itself (two animation frames after its load event); with `text` (a plain
// literal, no quotes or backslashes), the first document that holds the text, two animation
// frames after it appeared.
inline void watch_first_render(WebKitWebView* view, std::function<void()> done, std::string_view text = {})
{
    static constexpr char kReport[]
        = "const report = () => requestAnimationFrame(() =>"
          " requestAnimationFrame(() => webkit.messageHandlers.probe.postMessage('')));";
    std::string source = std::string("(() => {") + kReport;
    if (text.empty()) {
        source += "addEventListener('load', report);";
    } else {
        source += "const wanted = '" + std::string(text)
            + "';"
              "const watcher = new MutationObserver(() => {"
              "  if (document.body === null || !document.body.textContent.includes(wanted)) return;"
              "  watcher.disconnect();"
              "  report();"
              "});"
              "watcher.observe(document, { childList: true, subtree: true, characterData: true });";
    }
    source += "})();";
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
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
