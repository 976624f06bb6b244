/*
 * Gives the window services a view of GTK windows through two classes: a registry that finds a
 * window by label, and a port that reads and changes one window. The registry creates a port for
 * each window added and deletes it when that window is destroyed.
 */
#pragma once

#include "services/window/window_port.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

namespace pirm {

// One GTK window with its web view, for the window and web-view services.
class GtkWindowPort : public WindowPort {
public:
    GtkWindowPort(GtkWindow* window, WebKitWebView* webview);

    std::string title() const override;
    PixelSize inner_size() const override;
    PixelSize outer_size() const override;
    PixelPosition inner_position() const override;
    PixelPosition outer_position() const override;
    double scale_factor() const override;
    bool flag(WindowFlag flag) const override;
    std::optional<std::string> theme() const override;
    std::optional<Monitor> current_monitor() const override;
    void toggle_maximize() override;
    PixelPosition webview_position() const override;
    PixelSize webview_size() const override;
    Result<> toggle_devtools() override;

private:
    // Neither pointer is owned: the port takes no reference, so it must not be used once the
    // window is destroyed.
    GtkWindow* window_;
    WebKitWebView* webview_;
};

// The program's windows by label. A window leaves the list when GTK destroys it.
class GtkWindowSystem : public WindowSystem {
public:
    GtkWindowSystem() = default;
    // The connected destroy handlers hold this object's address, so it must stay where it was
    // made; deleting the copies also rules out moves.
    GtkWindowSystem(const GtkWindowSystem&) = delete;
    GtkWindowSystem& operator=(const GtkWindowSystem&) = delete;
    ~GtkWindowSystem() override;

    void add(std::string label, GtkWindow* window, WebKitWebView* webview);

    std::vector<std::string> window_labels() const override;
    WindowPort* window(std::string_view label) override;
    std::vector<Monitor> monitors() const override;
    std::optional<Monitor> primary_monitor() const override;
    PixelPosition cursor_position() const override;

private:
    struct Entry {
        std::string label;
        GtkWindow* window;
        gulong destroy_handler;
        // Held by pointer so that the port keeps its address when entries_ grows or closes a gap.
        std::unique_ptr<GtkWindowPort> port;
    };
    static void on_destroy(GtkWidget* widget, gpointer self);

    std::vector<Entry> entries_;
};

} // namespace pirm
