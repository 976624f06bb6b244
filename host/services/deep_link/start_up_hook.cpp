#include "services/deep_link/start_up_hook.h"

#include "services/deep_link/deep_link_service.h"
#include "services/deep_link/scheme_registration.h"
#include "services/single_instance/process_launch.h"

namespace pirm {

Result<> start_up_hook(const DeepLinkService& deep_link, const std::string& identifier, const std::string& name,
    const Folders& folders)
{
    if (!deep_link.config())
        return {};
    auto executable = executable_path();
    if (!executable)
        return tl::unexpected(executable.error());
    const SchemeHandler handler {identifier, name, *executable, deep_link.config()->schemes};
    return register_url_schemes(handler, folders.data_home, folders.config_home);
}

} // namespace pirm
