#include "platform/linux/network_filter.h"

#include <webkit2/webkit2.h>

namespace pirm {
namespace {

struct Compilation {
    bool done = false;
    WebKitUserContentFilter* filter = nullptr;
    std::string error;
};

void compiled(GObject* store, GAsyncResult* result, gpointer data)
{
    auto* compilation = static_cast<Compilation*>(data);
    GError* error = nullptr;
    compilation->filter
        = webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    if (error != nullptr) {
        compilation->error = error->message;
        g_error_free(error);
    }
    compilation->done = true;
}

} // namespace

Result<WebKitUserContentFilter*> compile_network_filter(const std::string& rules, const std::string& folder)
{
    // A context of its own, so that nothing else queued on the main thread runs while this waits.
    GMainContext* own = g_main_context_new();
    g_main_context_push_thread_default(own);
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(folder.c_str());
    GBytes* source = g_bytes_new(rules.data(), rules.size());
    Compilation compilation;
    webkit_user_content_filter_store_save(store, "network", source, nullptr, &compiled, &compilation);
    while (!compilation.done)
        g_main_context_iteration(own, TRUE);
    g_bytes_unref(source);
    g_object_unref(store);
    g_main_context_pop_thread_default(own);
    g_main_context_unref(own);
    if (compilation.filter == nullptr)
        return fail("the web view's network rules could not be compiled: " + compilation.error);
    return compilation.filter;
}

} // namespace pirm
