// Serving the embedded front end: each request decompresses its file afresh.
#include "context/app_config.h"
#include "context/asset_server.h"
#include "context/embedded.h"

#include <benchmark/benchmark.h>

namespace {

// Picks the script by its stored size, not by what it unpacks to, and keeps the first one found on
// a tie. With no ".js" file in the bundle the answer is an empty key.
std::string largest_script()
{
    const pirm::Bundle& bundle = pirm::embedded_bundle();
    std::string key;
    std::size_t size = 0;
    for (const pirm::BundleFile& file : bundle.files()) {
        if (file.key.ends_with(".js") && file.body.size() > size) {
            size = file.body.size();
            key = file.key;
        }
    }
    return key;
}

// `path` serves both as the tail of the URL and as the bundle key, so it must begin with a slash
// and name a file in the bundle. "/" is the one exception, looked up as "/index.html" for the
// stored size.
void serve(benchmark::State& state, const std::string& path)
{
    const pirm::Bundle& bundle = pirm::embedded_bundle();
    const std::string url = std::string(pirm::kAppOrigin) + path;
    std::size_t bytes = 0;
    for (auto _ : state) {
        pirm::HttpResponse response = pirm::serve_request(bundle, url);
        // Each pass asks for the same URL, so the last body size times the iteration count gives
        // the total below.
        bytes = response.body.size();
        benchmark::DoNotOptimize(response);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["served_bytes"] = static_cast<double>(bytes);
    state.counters["stored_bytes"]
        = static_cast<double>(bundle.find(path == "/" ? "/index.html" : path)->body.size());
}

void BM_ServePageShell(benchmark::State& state)
{
    serve(state, "/");
}

void BM_ServeMainModule(benchmark::State& state)
{
    serve(state, largest_script());
}

void BM_Bundle(benchmark::State& state)
{
    // Totals of the whole embedded front end, reported beside a lookup of every key.
    const pirm::Bundle& bundle = pirm::embedded_bundle();
    double stored = 0;
    double served = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counters report one walk over the bundle and not a sum that
        // grows with the iterations.
        stored = 0;
        served = 0;
        std::vector<const char*> bodies;
        for (const pirm::BundleFile& file : bundle.files()) {
            served += static_cast<double>(bundle.load(file.key)->size());
            // Keys can share one stored body. The data pointer identifies it, so two keys with the
            // same body add twice to `served` but once to `stored`.
            if (std::find(bodies.begin(), bodies.end(), file.body.data()) == bodies.end()) {
                bodies.push_back(file.body.data());
                stored += static_cast<double>(file.body.size());
            }
        }
    }
    state.counters["files"] = static_cast<double>(bundle.files().size());
    state.counters["stored_bytes"] = stored;
    state.counters["served_bytes"] = served;
}

BENCHMARK(BM_ServePageShell);
BENCHMARK(BM_ServeMainModule);
BENCHMARK(BM_Bundle)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
