#include "src/wiring.h"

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
// "sqlite:app.db"), opener, single-instance, deep-link.
void register_host_services(ServiceList& services, Platform& platform)
{
    (void)services;
    (void)platform;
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
    register_host_services(plan.services, platform);
    plan.calls = &answer_unknown_commands;
    return plan;
}

} // namespace pirm
