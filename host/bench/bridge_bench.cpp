// One small command call from the page through the bridge (token check, permission check,
// dispatch to the application-information service, JSON both ways) beside a bare script message
// handler that answers each message with itself, in the same web view of the real program.
// Both sides pay the page's JSON text encoding; the difference is the host's check and dispatch.
// Needs an X display (scripts/bench.sh provides a virtual one).
#include "context/google_settings.h"
#include "platform/linux/gtk_platform.h"
#include "src/app_host.h"
#include "src/startup.h"
#include "src/wiring.h"

#include <benchmark/benchmark.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kCallsPerBatch = 200;

WebKitWebView* view = nullptr;

// Microseconds per call of every batch, by benchmark, for the ratio printed at the end.
std::map<std::string, std::vector<double>> samples;

// Runs a script function body (awaited) in the page and answers its number, spinning the main
// loop meanwhile as the running program would.
std::optional<double> run_in_page(const char* body)
{
    struct Outcome {
        bool done = false;
        std::optional<double> value;
    } outcome;
    webkit_web_view_call_async_javascript_function(
        view, body, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* out = static_cast<Outcome*>(data);
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, &error);
            if (value != nullptr) {
                if (jsc_value_is_number(value))
                    out->value = jsc_value_to_double(value);
                g_object_unref(value);
            } else {
                std::cerr << "page script failed: " << error->message << '\n';
                g_error_free(error);
            }
            out->done = true;
        },
        &outcome);
    while (!outcome.done)
        g_main_context_iteration(nullptr, TRUE);
    return outcome.value;
}

// The page measures its own batch of sequential round trips, so no host-side delay is counted.
void round_trips(benchmark::State& state, const char* name, const char* batch)
{
    double milliseconds = 0;
    for (auto _ : state) {
        std::optional<double> elapsed = run_in_page(batch);
        if (!elapsed) {
            state.SkipWithError("the batch failed in the page");
            return;
        }
        milliseconds += *elapsed;
        samples[name].push_back(*elapsed * 1000.0 / kCallsPerBatch);
        state.SetIterationTime(*elapsed / 1000.0);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerBatch);
    state.counters["us_per_call"] = milliseconds * 1000.0 / double(state.iterations() * kCallsPerBatch);
}

#define BATCH(call)                                                                                          \
    "const start = performance.now();"                                                                       \
    "for (let i = 0; i < 200; i++) { " call " }"                                                             \
    "return performance.now() - start;"

void BM_BareEcho(benchmark::State& state)
{
    round_trips(state, "echo",
        BATCH("JSON.parse(await window.webkit.messageHandlers.echo.postMessage("
              "JSON.stringify({ token: 'xxxxxxxxxxxxxxxxxxxx', key: 'plugin:app|version', args: {} })));"));
}

void BM_BridgeCall(benchmark::State& state)
{
    round_trips(state, "bridge", BATCH("await window.__PIRM_INTERNALS__.invoke('plugin:app|version', {});"));
}

BENCHMARK(BM_BareEcho)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BridgeCall)->UseManualTime()->Unit(benchmark::kMillisecond);

gboolean echo(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer)
{
    char* text = jsc_value_to_string(message);
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), text);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    g_free(text);
    return TRUE;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // The web view keeps its data under a folder of the benchmark's own, never the user's.
    char folder[] = "/tmp/pirm-bridge-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr || setenv("XDG_DATA_HOME", folder, 1) != 0)
        return 1;

    pirm::GtkPlatform platform(false, PIRM_WEB_PROCESS_MEMORY_LIMIT_MB);
    pirm::AppContext context = pirm::build_app_context();
    if (!platform.create_event_loop(context)) {
        std::cerr << "bridge_bench needs a display\n";
        return 1;
    }
    pirm::StartupPlan plan = pirm::wire(platform, pirm::google_build_settings());
    pirm::AppHost host(platform, context, platform.folders(), std::move(plan.events));
    for (const auto& service : plan.services) {
        if (!service->init(context.config.service_entry(service->name()), host))
            return 1;
    }
    if (!platform.create_window(context, context.config.windows.front(), plan.calls(context, plan.services)))
        return 1;
    view = platform.web_view("main");
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(echo), nullptr);

    // Ready once the page has loaded and the bridge answers.
    std::optional<double> ready;
    const gint64 deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
    while (!ready && g_get_monotonic_time() < deadline) {
        ready = run_in_page("if (document.readyState !== 'complete') return null;"
                            "await window.__PIRM_INTERNALS__.invoke('plugin:app|version', {}); return 1;");
    }
    if (!ready) {
        std::cerr << "the page never answered\n";
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double echo_us = median(samples["echo"]);
    const double bridge_us = median(samples["bridge"]);
    if (echo_us > 0)
        std::printf("median round trip: bare echo %.1f us, bridge call %.1f us, bridge / echo = %.3f\n",
            echo_us, bridge_us, bridge_us / echo_us);
    platform.clean_up();
    std::fflush(nullptr);
    std::_Exit(0);
}
