#pragma once

#include "services/credentials/credential_store.h"
#include "services/service.h"
#include "services/sql/work_queue.h"

#include <set>
#include <string>
#include <string_view>

namespace pirm {

// The page's access to the records it may keep in the user's credential store: "read" answers a
// record's text or null, "write" keeps a text, "remove" removes a record. Each call names its
// record (`name`); only the names given at construction are served. The store is called on a
// worker thread of its own, one call after another in the order they came, so that a store that
// waits (a locked keyring asking the user) never holds up the window.
class CredentialsService : public Service {
public:
    CredentialsService(CredentialStore& store, std::set<std::string, std::less<>> names);

    std::string_view name() const override { return "credentials"; }
    Result<> init(const Json& config, ServiceHost& host) override;
    bool has_command(std::string_view command) const override;
    void invoke(Invocation call) override;
    void on_exit() override;

private:
    Result<Json> run(const std::string& command, const Json& args);

    CredentialStore& store_;
    std::set<std::string, std::less<>> names_;
    ServiceHost* host_ = nullptr;
    sql::WorkQueue worker_{1};
};

} // namespace pirm
