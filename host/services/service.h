#pragma once

#include "src/error.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace pirm {

// Members keep the order they were added in, as in the page's JSON: a result row's
// members follow the order of its columns.
using Json = nlohmann::ordered_json;

// Answers one command call; called exactly once, on the main thread.
using Reply = std::function<void(Result<Json>)>;

class ServiceHost;

// One command call that passed the permission check, handed to the service of its group.
struct Invocation {
    std::string command; // the part of the key after "|"
    Json args;           // the argument record as the page sent it
    std::string window;  // label of the calling window
    Reply reply;
};

// A service of the shell or of the host. Its name is its command group ("plugin:<name>|...").
class Service {
public:
    virtual ~Service() = default;

    virtual std::string_view name() const = 0;

    // Called once on the main thread, in service-list order, with the configuration entry
    // of the service (an empty object for all but "deep-link").
    virtual Result<> init(const Json& config, ServiceHost& host)
    {
        (void)config;
        (void)host;
        return {};
    }

    // Whether the service answers this command name at all; the caller refuses the rest
    // with "Command {command} not found".
    virtual bool has_command(std::string_view command) const = 0;

    // Runs a command the service has; the reply may come later, from any thread through
    // ServiceHost::dispatch.
    virtual void invoke(Invocation call) = 0;

    // The application is exiting: release what the service holds. Called in list order.
    virtual void on_exit() {}
};

} // namespace pirm
