#include "context/network_rules.h"

#include "context/app_config.h"

#include <nlohmann/json.hpp>

namespace pirm {
namespace {

// Allows what begins with `prefix`, a regular expression.
nlohmann::json allow(std::string_view prefix)
{
    std::string pattern = "^";
    pattern += prefix;
    return {{"trigger", {{"url-filter", pattern}}}, {"action", {{"type", "ignore-previous-rules"}}}};
}

} // namespace

std::string literal_pattern(std::string_view text)
{
    std::string pattern;
    for (char c : text) {
        if (std::string_view(".*+?()[]{}|^$\\").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

std::string network_rules(const std::vector<std::string>& origins)
{
    nlohmann::json rules = nlohmann::json::array();
    rules.push_back({{"trigger", {{"url-filter", ".*"}}}, {"action", {{"type", "block"}}}});
    rules.push_back(allow(literal_pattern(std::string(kAppOrigin) + "/")));
    // Category icons are data addresses; blob and about addresses never leave the page.
    for (const char* scheme : {"data:", "blob:", "about:"})
        rules.push_back(allow(scheme));
    for (const std::string& origin : origins)
        rules.push_back(allow(literal_pattern(origin + "/")));
    return rules.dump();
}

} // namespace pirm
