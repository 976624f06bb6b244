#pragma once

#include "services/service.h"

#include <optional>
#include <string>

namespace pirm::testing {

// Runs one command of a service that answers at once, and returns its answer.
inline Result<Json> call(Service& service, const std::string& command, Json args = Json::object(),
    const std::string& window = "main")
{
    std::optional<Result<Json>> answer;
    service.invoke(
        Invocation{command, std::move(args), window, [&](Result<Json> result) { answer = result; }});
    if (!answer)
        return fail("no answer");
    return *answer;
}

} // namespace pirm::testing
