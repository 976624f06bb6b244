#pragma once

#include "context/app_context.h"
#include "src/bridge_call.h"
#include "src/error.h"
#include "src/page_restarts.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitUserContentFilter WebKitUserContentFilter;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace pirm {

// One top-level window with its web view showing a page of the application origin.
class AppWindow {
public:
    struct Options {
        WebKitWebContext* web_context;
        std::string bridge_token;
        bool automation; // the view is made for WebDriver to drive
        std::function<void(AppWindow&)> on_destroyed;
        std::vector<std::string> page_scripts; // added after the bridge script, in order
    };

    static Result<std::unique_ptr<AppWindow>> create(
        const AppContext& context, const WindowConfig& config, CallHandler calls, Options options);
    ~AppWindow();

    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // Applies the filter to every load of the window's web view, then loads its page.
    void load_page(WebKitUserContentFilter* network_filter);

    const std::string& label() const { return label_; }
    WebKitWebView* web_view() const { return view_; }
    GtkWidget* widget() const { return window_; }

private:
    AppWindow();

    // The web process ended on its own (not at the program's request).
    void web_process_ended(const char* reason);

    std::string label_;
    std::string page_;
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::function<void(AppWindow&)> on_destroyed_;
    PageRestarts restarts_;
};

} // namespace pirm
