#include "services/deep_link/start_up_hook.h"

#include "context/app_context.h"
#include "services/deep_link/deep_link_service.h"
#include "services/deep_link/scheme_registration.h"
#include "services/service_host.h"
#include "services/single_instance/process_launch.h"

namespace pirm {

Result<> start_up_hook(const DeepLinkService& deep_link, ServiceHost& host)
{
    if (!deep_link.config())
        return {};
    auto executable = executable_path();
    if (!executable)
        return tl::unexpected(executable.error());
    const AppConfig& config = host.context().config;
    const SchemeHandler handler{
        config.identifier, config.product_name, *executable, deep_link.config()->schemes};
    return register_url_schemes(handler, host.folders().data_home, host.folders().config_home);
}

} // namespace pirm
