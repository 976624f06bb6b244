// Start-up from exec to the first paint of the page a person sees: the program (with a probe that
// waits for its start page's text) beside a bare WebKitGTK window that loads a blank page from a
// custom scheme, runs interleaved so that both see the same machine, on a session bus of its own.
// Needs an X display (scripts/bench.sh provides a virtual one) and dbus-daemon.
//   startup_bench [runs]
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
double time_start_up(const char* program)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    Clock::time_point start = Clock::now();
    int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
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
    double median, mean, low, high;
};

Summary summarise(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    double mean = std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
    std::size_t mid = times.size() / 2;
    double median = times.size() % 2 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
    return {median, mean, times.front(), times.back()};
}

// Runs both programs interleaved and prints what they took; 0 once it has measured.
int measure(int runs, const std::string& folder)
{
    SessionBus bus(folder);
    if (!bus.running()) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 2;
    }
    const char* programs[] = {PIRM_BARE_WINDOW, PIRM_PROBE};
    const char* names[] = {"bare WebKitGTK window", "pirm"};
    std::vector<double> times[2];
    // The first runs of each warm the system's caches and create the data folders; not counted.
    for (int round = -2; round < runs; ++round) {
        for (int which = 0; which < 2; ++which) {
            double ms = time_start_up(programs[which]);
            if (ms < 0) {
                std::fprintf(stderr, "%s failed to start\n", names[which]);
                return 1;
            }
            if (round >= 0)
                times[which].push_back(ms);
        }
    }

    std::printf(
        "start-up from exec to the first paint: the bare window's blank page, the program's start page"
        " with its text; %d interleaved runs each\n",
        runs);
    std::printf("%-24s %10s %10s %10s %10s\n", "program", "median ms", "mean ms", "min ms", "max ms");
    Summary summaries[2];
    for (int which = 0; which < 2; ++which) {
        summaries[which] = summarise(times[which]);
        const Summary& s = summaries[which];
        std::printf("%-24s %10.1f %10.1f %10.1f %10.1f\n", names[which], s.median, s.mean, s.low, s.high);
    }
    double ratio = summaries[1].median / summaries[0].median;
    std::printf("ratio pirm / bare (medians): %.3f (the host adds %+.1f%%)\n", ratio, (ratio - 1) * 100);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = argc > 1 ? std::atoi(argv[1]) : 15;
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
