#pragma once

#include "start_page_text.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <webkit2/webkit2.h>

// Start-up probe shared by the program's probe build and the bare window: once the page has
// painted `text` (a plain literal, no quotes or backslashes), "rendered" goes to standard output
// and `done` runs. That is two animation frames after the first document that holds the text
// has it.
inline void watch_first_render(WebKitWebView* view, std::function<void()> done, std::string_view text)
{
    const std::string source = "(() => {"
                               "const report = () => requestAnimationFrame(() =>"
                               " requestAnimationFrame(() => webkit.messageHandlers.probe.postMessage('')));"
                               "const wanted = '"
        + std::string(text)
        + "';"
          "const watcher = new MutationObserver(() => {"
          "  if (document.body === null || !document.body.textContent.includes(wanted)) return;"
          "  watcher.disconnect();"
          "  report();"
          "});"
          "watcher.observe(document, { childList: true, subtree: true, characterData: true });"
          "})();";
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
