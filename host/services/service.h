#pragma once

#include "src/error.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>

namespace pirm {

// Members keep the order they were added in, as in the page's JSON: a result row's
// members follow the order of its columns.
using Json = nlohmann::ordered_json;

// Answers one command call, on the main thread; the caller takes the first answer only. A
// service that already holds its answer's value as JSON text (rows written straight from
// SQLite) answers with the text: a caller that reads text (the page's bridge) takes it as it
// is, any other caller gets it read back into a value.
class Reply {
public:
    using Value = std::function<void(Result<Json>)>;
    using Text = std::function<void(std::string json)>;

    Reply() = default;
    Reply(std::nullptr_t) {}
    template <typename F>
    requires(std::is_invocable_v<F&, Result<Json>> && !std::is_same_v<std::remove_cvref_t<F>, Reply>)
        Reply(F value)
        : value_(std::move(value))
    {
    }
    Reply(Value value, Text text)
        : value_(std::move(value))
        , text_(std::move(text))
    {
    }

    void operator()(Result<Json> answer) const { value_(std::move(answer)); }

    // Answers with a value written as JSON text.
    void with_json_text(std::string json) const
    {
        if (text_) {
            text_(std::move(json));
        } else {
            value_(Json::parse(json));
        }
    }

    explicit operator bool() const { return static_cast<bool>(value_); }

private:
    Value value_;
    Text text_;
};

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
