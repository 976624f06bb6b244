/*
 * Answers questions about GTK windows, their web views, the monitors and the pointer in physical
 * pixels, and keeps the program's windows by label. GTK 3 reports sizes and positions in logical
 * units, so they are multiplied by an integer scale factor before they leave here. Values that
 * need the native GdkWindow have a fallback for a window that is not realized yet. Adding a window
 * connects a handler to its destroy signal, which later drops the entry and its port together.
 */
#include "platform/linux/gtk_window_system.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace pirm {
namespace {

// Widened before the multiplication, so the product cannot overflow an int; 1280 logical units at
// scale 2 give 2560 pixels.
std::int64_t scaled(int logical, int scale)
{
    return static_cast<std::int64_t>(logical) * scale;
}

// The index only serves to name a monitor that reports no model: index 0 becomes "Monitor 1".
Monitor describe(GdkMonitor* monitor, int index)
{
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    std::string name = model != nullptr ? model : "Monitor " + std::to_string(index + 1);
    return Monitor{name, {scaled(area.x, scale), scaled(area.y, scale)},
        {scaled(area.width, scale), scaled(area.height, scale)}, static_cast<double>(scale)};
}

// A GdkMonitor does not know its own index, so the display's list is searched by pointer; a
// monitor that is not in it counts as the first.
int index_of(GdkDisplay* display, GdkMonitor* monitor)
{
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        if (gdk_display_get_monitor(display, i) == monitor)
            return i;
    }
    return 0;
}

// An unrealized window has no GdkWindow and so no state bits, which makes the flags read from them
// false.
GdkWindowState window_state(GtkWindow* window)
{
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    return native != nullptr ? gdk_window_get_state(native) : GdkWindowState(0);
}

} // namespace

GtkWindowPort::GtkWindowPort(GtkWindow* window, WebKitWebView* webview)
    : window_(window)
    , webview_(webview)
{
}

std::string GtkWindowPort::title() const
{
    const char* title = gtk_window_get_title(window_);
    return title != nullptr ? title : "";
}

double GtkWindowPort::scale_factor() const
{
    return gtk_widget_get_scale_factor(GTK_WIDGET(window_));
}

// The size comes without the window manager's frame, which outer_size includes.
PixelSize GtkWindowPort::inner_size() const
{
    int width = 0;
    int height = 0;
    gtk_window_get_size(window_, &width, &height);
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    return {scaled(width, scale), scaled(height, scale)};
}

PixelSize GtkWindowPort::outer_size() const
{
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
    // Before the window is realized there is no frame to measure, so the inner size stands in for
    // it.
    if (native == nullptr)
        return inner_size();
    GdkRectangle frame;
    gdk_window_get_frame_extents(native, &frame);
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    return {scaled(frame.width, scale), scaled(frame.height, scale)};
}

PixelPosition GtkWindowPort::inner_position() const
{
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
    int x = 0;
    int y = 0;
    // Without a native window both coordinates stay 0.
    if (native != nullptr)
        gdk_window_get_origin(native, &x, &y);
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    return {scaled(x, scale), scaled(y, scale)};
}

PixelPosition GtkWindowPort::outer_position() const
{
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
    if (native == nullptr)
        return inner_position();
    GdkRectangle frame;
    gdk_window_get_frame_extents(native, &frame);
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    return {scaled(frame.x, scale), scaled(frame.y, scale)};
}

// GTK 3 keeps no separate maximize or minimize switch for a normal window: a resizable
// window can be maximized, and every normal window can be minimized.
bool GtkWindowPort::flag(WindowFlag flag) const
{
    GdkWindowState state = window_state(window_);
    switch (flag) {
    case WindowFlag::always_on_top:
        return state & GDK_WINDOW_STATE_ABOVE;
    case WindowFlag::closable:
        return gtk_window_get_deletable(window_);
    case WindowFlag::decorated:
        return gtk_window_get_decorated(window_);
    case WindowFlag::enabled:
        return gtk_widget_get_sensitive(GTK_WIDGET(window_));
    case WindowFlag::focused:
        return gtk_window_is_active(window_);
    case WindowFlag::fullscreen:
        return state & GDK_WINDOW_STATE_FULLSCREEN;
    case WindowFlag::maximizable:
    case WindowFlag::resizable:
        return gtk_window_get_resizable(window_);
    case WindowFlag::maximized:
        return gtk_window_is_maximized(window_);
    case WindowFlag::minimizable:
        // A window with another type hint, such as a dialog or a utility window, counts as not
        // minimizable.
        return gtk_window_get_type_hint(window_) == GDK_WINDOW_TYPE_HINT_NORMAL;
    case WindowFlag::minimized:
        return state & GDK_WINDOW_STATE_ICONIFIED;
    case WindowFlag::visible:
        return gtk_widget_get_visible(GTK_WIDGET(window_));
    }
    return false;
}

