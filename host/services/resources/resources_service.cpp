/*
 * Checks resource numbers sent by the page and closes the matching entries of the table that other
 * services share.
 */
#include "services/resources/resources_service.h"

#include "services/args.h"

#include <limits>

namespace pirm {

Result<ResourceId> resource_id_arg(const Json& args)
{
    auto rid = integer_arg(args, "rid");
    if (!rid)
        return tl::unexpected(rid.error());
    // Must precede the cast, which would wrap: 4294967297 would become 1 and name a different
    // resource.
    if (*rid < 0 || *rid > std::numeric_limits<ResourceId>::max())
        return fail("resource id " + std::to_string(*rid) + " is invalid");
    return static_cast<ResourceId>(*rid);
}

ResourcesService::ResourcesService()
    : CommandTable("resources")
{
    add("close", [this](const Invocation& call) -> Result<Json> {
        auto rid = resource_id_arg(call.args);
        if (!rid)
            return tl::unexpected(rid.error());
        // Success answers with JSON null.
        return table_.close(*rid).map([] { return Json(); });
    });
}

void ResourcesService::on_exit()
{
    table_.close_all();
}

} // namespace pirm
