#pragma once

#include "services/credentials/credential_store.h"

typedef struct _GCancellable GCancellable;

namespace pirm {

// The current user's Secret Service (the desktop keyring) through libsecret. Each record is one
// item of the default collection, labelled with its name and found by the attribute "name".
// Its calls wait for the service, so they are made from a worker thread, never the main thread.
class SecretServiceStore final : public CredentialStore {
public:
    SecretServiceStore();
    ~SecretServiceStore() override;
    SecretServiceStore(const SecretServiceStore&) = delete;
    SecretServiceStore& operator=(const SecretServiceStore&) = delete;

    Result<std::optional<std::string>> read(const std::string& name) override;
    Result<> write(const std::string& name, const std::string& secret) override;
    Result<> remove(const std::string& name) override;
    void cancel() override;

private:
    GCancellable* cancellable_;
};

} // namespace pirm
