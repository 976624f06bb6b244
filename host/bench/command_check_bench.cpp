// The host's own work for one small page call, without the web view: reading the message and
// its token, the permission check, dispatch to the application-information service and the
// reply text; beside reading and answering the same text alone (what a bare echo would do with
// the message as JSON).
#include "context/app_config.h"
#include "context/app_context.h"
#include "services/app/app_service.h"
#include "services/service_host.h"
#include "src/bridge_message.h"
#include "src/command_router.h"

#include <benchmark/benchmark.h>

namespace {

const std::string kToken = "0123456789abcdefghij";
const std::string kMessage = R"({"token":"0123456789abcdefghij","key":"plugin:app|version","args":{}})";

class BenchHost : public pirm::ServiceHost {
public:
    pirm::AppContext app = pirm::build_app_context();
    pirm::Folders user_folders;
    void dispatch(std::function<void()> fn) override { fn(); }
    void emit(std::string_view, const pirm::Json&) override {}
    const pirm::AppContext& context() const override { return app; }
    const pirm::Folders& folders() const override { return user_folders; }
};

void BM_ParseAndEchoJson(benchmark::State& state)
{
    for (auto _ : state) {
        pirm::Json message = pirm::Json::parse(kMessage);
        std::string reply = message.dump();
        benchmark::DoNotOptimize(reply);
    }
}

void BM_CheckAndDispatch(benchmark::State& state)
{
    BenchHost host;
    pirm::AppService app;
    if (!app.init(pirm::Json::object(), host)) {
        state.SkipWithError("the service did not start");
        return;
    }
    pirm::CommandRouter router(host.app.permissions,
        pirm::AppOrigin{
            std::string(pirm::kAppScheme), std::string(pirm::kAppHost), {std::string(pirm::kAppScheme)}},
        [&app](std::string_view group) -> pirm::Service* { return group == "app" ? &app : nullptr; });
    const std::string page = std::string(pirm::kAppOrigin) + "/";
    for (auto _ : state) {
        std::optional<pirm::BridgeRequest> request = pirm::read_bridge_message(kMessage, kToken);
        std::string reply;
        router.handle(
            pirm::BridgeCall{std::move(request->key), std::move(request->args), "main", "main", page},
            [&reply](pirm::Result<pirm::Json> answer) { reply = pirm::bridge_reply_text(answer); });
        benchmark::DoNotOptimize(reply);
    }
}

BENCHMARK(BM_ParseAndEchoJson);
BENCHMARK(BM_CheckAndDispatch);

} // namespace

BENCHMARK_MAIN();
