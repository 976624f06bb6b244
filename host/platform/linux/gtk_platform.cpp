#include "platform/linux/gtk_platform.h"

#include "context/network_rules.h"
#include "platform/linux/app_scheme.h"
#include "platform/linux/bridge_transport.h"
#include "platform/linux/main_thread.h"
#include "platform/linux/network_filter.h"
#include "platform/linux/xdg_folders.h"
#include "src/bridge_message.h"

#include <algorithm>
#include <webkit2/webkit2.h>

namespace pirm {
namespace {

// "{identifier}" inside a user's folder.
std::string app_folder(const char* base, const std::string& identifier)
{
    gchar* path = g_build_filename(base, identifier.c_str(), nullptr);
    std::string folder(path);
    g_free(path);
    return folder;
}

std::string data_folder(const std::string& identifier)
{
    return app_folder(g_get_user_data_dir(), identifier);
}

// Where the network rules are compiled: beside the view's data, and where the data folder takes
// no writes (read-only, full), in the runtime folder, so that the window still opens.
std::vector<std::string> network_filter_folders(const std::string& identifier)
{
    return {data_folder(identifier) + "/content-rules",
        app_folder(g_get_user_runtime_dir(), identifier) + "/content-rules"};
}

// How WebKit holds a web process to its memory limit. It measures the process every poll; past a
// fraction of the limit it frees caches (conservative), past a larger one all it can (strict), and
// when the process is at the limit and freeing all it can does not bring it below, it ends the
// process; the window reports that and loads the page again. A runaway page takes gigabytes in
// seconds, so the poll is every second instead of WebKit's 30; freeing starts at half and three
// quarters of the limit instead of WebKit's third and half, so that a page well within the limit
// is not made to free memory at every poll.
WebKitMemoryPressureSettings* web_process_memory(unsigned limit_mb)
{
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, limit_mb);
    webkit_memory_pressure_settings_set_poll_interval(settings, 1.0);
    // Each threshold must lie between its neighbours when it is set: the larger ones come first.
    webkit_memory_pressure_settings_set_kill_threshold(settings, 1.0);
    webkit_memory_pressure_settings_set_strict_threshold(settings, 0.75);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, 0.5);
    return settings;
}

// Keeps the view's data (local storage among it) and caches in the data folder; WebKit creates
// the folder when it is missing.
WebKitWebContext* make_web_context(const std::string& identifier, unsigned memory_limit_mb)
{
    const std::string folder = data_folder(identifier);
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", folder.c_str(), "base-cache-directory", folder.c_str(), nullptr);
    WebKitMemoryPressureSettings* memory = web_process_memory(memory_limit_mb);
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(
        WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, "memory-pressure-settings", memory, nullptr));
    webkit_memory_pressure_settings_free(memory);
    g_object_unref(data);
    return context;
}

} // namespace

GtkPlatform::~GtkPlatform()
{
    clean_up();
    if (network_filter_)
        webkit_user_content_filter_unref(network_filter_);
    if (web_context_)
        g_object_unref(web_context_);
}

Result<> GtkPlatform::create_event_loop(const AppContext& context)
{
    if (!gtk_init_check(nullptr, nullptr))
        return fail("failed to create the event loop: cannot open the display");
    Result<std::string> token = make_bridge_token();
    if (!token)
        return fail(token.error().message);
    bridge_token_ = std::move(*token);

    web_context_ = make_web_context(context.config.identifier, web_process_memory_limit_mb_);
    register_app_scheme(web_context_, *context.bundle);
    webkit_web_context_set_automation_allowed(web_context_, automation_);
    if (automation_) {
        // WebDriver asks for a view to drive: it gets the main window's, which was made for it.
        g_signal_connect(web_context_, "automation-started",
            G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                WebKitApplicationInfo* info = webkit_application_info_new();
                webkit_application_info_set_name(info, "pirm");
                webkit_application_info_set_version(info, 0, 1, 0);
                webkit_automation_session_set_application_info(session, info);
                webkit_application_info_unref(info);
                g_signal_connect(session, "create-web-view",
                    G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                        auto& windows = static_cast<GtkPlatform*>(self)->windows_;
                        return windows.empty() ? nullptr : windows.front()->web_view();
                    }),
                    data);
            }),
            this);
    }
    // Pages load once their network is limited; the rules are ready before the loop has run long.
    compile_network_filter(network_rules(network_origins_), network_filter_folders(context.config.identifier),
        [this](Result<WebKitUserContentFilter*> filter) { network_filter_ready(std::move(filter)); });
    return {};
}

