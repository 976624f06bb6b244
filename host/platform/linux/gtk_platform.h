#pragma once

#include "platform/linux/app_window.h"
#include "platform/linux/gio_url_launcher.h"
#include "platform/linux/gtk_window_system.h"
#include "platform/linux/pixbuf_image_decoder.h"
#include "platform/linux/secret_service_store.h"
#include "src/platform.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _WebKitUserContentFilter WebKitUserContentFilter;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace pirm {

// The desktop of this build: GTK 3 windows holding WebKitGTK web views.
class GtkPlatform final : public Platform {
public:
    // web_process_memory_limit_mb: the most memory (MiB) the web process of a page may use; past
    // it the process is ended and its window loads the page again.
    GtkPlatform(bool automation, unsigned web_process_memory_limit_mb)
        : automation_(automation)
        , web_process_memory_limit_mb_(web_process_memory_limit_mb)
    {
    }
    ~GtkPlatform() override;

    Result<> create_event_loop(const AppContext& context) override;
    Folders folders() override;
    void dispatch(std::function<void()> fn) override;
    Result<> create_window(const AppContext& context, const WindowConfig& window, CallHandler calls) override;
    void call_page(std::string_view window, std::uint64_t handler, const Json& message) override;
    void add_page_script(std::string script) override;
    void limit_network(std::vector<std::string> origins) override;
    void watch_pages(std::function<void(std::string_view window)> on_new_page) override;
    ShellPorts shell_ports() override;
    Result<> run_event_loop(std::function<void()> on_ready) override;
    void quit_event_loop() override;
    void clean_up() override;

    // The web view of an open window, or null.
    WebKitWebView* web_view(std::string_view window) const;

private:
    void window_destroyed(AppWindow& window);
    void watch_page_changes(AppWindow& window);
    void network_filter_ready(Result<WebKitUserContentFilter*> filter);

    bool automation_;
    unsigned web_process_memory_limit_mb_;
    bool running_ = false;
    std::string bridge_token_;
    WebKitWebContext* web_context_ = nullptr;
    std::vector<std::unique_ptr<AppWindow>> windows_;
    std::vector<std::unique_ptr<AppWindow>> closed_;
    std::vector<std::string> page_scripts_;
    std::vector<std::string> network_origins_;
    WebKitUserContentFilter* network_filter_ = nullptr;
    std::optional<Error> setup_failure_; // why the pages could not be shown
    std::function<void(std::string_view window)> on_new_page_;
    GtkWindowSystem window_system_;
    GioUrlLauncher url_launcher_;
    PixbufImageDecoder image_decoder_;
    SecretServiceStore credential_store_;
};

} // namespace pirm
