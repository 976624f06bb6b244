/*
 * Drives start-up from end to end on a fake platform and compares the exit status, the error text
 * and the exact order of events. The platform, the services and the setup hook append to one
 * shared log, so a single vector comparison checks their order relative to each other. start()
 * turns a Faults value into a plan that fails at the chosen stage and collects the result in an
 * Outcome. The last test leaves start() aside and calls the context thread's builder directly, to
 * look at the thread itself.
 */
#include "src/startup.h"

#include "tests/fake_platform.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sstream>

namespace {

using pirm::testing::FakePlatform;
using pirm::testing::Log;

class LoggingService final : public pirm::Service {
public:
    // The log is held by reference and must outlive the service. An empty init_error means that
    // init succeeds.
    LoggingService(std::string name, Log& log, std::string init_error = {})
        : name_(std::move(name))
        , log_(log)
        , init_error_(std::move(init_error))
    {
    }
    std::string_view name() const override { return name_; }
    pirm::Result<> init(const pirm::Json& config, pirm::ServiceHost& host) override
    {
        std::string entry = "init " + name_;
        // A service without configuration logs just "init path", while one with it also logs the
        // JSON it was given, as in kDeepLinkInit.
        if (!config.empty())
            entry += ' ' + config.dump();
        // The entry goes in before the result is chosen, so a failing service still leaves its
        // trace: with "pool refused" the log ends in "init sql".
        log_.push_back(entry);
        EXPECT_EQ(host.folders().home, "/home/u");
        return init_error_.empty() ? pirm::Result<>{} : pirm::fail(init_error_);
    }
    bool has_command(std::string_view) const override { return false; }
    void invoke(pirm::Invocation) override {}
    void on_exit() override { log_.push_back("exit " + name_); }

private:
    std::string name_;
    Log& log_;
    std::string init_error_;
};

struct Outcome {
    int status;
    Log log;
    std::string err;
};

struct Faults {
    std::string loop{};
    std::string service{}; // the sql service fails with this
    std::string window{};
    std::string hook{};
    std::string run{}; // the loop ends with it after the hook: the pages cannot be shown
    bool context_throws = false;
};

Outcome start(const Faults& faults)
{
    // Declared first because the platform, the services and the hook keep references to its log,
    // and locals are destroyed in reverse order.
    Outcome outcome;
    FakePlatform platform(outcome.log);
    platform.loop_error = faults.loop;
    platform.window_error = faults.window;
    platform.run_error = faults.run;

    pirm::StartupPlan plan;
    for (const char* name : {"path", "event", "fs", "sql", "deep-link"})
        plan.services.add(std::make_unique<LoggingService>(
            name, outcome.log, name == std::string("sql") ? faults.service : ""));
    plan.hook = [&](pirm::ServiceHost&) -> pirm::Result<> {
        outcome.log.push_back("hook");
        return faults.hook.empty() ? pirm::Result<>{} : pirm::fail(faults.hook);
    };
    plan.calls = [](const pirm::AppContext&, pirm::ServiceList&) {
        return [](pirm::BridgeCall, pirm::Reply reply) { reply(pirm::Json("routed")); };
    };
    // The exception leaves from inside the builder, so the test sees how start_up reports a throw
    // as well as a returned error.
    auto build = [&] {
        if (faults.context_throws)
            throw std::runtime_error("out of memory");
        return pirm::build_app_context();
    };
    std::ostringstream err;
    outcome.status = pirm::start_up(platform, std::move(plan), build, err);
    outcome.err = err.str();
    return outcome;
}

// Compact JSON, because dump() without arguments adds no blanks or line breaks.
const std::string kDeepLinkInit = R"(init deep-link {"desktop":{"schemes":["pirm"]}})";

TEST(StartUp, RunsInOrderAndEndsWithZeroAfterTellingEveryService)
{
    Outcome outcome = start({});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.log,
        (Log{"loop", "init path", "init event", "init fs", "init sql", kDeepLinkInit, "run", "window main",
            "hook", "window closed", "exit path", "exit event", "exit fs", "exit sql", "exit deep-link",
            "clean up"}));
}

// Each case sets one fault, and its log shows how far start-up came. Failures before "run" leave
// no "clean up" entry; later ones end with it, but without any "exit" entries, unlike a normal
// end.
TEST(StartUp, EveryFailureUpToTheHookEndsWith101)
{
    const struct {
        Faults faults;
        std::string report;
        Log log;
    } cases[] = {
        {{.context_throws = true},
            "thread 'context' failed: out of memory\nthe application context failed while it was being "
            "built\n",
            {}},
        {{.loop = "cannot open the display"}, "error while running pirm: cannot open the display\n",
            {"loop"}},
        {{.service = "pool refused"},
            "error while running pirm: failed to initialise service \"sql\": pool refused\n",
            {"loop", "init path", "init event", "init fs", "init sql"}},
        {{.window = "no web view"}, "Failed to setup app: no web view\n",
            {"loop", "init path", "init event", "init fs", "init sql", kDeepLinkInit, "run", "window main",
                "clean up"}},
        {{.hook = "registry refused"},
            "Failed to setup app: error encountered during setup hook: registry refused\n",
            {"loop", "init path", "init event", "init fs", "init sql", kDeepLinkInit, "run", "window main",
                "hook", "clean up"}},
        {{.run = "the network rules could not be compiled"},
            "Failed to setup app: the network rules could not be compiled\n",
            {"loop", "init path", "init event", "init fs", "init sql", kDeepLinkInit, "run", "window main",
                "hook", "clean up"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        Outcome outcome = start(c.faults);
        EXPECT_EQ(outcome.status, 101);
        EXPECT_EQ(outcome.err, c.report);
        EXPECT_EQ(outcome.log, c.log);
    }
}

// The lambda writes to locals of this function by reference. They can be read afterwards because
// the call hands back the built context, so the lambda has finished by then.
TEST(StartUp, ContextIsBuiltOnItsOwnThreadWithAn8MiBStack)
{
    pthread_t caller = pthread_self();
    std::size_t stack = 0;
    bool other_thread = false;
    std::ostringstream err;
    auto context = pirm::build_on_context_thread(
        [&] {
            other_thread = !pthread_equal(caller, pthread_self());
            pthread_attr_t attributes;
            pthread_getattr_np(pthread_self(), &attributes);
            pthread_attr_getstacksize(&attributes, &stack);
            pthread_attr_destroy(&attributes);
            return pirm::build_app_context();
        },
        err);
    // An assertion rather than an expectation, since the context is dereferenced below.
    ASSERT_TRUE(context.has_value());
    EXPECT_TRUE(other_thread);
    EXPECT_EQ(stack, 8u * 1024 * 1024);
    EXPECT_EQ(context->config.identifier, "com.user.pirm");
}

} // namespace
