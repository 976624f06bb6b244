// The program's own start-up with the first-render probe added to its main window: it reports
// once the start page's text is painted. The start-up benchmark runs it beside the bare window.
#include "context/google_settings.h"
#include "first_render_probe.h"
#include "platform/linux/gtk_platform.h"
#include "src/startup.h"
#include "src/wiring.h"

#include <cstdlib>
#include <iostream>

namespace {

// Stands in for the GTK platform and forwards each call to it unchanged, except that a window
// created through it also gets the probe. It holds only a reference, so the inner platform must
// outlive it.
class ProbePlatform final : public pirm::Platform {
public:
    explicit ProbePlatform(pirm::GtkPlatform& inner)
        : inner_(inner)
    {
    }

    pirm::Result<> create_event_loop(const pirm::AppContext& context) override
    {
        return inner_.create_event_loop(context);
    }
    pirm::Folders folders() override { return inner_.folders(); }
    void dispatch(std::function<void()> fn) override { inner_.dispatch(std::move(fn)); }
    pirm::Result<> create_window(
        const pirm::AppContext& context, const pirm::WindowConfig& window, pirm::CallHandler calls) override
    {
        // The window has to exist before its web view can be looked up by label. If creation
        // fails, no probe is attached and the error goes back to the caller as it is.
        pirm::Result<> created = inner_.create_window(context, window, std::move(calls));
        if (created)
            watch_first_render(
                inner_.web_view(window.label), [this] { inner_.quit_event_loop(); }, kStartPageText);
        return created;
    }
    void call_page(std::string_view window, std::uint64_t handler, const pirm::Json& message) override
    {
        inner_.call_page(window, handler, message);
    }
    void add_page_script(std::string script) override { inner_.add_page_script(std::move(script)); }
    void limit_network(std::vector<std::string> origins) override
    {
        inner_.limit_network(std::move(origins));
    }
    void watch_pages(std::function<void(std::string_view window)> on_new_page) override
    {
        inner_.watch_pages(std::move(on_new_page));
    }
    pirm::ShellPorts shell_ports() override { return inner_.shell_ports(); }
    pirm::Result<> run_event_loop(std::function<void()> on_ready) override
    {
        return inner_.run_event_loop(std::move(on_ready));
    }
    void quit_event_loop() override { inner_.quit_event_loop(); }
    void clean_up() override { inner_.clean_up(); }

private:
    pirm::GtkPlatform& inner_;
};

} // namespace

int main()
{
    // Declared outside the block so that the status survives it: both platforms are destroyed at
    // the closing brace, before the process exits.
    int status = 0;
    {
        pirm::GtkPlatform gtk(false, PIRM_WEB_PROCESS_MEMORY_LIMIT_MB);
        // Declared after `gtk`, which it refers to, and so destroyed before it.
        ProbePlatform probe(gtk);
        // Both the wiring and the start-up get `probe`, not `gtk`; a window created on `gtk`
        // directly would never report.
        status = pirm::start_up(
            probe, pirm::wire(probe, pirm::google_build_settings()), &pirm::build_app_context, std::cerr);
    }
    // `_Exit` neither flushes the C streams nor runs static destructors, so buffered output has to
    // be written out here.
    std::fflush(nullptr);
    std::_Exit(status);
}