void GtkPlatform::network_filter_ready(Result<WebKitUserContentFilter*> filter)
{
    if (!filter) {
        // Without the rules no page is shown: a page must never reach the network unlimited.
        setup_failure_ = filter.error();
        quit_event_loop();
        return;
    }
    network_filter_ = *filter;
    for (const auto& window : windows_)
        window->load_page(network_filter_);
}

Folders GtkPlatform::folders()
{
    return xdg_folders();
}

void GtkPlatform::dispatch(std::function<void()> fn)
{
    run_on_main_thread(std::move(fn));
}

Result<> GtkPlatform::create_window(const AppContext& context, const WindowConfig& window, CallHandler calls)
{
    AppWindow::Options options{web_context_, bridge_token_, automation_,
        [this](AppWindow& closed) { window_destroyed(closed); }, page_scripts_};
    Result<std::unique_ptr<AppWindow>> created
        = AppWindow::create(context, window, std::move(calls), std::move(options));
    if (!created)
        return fail(created.error().message);
    AppWindow& opened = **created;
    window_system_.add(opened.label(), GTK_WINDOW(opened.widget()), opened.web_view());
    watch_page_changes(opened);
    if (network_filter_)
        opened.load_page(network_filter_);
    windows_.push_back(std::move(*created));
    return {};
}

// The page of a window is replaced once its new document is committed; the old one's callbacks
// die with it.
void GtkPlatform::watch_page_changes(AppWindow& window)
{
    struct Watch {
        GtkPlatform* platform;
        std::string label;
    };
    g_signal_connect_data(
        window.web_view(), "load-changed",
        G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
            auto* watch = static_cast<Watch*>(data);
            if (event == WEBKIT_LOAD_COMMITTED && watch->platform->on_new_page_)
                watch->platform->on_new_page_(watch->label);
        }),
        new Watch{this, window.label()}, [](gpointer data, GClosure*) { delete static_cast<Watch*>(data); },
        GConnectFlags{});
}

void GtkPlatform::add_page_script(std::string script)
{
    page_scripts_.push_back(std::move(script));
}

void GtkPlatform::limit_network(std::vector<std::string> origins)
{
    network_origins_ = std::move(origins);
}

void GtkPlatform::watch_pages(std::function<void(std::string_view window)> on_new_page)
{
    on_new_page_ = std::move(on_new_page);
}

ShellPorts GtkPlatform::shell_ports()
{
    return {window_system_, url_launcher_, image_decoder_, credential_store_};
}

void GtkPlatform::call_page(std::string_view window, std::uint64_t handler, const Json& message)
{
    if (WebKitWebView* view = web_view(window))
        call_page_callback(view, handler, message);
}

WebKitWebView* GtkPlatform::web_view(std::string_view window) const
{
    for (const auto& open : windows_) {
        if (open->label() == window)
            return open->web_view();
    }
    return nullptr;
}

Result<> GtkPlatform::run_event_loop(std::function<void()> on_ready)
{
    // Ahead of everything else the loop has to do, so the window exists before any request.
    run_on_main_thread(std::move(on_ready), G_PRIORITY_HIGH);
    running_ = true;
    gtk_main();
    running_ = false;
    if (setup_failure_)
        return tl::unexpected(*setup_failure_);
    return {};
}

void GtkPlatform::quit_event_loop()
{
    if (running_)
        gtk_main_quit();
}

void GtkPlatform::clean_up()
{
    windows_.clear();
    closed_.clear();
}

void GtkPlatform::window_destroyed(AppWindow& window)
{
    // The window is gone already; its record is still running this signal, so it is freed later.
    auto found = std::find_if(
        windows_.begin(), windows_.end(), [&](const auto& open) { return open.get() == &window; });
    if (found == windows_.end())
        return;
    closed_.push_back(std::move(*found));
    windows_.erase(found);
    if (windows_.empty())
        quit_event_loop();
}

} // namespace pirm
