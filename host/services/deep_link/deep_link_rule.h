#pragma once

#include "services/service.h"

#include <optional>
#include <string>
#include <vector>

namespace pirm {

// The deep-link service's configuration entry: {"desktop": {"schemes": ["pirm"]}}.
struct DeepLinkConfig {
    std::vector<std::string> schemes;
};

// An empty entry means no deep-link configuration; a malformed one is an error.
Result<std::optional<DeepLinkConfig>> parse_deep_link_config(const Json& entry);

// The link that a launch's argument list (the program path first) carries: its only argument
// when it parses as an absolute URL of one of the schemes, as the URL parser serialises it.
std::optional<std::string> deep_link_of(
    const std::vector<std::string>& arguments, const DeepLinkConfig& config);

} // namespace pirm
