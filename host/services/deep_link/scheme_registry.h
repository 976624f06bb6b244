#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pirm {

// One string value of the Windows registry below HKEY_CURRENT_USER.
struct RegistryValue {
    std::string key;
    std::string name; // empty for the key's default value
    std::string data;
};

// The values that make the executable the current user's handler of a URL scheme on Windows,
// in the order they are written.
std::vector<RegistryValue> scheme_registry_values(
    std::string_view identifier, std::string_view scheme, std::string_view executable);

// The executable's path as the registry names it: without the extended-length prefix "\\?\"
// when the rest is a drive path that stays valid without it, else unchanged.
std::string registry_executable_path(std::string_view path);

} // namespace pirm
