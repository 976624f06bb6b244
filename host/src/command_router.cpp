/*
 * Turns a page's command call into a service invocation or a refusal. For each call, handle asks
 * route for the target; route checks the key's prefix, then the manifest, then whether the service
 * knows the command, and the first step that fails supplies the error text. Because permission
 * comes before the lookup, a refused call gets the same answer whether or not its command exists.
 */
#include "src/command_router.h"

#include <exception>
#include <memory>
#include <utility>

namespace pirm {
namespace {

constexpr std::string_view plugin_prefix = "plugin:";

// Guards the page against a service that throws after answering, or answers twice.
Reply once(Reply reply)
{
    // Both lambdas and all copies of the returned Reply share this flag, so an answer through one
    // silences the other.
    auto answered = std::make_shared<bool>(false);
    auto inner = std::make_shared<Reply>(std::move(reply));
    return Reply(
        [answered, inner](Result<Json> result) {
            if (std::exchange(*answered, true))
                return;
            (*inner)(std::move(result));
        },
        [answered, inner](std::string json) {
            if (std::exchange(*answered, true))
                return;
            inner->with_json_text(std::move(json));
        });
}

} // namespace

CommandRouter::CommandRouter(const PermissionManifest& manifest, AppOrigin origin, FindService find_service)
    : manifest_(manifest)
    , origin_(std::move(origin))
    , find_service_(std::move(find_service))
{
}

Result<CommandRouter::Route> CommandRouter::route(const BridgeCall& call) const
{
    // The program defines no commands of its own, so a key outside the services' namespace
    // is never checked against the manifest: nothing answers it.
    if (!call.key.starts_with(plugin_prefix))
        return fail("Command " + call.key + " not found");

    std::string_view name = std::string_view(call.key).substr(plugin_prefix.size());
    auto bar = name.find('|');
    std::string_view group = name.substr(0, bar);
    // "plugin:window|title" gives the group "window" and the command "title". Without a bar the
    // whole name is the group and the command is empty.
    std::string_view command = bar == std::string_view::npos ? std::string_view() : name.substr(bar + 1);

    CallOrigin origin{classify_origin(call.page_url, origin_), call.page_url};
    if (manifest_.resolve(call.key, call.window, call.webview, origin).empty())
        return fail("Command " + call.key + " not allowed by ACL");

    Service* service = find_service_(group);
    if (service == nullptr || !service->has_command(command))
        return fail("Command " + std::string(command) + " not found");
    return Route{service, std::string(command)};
}

void CommandRouter::handle(BridgeCall call, Reply reply) const
{
    auto target = route(call);
    if (!target) {
        reply(tl::unexpected(std::move(target.error())));
        return;
    }
    // A copy goes into the invocation while this one stays here, so the catch below can still
    // answer.
    Reply answer = once(std::move(reply));
    try {
        target->service->invoke(
            Invocation{std::move(target->command), std::move(call.args), std::move(call.window), answer});
    } catch (const std::exception& error) {
        answer(fail(error.what()));
    }
}

} // namespace pirm
