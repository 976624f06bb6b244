// The baseline of the start-up benchmark: a bare WebKitGTK window of the program's size that
// loads a blank page from a custom scheme, with the same first-render probe.
#include "first_render_probe.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(
        context, "bare",
        [](WebKitURISchemeRequest* request, gpointer) {
            static constexpr char kPage[]
                = "<!doctype html><html><head><title>blank</title></head><body></body></html>";
            GInputStream* stream = g_memory_input_stream_new_from_data(kPage, std::strlen(kPage), nullptr);
            webkit_uri_scheme_request_finish(
                request, stream, static_cast<gint64>(std::strlen(kPage)), "text/html");
            g_object_unref(stream);
        },
        nullptr, nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    watch_first_render(WEBKIT_WEB_VIEW(view), [] { gtk_main_quit(); });
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/");
    gtk_widget_show_all(window);
    gtk_main();
    std::fflush(nullptr);
    std::_Exit(0);
}
