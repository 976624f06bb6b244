#pragma once

#include <string>
#include <string_view>

namespace pirm {

// The names by which launches of one program find each other, made from its identifier.
struct InstanceNames {
    std::string mutex;        // "{identifier}-sim": the lock that the first instance holds
    std::string window_class; // "{identifier}-sic": the channel that receives hand-overs
    std::string window_title; // "{identifier}-siw"
};

InstanceNames instance_names(std::string_view identifier);

// Where the lock file and the hand-over socket live inside the runtime folder.
struct InstancePaths {
    std::string lock;
    std::string socket;
};

InstancePaths instance_paths(const InstanceNames& names, std::string_view runtime_dir);

} // namespace pirm
