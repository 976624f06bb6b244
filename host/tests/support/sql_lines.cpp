// The SQL service behind JSON lines, so that the front end's tests run against the real
// service: each request line {"id", "cmd", "args"} gets one answer line {"id", "ok"} or
// {"id", "error"}, possibly out of order. Databases live under $XDG_DATA_HOME/com.user.pirm.
#include "migrations/migration.h"
#include "services/json_depth.h"
#include "services/sql/command_args.h"
#include "services/sql/sql_service.h"
#include "tests/support/loop_host.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {

using pirm::Json;

constexpr std::size_t kMaxRequestNesting = pirm::sql::kMaxNesting + 3;

pirm::Folders folders_from_environment()
{
    pirm::Folders folders;
    const char* home = std::getenv("HOME");
    folders.home = home ? home : "";
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && data_home[0] == '/') {
        folders.data_home = data_home;
    } else if (!folders.home.empty()) {
        folders.data_home = folders.home + "/.local/share";
    }
    return folders;
}

void write_answer(const Json& id, const pirm::Result<Json>& result)
{
    Json line = {{"id", id}};
    if (result) {
        line["ok"] = *result;
    } else {
        line["error"] = result.error().message;
    }
    std::cout << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n' << std::flush;
}

// The same line for an answer the service wrote as JSON text.
void write_answer_text(const Json& id, const std::string& json)
{
    std::cout << R"({"id":)" << id.dump(-1, ' ', false, Json::error_handler_t::replace) << R"(,"ok":)" << json
              << "}\n"
              << std::flush;
}

class LineServer {
public:
    LineServer(pirm::Service& service, std::size_t& pending)
        : service_(service)
        , pending_(pending)
    {
    }

    void handle(const std::string& text)
    {
        if (text.find_first_not_of(" \t\r") == std::string::npos) {
            return;
        }
        // Reading, copying or writing a value walks it recursively: nesting beyond what a call of
        // the service may hold (the request, its arguments and their values) is refused unread.
        if (pirm::json_text_nests_deeper_than(text, kMaxRequestNesting)) {
            write_answer(nullptr,
                pirm::fail("invalid request: arrays and objects nest deeper than "
                    + std::to_string(kMaxRequestNesting) + " levels"));
            return;
        }
        const Json request = Json::parse(text, nullptr, false);
        if (request.is_discarded() || !request.is_object()) {
            write_answer(nullptr, pirm::fail("invalid request: expected one JSON object a line"));
            return;
        }
        const Json id = request.value("id", Json());
        const auto command = request.find("cmd");
        if (command == request.end() || !command->is_string()) {
            write_answer(id, pirm::fail("invalid request: \"cmd\" must be a string"));
            return;
        }
        const auto& name = command->get_ref<const std::string&>();
        if (!service_.has_command(name)) {
            write_answer(id, pirm::fail("Command " + name + " not found"));
            return;
        }
        ++pending_;
        std::size_t& pending = pending_;
        pirm::Reply reply(
            [id, &pending](pirm::Result<Json> result) {
                --pending;
                write_answer(id, result);
            },
            [id, &pending](std::string json) {
                --pending;
                write_answer_text(id, json);
            });
        service_.invoke(
            pirm::Invocation{name, request.value("args", Json::object()), "main", std::move(reply)});
    }

private:
    pirm::Service& service_;
    std::size_t& pending_;
};

} // namespace

int main()
{
    std::ios::sync_with_stdio(false);
    // The reader thread must not flush the output the main thread writes.
    std::cin.tie(nullptr);
    pirm::testing::LoopHost host(folders_from_environment());
    pirm::sql::SqlService service({{"sqlite:app.db", pirm::load_migrations()}});
    if (auto ready = service.init(Json::object(), host); !ready) {
        std::cerr << ready.error().message << '\n';
        return 1;
    }

    std::size_t pending = 0; // touched on the main thread only
    bool input_ended = false;
    LineServer server(service, pending);
    std::thread reader([&host, &server, &input_ended] {
        std::string line;
        while (std::getline(std::cin, line)) {
            host.dispatch([&server, line] { server.handle(line); });
        }
        host.dispatch([&input_ended] { input_ended = true; });
    });
    host.run_until([&] { return input_ended && pending == 0; });
    reader.join();
    service.on_exit();
    return 0;
}
