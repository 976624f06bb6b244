/*
 * Keeps named secrets in the desktop keyring through libsecret's blocking calls. Reading, writing
 * and removing share one schema, which decides how an item is found again, and one cancellable,
 * which lets another thread end a call that is waiting. Failures pass through a single function
 * that takes over the GError and words it for the user.
 */
#include "platform/linux/secret_service_store.h"

#include <libsecret/secret.h>

#include <memory>

namespace pirm {
namespace {

// Built once, on first use, and handed out by address, so it has to outlive every libsecret call;
// hence the static.
const SecretSchema* record_schema()
{
    static const SecretSchema schema = [] {
        SecretSchema made{}; // libsecret's reserved members stay zero
        made.name = "com.user.pirm.Credential";
        made.flags = SECRET_SCHEMA_NONE;
        // The zeroed entry after this one ends the attribute list.
        made.attributes[0] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &schema;
}

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

// The user learns whether there is a store at all, or what the store said; never the secret.
tl::unexpected<Error> store_failure(GError* raw, const char* doing, const std::string& name)
{
    // Takes ownership of the error, so callers must not free it; null is allowed and gives the
    // fallback text.
    std::unique_ptr<GError, GErrorFree> error(raw);
    const std::string detail = error ? error->message : "no reason given";
    // Cancellation also belongs to the G_IO_ERROR domain, so it must be tested before the domain
    // check below, which would report it as an unreachable service.
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return fail("the credential store was not asked: the program is exiting");
    if (error
        && (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR || error->domain == G_SPAWN_ERROR))
        return fail(
            "No credential store is available: the Secret Service could not be reached (" + detail + ")");
    return fail(
        std::string("The credential store could not ") + doing + " the record \"" + name + "\": " + detail);
}

} // namespace

SecretServiceStore::SecretServiceStore()
    : cancellable_(g_cancellable_new())
{
}

SecretServiceStore::~SecretServiceStore()
{
    g_object_unref(cancellable_);
}

Result<std::optional<std::string>> SecretServiceStore::read(const std::string& name)
{
    GError* error = nullptr;
    // A null result means either a failure or no such record; only error tells them apart, so it
    // is checked first.
    gchar* secret
        = secret_password_lookup_sync(record_schema(), cancellable_, &error, "name", name.c_str(), nullptr);
    if (error != nullptr)
        return store_failure(error, "read", name);
    if (secret == nullptr)
        return std::optional<std::string>();
    std::string text(secret);
    secret_password_free(secret); // wipes the copy libsecret made
    return std::optional<std::string>(std::move(text));
}

Result<> SecretServiceStore::write(const std::string& name, const std::string& secret)
{
    GError* error = nullptr;
    // The name serves twice: as the label a person sees and as the attribute that lookup and
    // removal match. Storing under an attribute already present replaces that item.
    gboolean stored = secret_password_store_sync(record_schema(), SECRET_COLLECTION_DEFAULT, name.c_str(),
        secret.c_str(), cancellable_, &error, "name", name.c_str(), nullptr);
    if (!stored)
        return store_failure(error, "keep", name);
    return {};
}

Result<> SecretServiceStore::remove(const std::string& name)
{
    GError* error = nullptr;
    // Answers false without an error when there was nothing to remove.
    secret_password_clear_sync(record_schema(), cancellable_, &error, "name", name.c_str(), nullptr);
    if (error != nullptr)
        return store_failure(error, "remove", name);
    return {};
}

void SecretServiceStore::cancel()
{
    // The cancellable is never reset, so later calls fail as well.
    g_cancellable_cancel(cancellable_);
}

} // namespace pirm
