/*
 * Opens addresses through GIO's default handlers and shows a file in its folder over the session
 * bus. Revealing asks the file manager first and falls back to opening the folder, at once when
 * there is no bus, or later from the reply callback. Success from the bus path therefore means
 * only that the request was queued.
 */
#include "platform/linux/gio_url_launcher.h"

#include <gio/gio.h>

#include <memory>

namespace pirm {
namespace {

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

Result<> launch(const char* uri)
{
    GError* raw = nullptr;
    if (g_app_info_launch_default_for_uri(uri, nullptr, &raw))
        return {};
    std::unique_ptr<GError, GErrorFree> error(raw);
    return fail(error ? error->message : "no application opens this address");
}

// Without a file manager that answers on the bus, the folder itself is opened.
void open_folder_instead(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<char, decltype(&g_free)> folder_uri(static_cast<char*>(data), g_free);
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (answer != nullptr) {
        g_variant_unref(answer);
        return;
    }
    (void)launch(folder_uri.get());
}

} // namespace

Result<> GioUrlLauncher::open_url(const std::string& url)
{
    return launch(url.c_str());
}

Result<> GioUrlLauncher::reveal(const std::string& path)
{
    GFile* file = g_file_new_for_path(path.c_str());
    GFile* parent = g_file_get_parent(file);
    char* file_uri = g_file_get_uri(file);
    // The root folder has no parent, so for "/" the folder to open is the path itself.
    char* folder_uri = g_file_get_uri(parent != nullptr ? parent : file);
    g_object_unref(file);
    if (parent != nullptr)
        g_object_unref(parent);

    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) {
        g_free(file_uri);
        Result<> opened = launch(folder_uri);
        g_free(folder_uri);
        return opened;
    }
    const char* uris[] = {file_uri, nullptr};
    // The call returns before any answer; folder_uri now belongs to open_folder_instead, which
    // frees it on either outcome.
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, open_folder_instead, folder_uri);
    // The variant holds its own copy of the string, so this one can go while the call is pending.
    g_free(file_uri);
    g_object_unref(bus);
    return {};
}

} // namespace pirm
