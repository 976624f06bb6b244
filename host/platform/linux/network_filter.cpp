#include "platform/linux/network_filter.h"

#include <iostream>
#include <memory>
#include <webkit2/webkit2.h>

namespace pirm {
namespace {

using Done = std::function<void(Result<WebKitUserContentFilter*>)>;

constexpr std::string_view kFilterPrefix = "network-";

// What one start does with the stores: find the rules compiled by an earlier start, or compile
// them, in each folder in turn. The identifier names the rules' text, so rules that changed are
// never taken from a store.
struct Lookup {
    std::vector<std::string> folders;
    std::size_t at = 0; // the folder whose store is open
    WebKitUserContentFilterStore* store = nullptr;
    std::string identifier;
    std::string rules;
    Done done;
    std::string failures; // each folder given up so far, and why

    ~Lookup()
    {
        if (store)
            g_object_unref(store);
    }
};

void look_in_next_folder(std::unique_ptr<Lookup> lookup);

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

void found(std::unique_ptr<Lookup> lookup, WebKitUserContentFilter* filter)
{
    // One write: standard error is unbuffered, and a reader must not see half the line.
    if (!lookup->failures.empty())
        std::cerr << ("the web view's network rules could not be compiled " + lookup->failures
            + "; they are compiled in " + lookup->folders[lookup->at] + " instead\n");
    lookup->done(filter);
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
        if (!lookup->failures.empty())
            lookup->failures += ", nor ";
        lookup->failures += "in " + lookup->folders[lookup->at] + " (" + reason + ")";
        ++lookup->at;
        look_in_next_folder(std::move(lookup));
        return;
    }
    remove_other_filters(lookup->store, lookup->identifier);
    found(std::move(lookup), filter);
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
        found(std::move(lookup), filter);
        return;
    }
    // Not compiled yet, or by a WebKit that wrote another format: compiled now.
    GBytes* source = g_bytes_new(lookup->rules.data(), lookup->rules.size());
    Lookup* pending = lookup.release();
    webkit_user_content_filter_store_save(
        pending->store, pending->identifier.c_str(), source, nullptr, &compiled, pending);
    g_bytes_unref(source);
}

void look_in_next_folder(std::unique_ptr<Lookup> lookup)
{
    if (lookup->at == lookup->folders.size()) {
        lookup->done(fail("the web view's network rules could not be compiled " + lookup->failures));
        return;
    }
    if (lookup->store)
        g_object_unref(lookup->store);
    lookup->store = webkit_user_content_filter_store_new(lookup->folders[lookup->at].c_str());
    Lookup* pending = lookup.release();
    webkit_user_content_filter_store_load(
        pending->store, pending->identifier.c_str(), nullptr, &loaded, pending);
}

} // namespace

void compile_network_filter(const std::string& rules, std::vector<std::string> folders, Done done)
{
    gchar* digest = g_compute_checksum_for_data(
        G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(rules.data()), rules.size());
    auto lookup = std::make_unique<Lookup>();
    lookup->folders = std::move(folders);
    lookup->identifier = std::string(kFilterPrefix) + digest;
    lookup->rules = rules;
    lookup->done = std::move(done);
    g_free(digest);
    look_in_next_folder(std::move(lookup));
}

} // namespace pirm
