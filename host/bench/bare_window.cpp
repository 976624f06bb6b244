// The baseline of the start-up benchmark: a bare WebKitGTK window that loads a page from a
// custom scheme holding the sentence the program's start page shows, with the same first-render
// probe. Its size is the program's main window's, given by the benchmark.
//   bare_window width height
#include "first_render_probe.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: bare_window width height\n", stderr);
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(
        context, "bare",
        [](WebKitURISchemeRequest* request, gpointer) {
            static const std::string page
                = std::string("<!doctype html><html><head><title>blank</title></head>"
                              "<body><div>")
                + kStartPageText + "</div></body></html>";
            GInputStream* stream = g_memory_input_stream_new_from_data(page.data(), page.size(), nullptr);
            webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(page.size()), "text/html");
            g_object_unref(stream);
        },
        nullptr, nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    watch_first_render(
        WEBKIT_WEB_VIEW(view), [] { gtk_main_quit(); }, kStartPageText);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/");
    gtk_widget_show_all(window);
    gtk_main();
    std::fflush(nullptr);
    std::_Exit(0);
}
