#include "src/wiring.h"

#include "services/deep_link/deep_link_service.h"
#include "services/deep_link/second_launch.h"
#include "services/deep_link/start_up_hook.h"
#include "services/single_instance/process_launch.h"
#include "services/single_instance/single_instance_service.h"

#include <iostream>

namespace pirm {
namespace {

// The shell's own services, which come first: path, event, window, webview, app, resources,
// image, menu. The event service also sets where ServiceHost::emit sends events.
void register_shell_services(ServiceList& services, EventSink& events, Platform& platform)
{
    (void)services;
    (void)events;
    (void)platform;
}

// The host's services, after the shell's, in this order: fs, sql (with the migration list under
// "sqlite:app.db"), opener, single-instance, deep-link. The hook registers the deep-link schemes.
void register_host_services(ServiceList& services, StartupHook& hook, Platform& platform)
{
    (void)platform;

    // A launch's own link is taken when deep links start; a later launch's, when it is handed over.
    auto deep_link = std::make_unique<DeepLinkService>(launch_arguments());
    DeepLinkService* links = deep_link.get();
    services.add(
        std::make_unique<SingleInstanceService>(HandOver{launch_working_directory(), launch_arguments()},
            [links](const HandOver& hand_over) { on_second_launch(links, hand_over, std::cout); }));
    services.add(std::move(deep_link));
    hook = [links](ServiceHost& host) { return start_up_hook(*links, host); };
}

// Until the command check and router are wired in, the host knows no command key.
CallHandler answer_unknown_commands(const AppContext&, ServiceList&)
{
    return [](BridgeCall call, Reply reply) { reply(fail("Command " + call.key + " not found")); };
}

} // namespace

StartupPlan wire(Platform& platform)
{
    StartupPlan plan;
    register_shell_services(plan.services, plan.events, platform);
    register_host_services(plan.services, plan.hook, platform);
    plan.calls = &answer_unknown_commands;
    return plan;
}

} // namespace pirm
