// Start-up from exec to the start page's text painted: the program (with a probe that waits for
// that text) beside a bare WebKitGTK window of the same size that loads a page holding the same
// text from a custom scheme. Rounds run both, first one then the other first, so that both see
// the same machine; a round's ratio compares two starts a few seconds apart, and the median of
// those ratios is steadier on a loaded machine than the medians' ratio. A session bus of its own.
// Needs an X display (scripts/bench.sh provides a virtual one) and dbus-daemon.
//   startup_bench [runs]
#include "context/app_config.h"
#include "start_page_text.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <numeric>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from exec to the "rendered" line, or a negative number when the run failed.
double time_start_up(std::vector<std::string> arguments)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    Clock::time_point start = Clock::now();
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    std::string seen;
    char buffer[256];
    double elapsed = -1;
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find("rendered\n") != std::string::npos) {
            elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

// A session bus of the benchmark's own, listening in its folder and ended before the folder is
// removed. Without one, the first program to ask for a session bus starts a bus tied to the X
// display; that bus outlives the benchmark and keeps re-creating its service folder under
// XDG_RUNTIME_DIR while the folder is being removed.
class SessionBus {
public:
    explicit SessionBus(const std::string& folder)
    {
        const std::string address = "--address=unix:path=" + folder + "/bus";
        char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"),
            const_cast<char*>("--nofork"), const_cast<char*>(address.c_str()),
            const_cast<char*>("--print-address=1"), nullptr};
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // Its log of the services it starts is not the benchmark's output.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (spawned != 0) {
            pid_ = 0;
            close(out[0]);
            return;
        }
        // The address is printed once the bus listens.
        std::string printed;
        char buffer[256];
        for (ssize_t n;
             printed.find('\n') == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0;)
            printed.append(buffer, static_cast<std::size_t>(n));
        close(out[0]);
        if (printed.find('\n') == std::string::npos) {
            stop();
            return;
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", printed.substr(0, printed.find('\n')).c_str(), 1);
    }
    ~SessionBus() { stop(); }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool running() const { return pid_ != 0; }

private:
    void stop()
    {
        if (pid_ == 0)
            return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

    pid_t pid_ = 0;
};

struct Summary {
    double median, mean, low, high, lower_quartile, upper_quartile;
};

// The value below which `fraction` of the sorted values lie, between neighbours.
double quantile(const std::vector<double>& sorted, double fraction)
{
    const double place = fraction * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(place);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (place - static_cast<double>(below));
}

Summary summarise(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    return {quantile(values, 0.5), mean, values.front(), values.back(), quantile(values, 0.25),
        quantile(values, 0.75)};
}

// Runs both programs interleaved and prints what they took; 0 once it has measured.
int measure(int runs, const std::string& folder)
{
    SessionBus bus(folder);
    if (!bus.running()) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 2;
    }
    const pirm::AppConfig config = pirm::make_app_config();
    const pirm::WindowConfig& window = config.windows.front();
    const std::vector<std::string> commands[]
        = {{PIRM_BARE_WINDOW, std::to_string(window.width), std::to_string(window.height)}, {PIRM_PROBE}};
    const char* names[] = {"bare WebKitGTK window", "pirm"};
    std::vector<double> times[2];
    std::vector<double> ratios;
    // The first rounds warm the system's caches and create the data folders; not counted.
    for (int round = -2; round < runs; ++round) {
        double ms[2];
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (turn + round) % 2 == 0 ? 0 : 1;
            ms[which] = time_start_up(commands[which]);
            if (ms[which] < 0) {
                std::fprintf(stderr, "%s failed to start\n", names[which]);
                return 1;
            }
        }
        if (round < 0)
            continue;
        for (int which = 0; which < 2; ++which)
            times[which].push_back(ms[which]);
        ratios.push_back(ms[1] / ms[0]);
    }

    std::printf("start-up from exec to \"%s\" painted, %dx%d window; %d interleaved runs each\n",
        kStartPageText, window.width, window.height, runs);
    std::printf("%-24s %10s %10s %10s %10s\n", "program", "median ms", "mean ms", "min ms", "max ms");
    Summary summaries[2];
    for (int which = 0; which < 2; ++which) {
        summaries[which] = summarise(times[which]);
        const Summary& s = summaries[which];
        std::printf("%-24s %10.1f %10.1f %10.1f %10.1f\n", names[which], s.median, s.mean, s.low, s.high);
    }
    double ratio = summaries[1].median / summaries[0].median;
    std::printf("ratio pirm / bare (medians): %.3f (the host adds %+.1f%%)\n", ratio, (ratio - 1) * 100);
    const Summary paired = summarise(ratios);
    std::printf("ratio pirm / bare, median of the rounds' ratios: %.3f (quartiles %.3f to %.3f)\n",
        paired.median, paired.lower_quartile, paired.upper_quartile);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = argc > 1 ? std::atoi(argv[1]) : 21;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "startup_bench needs an X display (run it through scripts/bench.sh)\n");
        return 2;
    }
    // Both programs keep their data in a folder of the benchmark's own.
    char folder[] = "/tmp/pirm-startup-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 2;
    // Its own runtime folder too, so that a Pirm already running elsewhere takes no hand-over.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
        setenv(name, folder, 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    const int status = measure(runs, folder);
    // What is left behind is no reason to discard what was measured.
    std::error_code removed;
    std::filesystem::remove_all(folder, removed);
    if (removed)
        std::fprintf(stderr, "could not remove %s: %s\n", folder, removed.message().c_str());
    return status;
}
