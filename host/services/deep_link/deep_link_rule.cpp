/*
 * Decides which launch arguments count as deep links. One function turns the configuration entry
 * into a list of accepted schemes, rejecting the whole entry if one scheme is bad; the other tests
 * an argument list against that list. Both sides use lower-case schemes, so a plain string
 * comparison is enough.
 */
#include "services/deep_link/deep_link_rule.h"

#include "services/deep_link/url.h"

#include <algorithm>

namespace pirm {

namespace {

// A scheme as URLs spell it after parsing: a lower-case letter, then lower-case letters,
// digits, "+", "-" or ".". Anything else could never match, and would break the desktop
// entry and mimeapps.list lines that name it.
bool is_valid_scheme(const std::string& scheme)
{
    // An empty string is refused first, since front() needs at least one character. "a+b" passes;
    // "1ab" and "Ab" do not.
    if (scheme.empty() || scheme.front() < 'a' || scheme.front() > 'z')
        return false;
    return std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
}

} // namespace

Result<std::optional<DeepLinkConfig>> parse_deep_link_config(const Json& entry)
{
    // No configuration is different from an empty list: {} gives nothing, while {"desktop": {}}
    // gives a configuration that matches no link.
    if (entry.is_null() || (entry.is_object() && entry.empty()))
        return std::optional<DeepLinkConfig>();
    const auto invalid
        = [](const std::string& why) { return fail("invalid deep-link configuration: " + why); };
    if (!entry.is_object() || !entry.contains("desktop") || !entry["desktop"].is_object())
        return invalid("expected {\"desktop\": {\"schemes\": [...]}}");
    const Json& schemes = entry["desktop"].value("schemes", Json::array());
    if (!schemes.is_array())
        return invalid("\"schemes\" must be a list");
    DeepLinkConfig config;
    for (const Json& scheme : schemes) {
        if (!scheme.is_string() || !is_valid_scheme(scheme.get<std::string>()))
            return invalid("not a lower-case URL scheme: " + scheme.dump());
        // Runs after the syntax check because a scheme such as "https" is well formed and would
        // otherwise be accepted.
        if (is_special_scheme(scheme.get<std::string>()))
            return invalid("the web scheme " + scheme.get<std::string>() + " cannot be a deep-link scheme");
        config.schemes.push_back(scheme.get<std::string>());
    }
    return std::optional<DeepLinkConfig>(std::move(config));
}

std::optional<std::string> deep_link_of(
    const std::vector<std::string>& arguments, const DeepLinkConfig& config)
{
    // Exactly one argument after the program path: with "pirm:x" alone the link is taken, but with
    // a further option beside it the launch carries none.
    if (arguments.size() != 2)
        return std::nullopt;
    auto url = parse_absolute_url(arguments[1]);
    if (!url)
        return std::nullopt;
    if (std::find(config.schemes.begin(), config.schemes.end(), url->scheme) == config.schemes.end())
        return std::nullopt;
    // Returns the parser's spelling, which can differ from the argument as typed, for instance in
    // the case of the scheme.
    return url->href();
}

} // namespace pirm
