/*
 * Hands addresses and files to the system through the launcher, after checking them. open_url asks
 * the scope that init() builds from the manifest, while reveal_item_in_dir looks only at the path
 * itself. A refusal is answered as an error and the launcher is not called.
 */
#include "services/opener/opener_service.h"

#include "context/app_context.h"
#include "services/args.h"
#include "services/opener/opener_script.h"
#include "services/service_host.h"

#include <filesystem>
#include <utility>

namespace pirm {

OpenerService::OpenerService(UrlLauncher& launcher)
    : CommandTable("opener")
    , launcher_(launcher)
{
    add("open_url", [this](const Invocation& call) { return open_url(call); });
    add("reveal_item_in_dir", [this](const Invocation& call) { return reveal_item_in_dir(call); });
}

Result<> OpenerService::init(const Json&, ServiceHost& host)
{
    const Scope* scope = host.context().permissions.global_scope("opener");
    scope_.emplace(scope != nullptr ? *scope : Scope{});
    return {};
}

std::string_view OpenerService::page_script() const
{
    return opener_click_script();
}

Result<Json> OpenerService::open_url(const Invocation& call)
{
    auto url = string_arg(call.args, "url");
    auto with = optional_string_arg(call.args, "with");
    if (!url)
        return tl::unexpected(url.error());
    if (!with)
        return tl::unexpected(with.error());
    // Before init there is no scope, and every address is refused.
    if (!scope_ || !scope_->allows(*url, *with))
        return fail("Not allowed to open url " + *url);
    return launcher_.open_url(*url).map([] { return Json(); });
}

Result<Json> OpenerService::reveal_item_in_dir(const Invocation& call)
{
    auto path = string_arg(call.args, "path");
    if (!path)
        return tl::unexpected(path.error());
    std::error_code error;
    // A relative path would depend on the process's working directory, so it is refused. The
    // error_code form of exists keeps a failed lookup from throwing.
    if (!std::filesystem::path(*path).is_absolute() || !std::filesystem::exists(*path, error))
        return fail("no such file: " + *path);
    return launcher_.reveal(*path).map([] { return Json(); });
}

} // namespace pirm
