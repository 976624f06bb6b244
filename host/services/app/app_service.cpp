/*
 * Fills a command table with queries that each return one field of a stored information record,
 * plus two listener commands that can only fail. The table is built in the constructor, but the
 * record arrives in init, so queries give real values only after init has run.
 */
#include "services/app/app_service.h"

#include "services/args.h"
#include "services/service_host.h"

namespace pirm {
namespace {

// Never succeeds: a missing or mistyped event name gets the argument error, any other name is
// echoed back as unknown.
Result<Json> no_app_event(const Invocation& call)
{
    auto event = string_arg(call.args, "event");
    if (!event)
        return tl::unexpected(event.error());
    return fail("unknown application event: " + *event);
}

} // namespace

AppService::AppService()
    : CommandTable("app")
{
    // The handlers capture this and read info_ when called, which is why they can be added before
    // init fills it.
    add("name", [this](const Invocation&) -> Result<Json> { return info_.name; });
    add("version", [this](const Invocation&) -> Result<Json> { return info_.version; });
    add("identifier", [this](const Invocation&) -> Result<Json> { return info_.identifier; });
    add("shell_version", [this](const Invocation&) -> Result<Json> { return info_.shell_version; });
    add("bundle_type", [this](const Invocation&) -> Result<Json> { return info_.bundle_type; });
    add("register_listener", no_app_event);
    add("remove_listener", no_app_event);
}

Result<> AppService::init(const Json&, ServiceHost& host)
{
    info_ = app_information(host.context());
    return {};
}

} // namespace pirm
