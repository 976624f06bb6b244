/*
 * Decides whether an address may be opened by matching it against the deny and allow patterns.
 */
#include "services/opener/opener_scope.h"

#include "src/wildcard.h"

#include <algorithm>
#include <utility>

namespace pirm {

OpenerScope::OpenerScope(Scope scope)
    : scope_(std::move(scope))
{
}

bool OpenerScope::allows(std::string_view url, const std::optional<std::string>& with) const
{
    auto matches = [url](const Json& value) {
        return value.is_object() && value.contains("url") && value["url"].is_string()
            && wildcard_match(value["url"].get<std::string>(), url);
    };
    // A deny match outweighs any allow match, and an address that matches neither list is refused.
    // Malformed scope values match nothing.
    return !with && std::none_of(scope_.deny.begin(), scope_.deny.end(), matches)
        && std::any_of(scope_.allow.begin(), scope_.allow.end(), matches);
}

} // namespace pirm
