#include "platform/linux/network_filter.h"

#include <memory>
#include <webkit2/webkit2.h>

namespace pirm {
namespace {

using Done = std::function<void(Result<WebKitUserContentFilter*>)>;

constexpr std::string_view kFilterPrefix = "network-";

// What one start does with the store: find the rules compiled by an earlier start, or compile
// them. The identifier names the rules' text, so rules that changed are never taken from it.
struct Lookup {
    WebKitUserContentFilterStore* store;
    std::string identifier;
    std::string rules;
    Done done;

    ~Lookup() { g_object_unref(store); }
};

void removed(GObject* store, GAsyncResult* result, gpointer)
{
    // A file that stays behind costs its space only; the next compilation tries again.
    GError* error = nullptr;
    webkit_user_content_filter_store_remove_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    if (error)
        g_error_free(error);
}

// The folder holds this program's rules only; rules compiled from another text (an earlier
// build's) are of no further use once these are compiled.
void remove_other_filters(WebKitUserContentFilterStore* store, const std::string& kept)
{
    g_object_ref(store);
    webkit_user_content_filter_store_fetch_identifiers(
        store, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            auto* store = WEBKIT_USER_CONTENT_FILTER_STORE(source);
            std::unique_ptr<std::string> kept(static_cast<std::string*>(data));
            gchar** identifiers = webkit_user_content_filter_store_fetch_identifiers_finish(store, result);
            for (gchar** identifier = identifiers; identifier && *identifier; ++identifier) {
                if (*kept != *identifier)
                    webkit_user_content_filter_store_remove(store, *identifier, nullptr, &removed, nullptr);
            }
            g_strfreev(identifiers);
            g_object_unref(store);
        },
        new std::string(kept));
}

void compiled(GObject* store, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Lookup> lookup(static_cast<Lookup*>(data));
    GError* error = nullptr;
    WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(
        WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    if (filter == nullptr) {
        std::string reason = error ? error->message : "no reason given";
        if (error)
            g_error_free(error);
        lookup->done(fail("the web view's network rules could not be compiled: " + reason));
        return;
    }
    remove_other_filters(lookup->store, lookup->identifier);
    lookup->done(filter);
}

void loaded(GObject* store, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Lookup> lookup(static_cast<Lookup*>(data));
    GError* error = nullptr;
    WebKitUserContentFilter* filter = webkit_user_content_filter_store_load_finish(
        WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    if (error)
        g_error_free(error);
    if (filter != nullptr) {
        lookup->done(filter);
        return;
    }
    // Not compiled yet, or by a WebKit that wrote another format: compiled now.
    GBytes* source = g_bytes_new(lookup->rules.data(), lookup->rules.size());
    Lookup* pending = lookup.release();
    webkit_user_content_filter_store_save(
        pending->store, pending->identifier.c_str(), source, nullptr, &compiled, pending);
    g_bytes_unref(source);
}

} // namespace

void compile_network_filter(const std::string& rules, const std::string& folder, Done done)
{
    gchar* digest = g_compute_checksum_for_data(
        G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(rules.data()), rules.size());
    auto* lookup = new Lookup{webkit_user_content_filter_store_new(folder.c_str()),
        std::string(kFilterPrefix) + digest, rules, std::move(done)};
    g_free(digest);
    webkit_user_content_filter_store_load(
        lookup->store, lookup->identifier.c_str(), nullptr, &loaded, lookup);
}

} // namespace pirm
