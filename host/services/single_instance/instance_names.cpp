/*
 * Derives the names and file paths that launches of one program share, by joining strings alone.
 */
#include "services/single_instance/instance_names.h"

namespace pirm {

InstanceNames instance_names(std::string_view identifier)
{
    const std::string id(identifier);
    return {id + "-sim", id + "-sic", id + "-siw"};
}

InstancePaths instance_paths(const InstanceNames& names, std::string_view runtime_dir)
{
    std::string dir(runtime_dir);
    // An empty folder gets no slash, so the results stay relative paths.
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return {dir + names.mutex + ".lock", dir + names.window_class + ".sock"};
}

} // namespace pirm
