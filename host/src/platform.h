#pragma once

#include "context/app_config.h"
#include "services/folders.h"
#include "services/service.h"
#include "src/bridge_call.h"
#include "src/error.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pirm {

struct AppContext;
class CredentialStore;
class ImageDecoder;
class UrlLauncher;
class WindowSystem;

// What the shell's own services need of the desktop.
struct ShellPorts {
    WindowSystem& windows;
    UrlLauncher& launcher;
    ImageDecoder& images;
    CredentialStore& credentials;
};

// The desktop as start-up sees it: the event loop, windows with their web views, and the page.
// The GTK/WebKit build implements it under platform/linux; tests drive start-up with a fake.
class Platform {
public:
    virtual ~Platform() = default;

    // Creates the event loop on the calling thread, which becomes the main thread, and what the
    // windows' web views share (their data folder is named by the context's identifier).
    virtual Result<> create_event_loop(const AppContext& context) = 0;

    // The user's folders; read once the event loop exists.
    virtual Folders folders() = 0;

    // Runs fn on the main thread; callable from any thread.
    virtual void dispatch(std::function<void()> fn) = 0;

    // Creates a window with its web view showing the page of the configuration; every command
    // call of that page goes to `calls`.
    virtual Result<> create_window(const AppContext& context, const WindowConfig& window, CallHandler calls)
        = 0;

    // Runs a callback the page of a window registered (event delivery to the page).
    virtual void call_page(std::string_view window, std::uint64_t handler, const Json& message) = 0;

    // Adds a script to every page of the windows created afterwards: at document start, after
    // the bridge script, in the order added.
    virtual void add_page_script(std::string script) = 0;

    // The pages of the windows created afterwards may reach the network only at these origins
    // ("scheme://host[:port]"); every other load outside the application origin is blocked.
    virtual void limit_network(std::vector<std::string> origins) = 0;

    // Calls on_new_page with a window's label whenever its web view starts showing a new page (a
    // load or a reload): the callbacks the previous page registered with its bridge are gone.
    virtual void watch_pages(std::function<void(std::string_view window)> on_new_page) = 0;

    virtual ShellPorts shell_ports() = 0;

    // Runs the event loop; on_ready is called once when it is running. Returns when the last
    // window has closed or quit_event_loop was called, with an error when the desktop ended it
    // because the windows' pages could not be shown.
    virtual Result<> run_event_loop(std::function<void()> on_ready) = 0;
    virtual void quit_event_loop() = 0;

    // Frees what the windows and web views hold and hides any window still open.
    virtual void clean_up() = 0;
};

} // namespace pirm
