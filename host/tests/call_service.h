#pragma once

#include "context/app_context.h"
#include "services/service.h"
#include "services/service_host.h"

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

// The program's own context, with folders a test chooses.
class ProgramServiceHost : public ServiceHost {
public:
    AppContext app = build_app_context();
    Folders user_folders{
        "/home/u", "/home/u/.local/share", "/home/u/.config", "/run/user/1", "/home/u/Downloads"};

    void dispatch(std::function<void()> fn) override { fn(); }
    void emit(std::string_view, const Json&) override {}
    const AppContext& context() const override { return app; }
    const Folders& folders() const override { return user_folders; }
};

// Initialises a service as start-up does, with an empty configuration.
template <typename S>
S& initialised(S& service, ServiceHost& host)
{
    Result<> ready = service.init(Json::object(), host);
    if (!ready)
        throw std::runtime_error(ready.error().message);
    return service;
}

} // namespace pirm::testing
