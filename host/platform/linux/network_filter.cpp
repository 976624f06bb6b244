#include "platform/linux/network_filter.h"

#include <memory>
#include <webkit2/webkit2.h>

namespace pirm {
namespace {

using Done = std::function<void(Result<WebKitUserContentFilter*>)>;

void compiled(GObject* store, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Done> done(static_cast<Done*>(data));
    GError* error = nullptr;
    WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(
        WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    g_object_unref(store);
    if (filter == nullptr) {
        std::string reason = error ? error->message : "no reason given";
        if (error)
            g_error_free(error);
        (*done)(fail("the web view's network rules could not be compiled: " + reason));
        return;
    }
    (*done)(filter);
}

} // namespace

void compile_network_filter(const std::string& rules, const std::string& folder, Done done)
{
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(folder.c_str());
    GBytes* source = g_bytes_new(rules.data(), rules.size());
    webkit_user_content_filter_store_save(
        store, "network", source, nullptr, &compiled, new Done(std::move(done)));
    g_bytes_unref(source);
}

} // namespace pirm
