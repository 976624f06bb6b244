/*
 * Carries command calls from the page to the host and the answers back. attach_bridge adds the
 * bridge script with its token and listens for messages; on_message checks the token, builds a
 * call and passes it to the handler with a Reply that answers through a WebKitPagePort.
 * call_page_callback goes the other way and runs a script in the page.
 */
#include "platform/linux/bridge_transport.h"

#include "context/app_config.h"
#include "platform/linux/main_thread.h"
#include "platform/linux/page_scripts.h"
#include "src/bridge_message.h"
#include "src/page_reply.h"

#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>
#include <webkit2/webkit2.h>

namespace pirm {
namespace {

// One exists for each attached content manager and is owned by its signal connection. The view is
// a plain pointer without a reference.
struct Bridge {
    WebKitWebView* view;
    std::string token;
    std::string window_label;
    CallHandler calls;
    // A dropped call must never be answered, and WebKit answers a reply that is let go, so the
    // replies of dropped calls are kept as long as the page's bridge lives.
    std::vector<WebKitScriptMessageReply*> unanswered;

    ~Bridge()
    {
        for (WebKitScriptMessageReply* reply : unanswered)
            webkit_script_message_reply_unref(reply);
    }
};

// The WebKit reply of one call with the script context it answers into; both are held until
// the port is destroyed, which happens on the main thread.
class WebKitPagePort final : public PagePort {
public:
    // WebKit's references last only for the signal, while a handler may answer later, so the port
    // takes its own.
    WebKitPagePort(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply))
        , context_(JSC_CONTEXT(g_object_ref(context)))
    {
    }
    ~WebKitPagePort() override
    {
        webkit_script_message_reply_unref(reply_);
        g_object_unref(context_);
    }
    WebKitPagePort(const WebKitPagePort&) = delete;
    WebKitPagePort& operator=(const WebKitPagePort&) = delete;

    void send(std::string text) override
    {
        JSCValue* value = jsc_value_new_string(context_, text.c_str());
        webkit_script_message_reply_return_value(reply_, value);
        g_object_unref(value);
    }

private:
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

// Each path returns TRUE to tell WebKit that the message is handled, even when the answer comes
// later or never.
gboolean on_message(
    WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data)
{
    auto* bridge = static_cast<Bridge*>(data);
    std::optional<BridgeRequest> request;
    if (jsc_value_is_string(value)) {
        char* text = jsc_value_to_string(value);
        request = read_bridge_message(text, bridge->token);
        g_free(text);
    }
    // No result means the message was not a string or its token was not accepted. Nothing is sent
    // back, so the page's promise stays pending; the extra reference keeps WebKit from settling
    // it.
    if (!request) {
        std::cerr << "pirm: a command call was dropped: its bridge token is missing or does not match\n";
        webkit_script_message_reply_ref(reply);
        bridge->unanswered.push_back(reply);
        return TRUE;
    }

    // Answers are passed through run_on_main_thread because the port uses WebKit and script
    // objects that belong to that thread.
    Reply answer = reply_to_page(std::make_unique<WebKitPagePort>(reply, jsc_value_get_context(value)),
        [](std::function<void()> fn) { run_on_main_thread(std::move(fn)); });
    // Unlike a dropped call, this one gets a failure as its answer, so the page is not left
    // waiting.
    if (request->unreadable) {
        answer(fail(*request->unreadable));
        return TRUE;
    }
    // The address is read for each call, since the view may have moved to another page. A view
    // without an address gives an empty string.
    const char* page = webkit_web_view_get_uri(bridge->view);
    BridgeCall call{std::move(request->key), std::move(request->args), bridge->window_label,
        bridge->window_label, page ? page : ""};
    // An exception must not pass through GLib's C code, so it becomes a failed answer. The handler
    // is given answer without a move, which leaves it usable here.
    try {
        bridge->calls(std::move(call), answer);
    } catch (const std::exception& error) {
        answer(fail(error.what()));
    }
    return TRUE;
}

} // namespace

void attach_bridge(WebKitUserContentManager* content, WebKitWebView* view, const std::string& token,
    std::string window_label, CallHandler calls)
{
    add_app_page_script(content, bridge_script_with_token(bridge_script(), token));

    auto* bridge = new Bridge{view, token, std::move(window_label), std::move(calls), {}};
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "pirm", nullptr);
    // The closure's destroy function deletes the bridge when the signal connection ends, so its
    // lifetime follows the content manager.
    g_signal_connect_data(
        content, "script-message-with-reply-received::pirm", G_CALLBACK(on_message), bridge,
        [](gpointer data, GClosure*) { delete static_cast<Bridge*>(data); }, GConnectFlags{});
}

void add_app_page_script(WebKitUserContentManager* content, const std::string& source)
{
    const std::string pages = std::string(kAppOrigin) + "/*";
    const char* allowed[] = {pages.c_str(), nullptr};
    // The script runs in the top frame only, before the page's own scripts, and only on addresses
    // of the application origin; embedded frames and other origins do not receive it. The list of
    // addresses must end with a null pointer.
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

void call_page_callback(WebKitWebView* view, std::uint64_t handler, const Json& message)
{
    std::string script = page_callback_script(handler, message);
    // The length -1 means the script is null-terminated. No completion callback is given, so the
    // script's result and its errors are not reported here.
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

} // namespace pirm
