#include "platform/linux/app_window.h"

#include "platform/linux/bridge_transport.h"
#include "platform/linux/page_scripts.h"

#include <chrono>
#include <iostream>
#include <webkit2/webkit2.h>

namespace pirm {
namespace {

// The page of a window configuration as an address of the application origin. The page shell
// is served at "/" too, and there its router starts on the home page.
std::string page_address(const WindowConfig& config)
{
    std::string page = config.page == "index.html" ? "" : config.page;
    return std::string(kAppOrigin) + "/" + page;
}

// The web view never shows a page of another origin as the program's; such navigations are
// refused, including requests for new windows. Empty pages (about:blank) stay allowed.
gboolean on_decide_policy(
    WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION
        && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    std::string_view address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (is_app_address(address) || address == "about:blank" || address == "about:srcdoc")
        return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GdkPixbuf* window_icon(const WindowIcon& icon)
{
    GBytes* pixels = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* image = gdk_pixbuf_new_from_bytes(
        pixels, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
    g_bytes_unref(pixels);
    return image;
}

// Why a web process ended, or null when the program ended it itself (its view went away).
const char* termination_reason(WebKitWebProcessTerminationReason reason)
{
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
        return "its web process crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
        return "its web process exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
        return nullptr;
    }
    return "its web process ended";
}

} // namespace

AppWindow::AppWindow()
    : restarts_(&std::chrono::steady_clock::now)
{
}

Result<std::unique_ptr<AppWindow>> AppWindow::create(
    const AppContext& context, const WindowConfig& config, CallHandler calls, Options options)
{
    std::unique_ptr<AppWindow> self(new AppWindow());
    self->label_ = config.label;
    self->page_ = page_address(config);
    self->on_destroyed_ = std::move(options.on_destroyed);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, config.devtools);
    // The page routes itself and nothing goes back to a document once left, so a left document
    // (with everything its script holds) is let go instead of kept for going back.
    webkit_settings_set_enable_page_cache(settings, FALSE);
    self->view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", options.web_context, "user-content-manager",
            content, "settings", settings, "is-controlled-by-automation", options.automation, nullptr));
    g_object_unref(settings);
    if (!self->view_) {
        g_object_unref(content);
        return fail("the web view of window \"" + config.label + "\" could not be created");
    }
    attach_bridge(content, self->view_, options.bridge_token, config.label, std::move(calls));
    for (const std::string& source : options.page_scripts)
        add_app_page_script(content, source);
    g_object_unref(content);

    g_signal_connect(self->view_, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(self->view_, "web-process-terminated",
        G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
            if (const char* why = termination_reason(reason))
                static_cast<AppWindow*>(data)->web_process_ended(why);
        }),
        self.get());

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    self->window_ = window;
    // WebDriver closes a window through its view.
    g_signal_connect_swapped(self->view_, "close", G_CALLBACK(gtk_widget_destroy), window);
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
    gtk_window_set_resizable(GTK_WINDOW(window), config.resizable);
    gtk_window_set_decorated(GTK_WINDOW(window), config.decorations);
    gtk_window_set_deletable(GTK_WINDOW(window), config.closable);
    gtk_window_set_accept_focus(GTK_WINDOW(window), config.focus);
    gtk_window_set_focus_on_map(GTK_WINDOW(window), config.focus);
    if (GdkPixbuf* icon = window_icon(context.default_window_icon)) {
        gtk_window_set_icon(GTK_WINDOW(window), icon);
        g_object_unref(icon);
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(self->view_));
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
        auto* closed = static_cast<AppWindow*>(data);
        closed->window_ = nullptr;
        closed->view_ = nullptr;
        if (closed->on_destroyed_)
            closed->on_destroyed_(*closed);
    }),
        self.get());

    if (config.visible) {
        gtk_widget_show_all(window);
        if (config.focus)
            gtk_window_present(GTK_WINDOW(window));
    }
    return self;
}

void AppWindow::load_page(WebKitUserContentFilter* network_filter)
{
    if (!view_)
        return;
    webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(view_), network_filter);
    webkit_web_view_load_uri(view_, page_.c_str());
}

void AppWindow::web_process_ended(const char* reason)
{
    if (!view_)
        return;
    // One write: standard error is unbuffered, and a reader must not see half the line.
    const std::string ended = "the page of window \"" + label_ + "\" ended: " + reason;
    switch (restarts_.after_end()) {
    case PageRestarts::Next::reload:
        // A new web process starts with the load; the start page needs nothing of the one that died.
        std::cerr << (ended + "; the page is loaded again\n");
        webkit_web_view_load_uri(view_, page_.c_str());
        return;
    case PageRestarts::Next::stop: {
        std::cerr << (ended
            + "; that is three times within a minute, so the page is not loaded again and the window says "
              "it stopped\n");
        const std::string html(page_stopped_html());
        webkit_web_view_load_alternate_html(view_, html.c_str(), page_.c_str(), nullptr);
        return;
    }
    case PageRestarts::Next::stay_stopped:
        std::cerr << (ended + "; the page had stopped already\n");
        return;
    }
}

AppWindow::~AppWindow()
{
    if (view_)
        g_signal_handlers_disconnect_by_data(view_, this);
    if (window_) {
        g_signal_handlers_disconnect_by_data(window_, this);
        gtk_widget_destroy(window_);
    }
}

} // namespace pirm
