#include "context/app_context.h"

namespace pirm {

AppContext build_app_context()
{
    AppContext context;
    context.config = make_app_config();
    context.package = {"pirm", {0, 1, 0}};
    context.default_window_icon = {kWindowIconSize, kWindowIconSize, embedded_window_icon()};
    context.bundle = &embedded_bundle();
    context.script_hashes = embedded_script_hashes();
    context.permissions = build_permission_manifest();
    return context;
}

AppInformation app_information(const AppContext& context)
{
    return {
        context.config.product_name,
        context.config.version.text(),
        context.config.identifier,
        // The shell is part of this program, so its version is the program's own.
        context.package.version.text(),
        nullptr,
    };
}

} // namespace pirm
