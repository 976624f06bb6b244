// The hand-over of a later launch to the running instance, in one process: the sender's
// connect, message and wait for the answer, the receiver's thread, the hop to a "main thread"
// and back. The program start and the page delivery are measured by the end-to-end bench.
#include "services/deep_link/deep_link_rule.h"
#include "services/single_instance/instance_channel.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using namespace pirm;

const HandOver sign_in{
    "/home/user", {"/opt/pirm/pirm", "pirm://auth#access_token=ya29.a0AfB_byC&expires_in=3599&state=s"}};

// Runs dispatched functions one after another, as the GLib main loop does.
class MainThread {
public:
    MainThread()
        : m_thread([this] { loop(); })
    {
    }
    ~MainThread()
    {
        dispatch(nullptr);
        m_thread.join();
    }
    void dispatch(std::function<void()> fn)
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(fn));
        m_ready.notify_one();
    }

private:
    void loop()
    {
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [&] { return !m_queue.empty(); });
            auto fn = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            if (!fn)
                return;
            fn();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_queue;
    std::thread m_thread;
};

void BM_HandOverRoundTrip(benchmark::State& state)
{
    std::string dir = (std::filesystem::temp_directory_path() / "pirm-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string socket_path = dir + "/bench-sic.sock";
    MainThread main_thread;
    std::size_t handled = 0;
    auto server = InstanceServer::listen(
        socket_path, [&](std::function<void()> fn) { main_thread.dispatch(std::move(fn)); },
        [&](const HandOver& hand_over) { handled += hand_over.arguments.size(); });
    if (!server) {
        state.SkipWithError(server.error().message.c_str());
        return;
    }
    const std::string payload = build_hand_over_payload(sign_in);
    for (auto _ : state)
        benchmark::DoNotOptimize(send_instance_message(socket_path, hand_over_message, payload));
    server->reset();
    std::filesystem::remove_all(dir);
    state.counters["handled"] = static_cast<double>(handled);
}
BENCHMARK(BM_HandOverRoundTrip)->UseRealTime();

void BM_PayloadAndDeepLinkRule(benchmark::State& state)
{
    const DeepLinkConfig config{{"pirm"}};
    for (auto _ : state) {
        const HandOver received = parse_hand_over_payload(build_hand_over_payload(sign_in));
        benchmark::DoNotOptimize(deep_link_of(received.arguments, config));
    }
}
BENCHMARK(BM_PayloadAndDeepLinkRule);

} // namespace

BENCHMARK_MAIN();
