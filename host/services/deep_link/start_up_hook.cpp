/*
 * Registers the running executable for the configured schemes and reports a failure on err instead
 * of returning it, so the caller carries on.
 */
#include "services/deep_link/start_up_hook.h"

#include "context/app_context.h"
#include "services/deep_link/deep_link_service.h"
#include "services/deep_link/scheme_registration.h"
#include "services/service_host.h"
#include "services/single_instance/process_launch.h"

namespace pirm {

void start_up_hook(const DeepLinkService& deep_link, ServiceHost& host, std::ostream& err)
{
    // The lambda below dereferences the configuration, so this check must come first.
    if (!deep_link.config())
        return;
    const AppConfig& config = host.context().config;
    // The registration runs only if the path was found; otherwise that error passes through to the
    // same message below.
    auto registered = executable_path().and_then([&](const std::string& executable) {
        const SchemeHandler handler{
            config.identifier, config.product_name, executable, deep_link.config()->schemes};
        return register_url_schemes(handler, host.folders().data_home, host.folders().config_home);
    });
    // One write: standard error is unbuffered, and a reader must not see half the line.
    if (!registered)
        err << ("cannot register this program as the handler of its links: " + registered.error().message
            + "; links will not reach it\n");
}

} // namespace pirm
