#pragma once

#include "context/app_origin.h"
#include "context/permission_manifest.h"
#include "services/service.h"
#include "src/bridge_call.h"

#include <functional>
#include <string>
#include <string_view>

namespace pirm {

// The permission check of every call from a page, and its hand-over to the service of its
// group. Runs on the main thread.
class CommandRouter {
public:
    // Finds the registered service of a command group, or nullptr.
    using FindService = std::function<Service*(std::string_view group)>;

    CommandRouter(const PermissionManifest& manifest, AppOrigin origin, FindService find_service);

    struct Route {
        Service* service;
        std::string command;
    };

    // The service and command name a call goes to, or the refusal text the page receives.
    Result<Route> route(const BridgeCall& call) const;

    // Checks the call and runs it; `reply` is called exactly once, with the answer or the refusal.
    void handle(BridgeCall call, Reply reply) const;

private:
    const PermissionManifest& manifest_;
    AppOrigin origin_;
    FindService find_service_;
};

} // namespace pirm
