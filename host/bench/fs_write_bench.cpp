// The file service's side of an export: the page's one "write" of a whole workbook as Base64
// text, decoded and written into a file of the Downloads folder. BM_Decode is the decoding
// alone; BM_ExportFile is the page's three calls (create, write, close) with the scope check.
#include "services/fs/base64.h"
#include "services/fs/fs_service.h"
#include "services/resources/resources_service.h"
#include "tests/call_service.h"
#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using pirm::Json;

std::string workbook_text(std::int64_t size)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 2654435761U >> 24);
    return pirm::base64_encode(bytes);
}

void BM_Decode(benchmark::State& state)
{
    const std::string text = workbook_text(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(pirm::base64_decode(text));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Decode)->Arg(1 << 20)->Arg(6 << 20)->Unit(benchmark::kMillisecond);

void BM_ExportFile(benchmark::State& state)
{
    pirm::testing::TempFolder folder;
    pirm::testing::ProgramServiceHost host;
    host.user_folders.downloads = folder.path().string();
    pirm::ResourcesService resources;
    pirm::FsService files(resources.table());
    pirm::testing::initialised(files, host);
    const Json data = workbook_text(state.range(0));

    for (auto _ : state) {
        auto rid = pirm::testing::call(
            files, "create", {{"path", "Pirm export.xlsx"}, {"options", {{"baseDir", 7}}}});
        auto written = pirm::testing::call(files, "write", {{"rid", *rid}, {"data", data}});
        auto closed = pirm::testing::call(resources, "close", {{"rid", *rid}});
        if (!rid || !written || !closed) {
            state.SkipWithError("the file service refused the export");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExportFile)->Arg(1 << 20)->Arg(6 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