// Dark is either the application's stated preference or a theme named for it: "Adwaita-dark" is
// lowercased and matches the "-dark" ending, while plain "Adwaita" gives light unless the
// preference is set.
std::optional<std::string> GtkWindowPort::theme() const
{
    GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window_));
    gboolean prefer_dark = FALSE;
    gchar* theme_name = nullptr;
    g_object_get(
        settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme_name, nullptr);
    std::string name = theme_name != nullptr ? theme_name : "";
    // g_object_get hands out a copy of a string property, which the caller must free.
    g_free(theme_name);
    // Taking the character as unsigned keeps bytes above 127 from reaching tolower as negative
    // values, which is undefined behaviour.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return prefer_dark || name.ends_with("-dark") || name.ends_with(":dark") ? "dark" : "light";
}

std::optional<Monitor> GtkWindowPort::current_monitor() const
{
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
    if (native == nullptr)
        return std::nullopt;
    GdkDisplay* display = gdk_window_get_display(native);
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, native);
    if (monitor == nullptr)
        return std::nullopt;
    return describe(monitor, index_of(display, monitor));
}

void GtkWindowPort::toggle_maximize()
{
    if (gtk_window_is_maximized(window_))
        gtk_window_unmaximize(window_);
    else
        gtk_window_maximize(window_);
}

PixelPosition GtkWindowPort::webview_position() const
{
    int x = 0;
    int y = 0;
    // The web view's own corner (0, 0) is mapped into the window's coordinates, so the result is
    // relative to the window, not to the screen.
    gtk_widget_translate_coordinates(GTK_WIDGET(webview_), GTK_WIDGET(window_), 0, 0, &x, &y);
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    return {scaled(x, scale), scaled(y, scale)};
}

PixelSize GtkWindowPort::webview_size() const
{
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(webview_));
    return {scaled(gtk_widget_get_allocated_width(GTK_WIDGET(webview_)), scale),
        scaled(gtk_widget_get_allocated_height(GTK_WIDGET(webview_)), scale)};
}

Result<> GtkWindowPort::toggle_devtools()
{
    if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(webview_)))
        return fail("the developer tools are not enabled in this build");
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(webview_);
    // The inspector has a web view of its own only while it is shown, so this tells which way to
    // toggle.
    if (webkit_web_inspector_get_web_view(inspector) != nullptr)
        webkit_web_inspector_close(inspector);
    else
        webkit_web_inspector_show(inspector);
    return {};
}

// A window may outlive this object, and its destroy signal would then call on_destroy with a
// dangling pointer. Entries of destroyed windows are gone already, so each handler left here
// belongs to a live window.
GtkWindowSystem::~GtkWindowSystem()
{
    for (Entry& entry : entries_)
        g_signal_handler_disconnect(entry.window, entry.destroy_handler);
}

// Labels are not compared with those already present; with a duplicate, window() finds the entry
// added first.
void GtkWindowSystem::add(std::string label, GtkWindow* window, WebKitWebView* webview)
{
    gulong handler = g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
    entries_.push_back(
        Entry{std::move(label), window, handler, std::make_unique<GtkWindowPort>(window, webview)});
}

// Erasing the entry also deletes its port, so a pointer that window() gave out for this window
// must not be used afterwards. The signal carries no label, hence the match by widget.
void GtkWindowSystem::on_destroy(GtkWidget* widget, gpointer self)
{
    std::erase_if(static_cast<GtkWindowSystem*>(self)->entries_,
        [widget](const Entry& entry) { return GTK_WIDGET(entry.window) == widget; });
}

std::vector<std::string> GtkWindowSystem::window_labels() const
{
    std::vector<std::string> labels;
    for (const Entry& entry : entries_)
        labels.push_back(entry.label);
    return labels;
}

// The entry keeps ownership of the port; an unknown label gives null.
WindowPort* GtkWindowSystem::window(std::string_view label)
{
    for (Entry& entry : entries_) {
        if (entry.label == label)
            return entry.port.get();
    }
    return nullptr;
}

std::vector<Monitor> GtkWindowSystem::monitors() const
{
    GdkDisplay* display = gdk_display_get_default();
    std::vector<Monitor> list;
    // The display is tested in the loop condition, so without one the list is simply empty.
    for (int i = 0; display != nullptr && i < gdk_display_get_n_monitors(display); ++i)
        list.push_back(describe(gdk_display_get_monitor(display, i), i));
    return list;
}

std::optional<Monitor> GtkWindowSystem::primary_monitor() const
{
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr)
        return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // A display may name no primary monitor, as under Wayland; the first one in the list then
    // takes its place.
    if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr)
        return std::nullopt;
    return describe(monitor, index_of(display, monitor));
}

PixelPosition GtkWindowSystem::cursor_position() const
{
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr)
        return {};
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // The pointer's position is in logical units, so the scale is that of the monitor beneath it:
    // (100, 50) on a monitor of scale 2 becomes (200, 100).
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
    int scale = monitor != nullptr ? gdk_monitor_get_scale_factor(monitor) : 1;
    return {scaled(x, scale), scaled(y, scale)};
}

} // namespace pirm
