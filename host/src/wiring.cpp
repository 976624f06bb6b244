#include "src/wiring.h"

#include "context/app_origin.h"
#include "migrations/migration.h"
#include "services/app/app_service.h"
#include "services/credentials/credentials_service.h"
#include "services/deep_link/deep_link_service.h"
#include "services/deep_link/second_launch.h"
#include "services/deep_link/start_up_hook.h"
#include "services/event/event_service.h"
#include "services/fs/fs_service.h"
#include "services/image/image_service.h"
#include "services/opener/opener_service.h"
#include "services/path/path_service.h"
#include "services/resources/resources_service.h"
#include "services/single_instance/process_launch.h"
#include "services/single_instance/single_instance_service.h"
#include "services/sql/sql_service.h"
#include "services/window/webview_service.h"
#include "services/window/window_service.h"
#include "src/command_router.h"

#include <iostream>
#include <memory>

namespace pirm {
namespace {

// What the shell's services give the host's: the resource table, where the host's services keep
// what the page holds open, and the event listeners of the pages.
struct ShellParts {
    ResourceTable& resources;
    EventService& event_listeners;
};

// The shell's own services, which come first: path, event, window, webview, app, resources,
// image. The program has no menu and no tray, so it registers no service for either group:
// their granted keys are answered "Command {command} not found".
ShellParts register_shell_services(ServiceList& services, EventSink& events, Platform& platform)
{
    ShellPorts ports = platform.shell_ports();
    services.add(std::make_unique<PathService>());

    auto event_service = std::make_unique<EventService>(
        [&platform](std::string_view window, std::uint64_t callback, const Json& message) {
            platform.call_page(window, callback, message);
        });
    EventService& event_listeners = *event_service;
    events = [&event_listeners](
                 std::string_view event, const Json& payload) { event_listeners.emit(event, payload); };
    services.add(std::move(event_service));

    services.add(std::make_unique<WindowService>(ports.windows));
    services.add(std::make_unique<WebviewService>(ports.windows));
    services.add(std::make_unique<AppService>());
    auto resources = std::make_unique<ResourcesService>();
    ResourceTable& table = resources->table();
    services.add(std::move(resources));
    services.add(std::make_unique<ImageService>(table, ports.images));
    return {table, event_listeners};
}

// The host's services, after the shell's, in this order: fs, sql (with the migration list under
// "sqlite:app.db", migrated while the web view starts), opener, single-instance, deep-link, and the
// credential store, which keeps the cloud sign-in. The hook registers the deep-link schemes.
// Answers the SQL service.
sql::SqlService& register_host_services(
    ServiceList& services, ResourceTable& resources, StartupHook& hook, Platform& platform)
{
    services.add(std::make_unique<FsService>(resources));
    auto sql_service = std::make_unique<sql::SqlService>(
        sql::MigrationLists{{"sqlite:app.db", load_migrations()}}, sql::PoolOptions{}, true);
    sql::SqlService& sql = *sql_service;
    services.add(std::move(sql_service));
    auto opener = std::make_unique<OpenerService>(platform.shell_ports().launcher);
    platform.add_page_script(std::string(opener->page_script()));
    services.add(std::move(opener));

    // A launch's own link is taken when deep links start; a later launch's, when it is handed over.
    auto deep_link = std::make_unique<DeepLinkService>(launch_arguments());
    DeepLinkService* links = deep_link.get();
    services.add(
        std::make_unique<SingleInstanceService>(HandOver{launch_working_directory(), launch_arguments()},
            [links](const HandOver& hand_over) { on_second_launch(links, hand_over, std::cout); }));
    services.add(std::move(deep_link));
    services.add(std::make_unique<CredentialsService>(
        platform.shell_ports().credentials, std::set<std::string, std::less<>>{"google_token"}));
    hook = [links](ServiceHost& host) {
        start_up_hook(*links, host, std::cerr);
        return Result<>();
    };
    return sql;
}

// Every call is checked against the context's permission manifest and goes to the service of
// its group.
CallHandler check_and_route(const AppContext& context, ServiceList& services)
{
    auto router = std::make_shared<CommandRouter>(context.permissions,
        AppOrigin{std::string(kAppScheme), std::string(kAppHost), {std::string(kAppScheme)}},
        [&services](std::string_view group) { return services.find(group); });
    return [router](BridgeCall call, Reply reply) { router->handle(std::move(call), std::move(reply)); };
}

} // namespace

StartupPlan wire(Platform& platform, const GoogleSettings& google)
{
    StartupPlan plan;
    // The page talks to the drive itself; nothing else on the network is its business.
    platform.add_page_script(google_settings_script(google));
    platform.limit_network({google.api_host});
    ShellParts shell = register_shell_services(plan.services, plan.events, platform);
    sql::SqlService& sql = register_host_services(plan.services, shell.resources, plan.hook, platform);
    // A page that went away leaves its listeners and its calls to nobody: the next page's load and
    // writes must not wait behind them.
    platform.watch_pages([&events = shell.event_listeners, &sql](std::string_view window) {
        events.forget_window(window);
        sql.page_replaced(window);
    });
    plan.calls = &check_and_route;
    return plan;
}

} // namespace pirm
