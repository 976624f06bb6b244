/*
 * Checks how the program's parts are joined: first what wire() registers on the platform and in
 * the plan, then how a page's commands behave once start_up runs that plan. The page calls are
 * made from inside the setup hook, when the services have been initialised and the loop has not
 * ended. What the services did to the outside is read from the fake platform after start_up
 * returns.
 */
#include "context/google_settings.h"
#include "services/opener/opener_script.h"
#include "src/startup.h"
#include "src/wiring.h"

#include "tests/fake_platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace pirm {
namespace {

using testing::FakePlatform;

// On success value holds the command's result; on failure it holds the error message as a JSON
// string, so both can be compared the same way.
struct Answer {
    bool ok;
    Json value;
};

// Calls a command as the main window's page does and waits for its answer.
Answer page_call(FakePlatform& platform, const std::string& key, Json args = Json::object())
{
    std::optional<Answer> answer;
    platform.calls(BridgeCall{key, std::move(args), "main", "main", std::string(kAppOrigin) + "/"},
        [&](Result<Json> result) {
            answer = result ? Answer{true, *result} : Answer{false, Json(result.error().message)};
        });
    // The reply has to come before calls returns. Otherwise the text here shows up in the failed
    // comparison instead of an empty optional being read.
    return answer.value_or(Answer{false, "no answer"});
}

const GoogleSettings google{"https://auth.example/o/oauth2/v2/auth", "client-1",
    "https://redirect.example/auth", "https://api.example"};

TEST(Wiring, RegistersTheShellServicesBeforeTheHostsAndAddsThePageScripts)
{
    testing::Log log;
    FakePlatform platform(log);
    StartupPlan plan = wire(platform, google);
    std::vector<std::string> names;
    for (const auto& service : plan.services)
        names.emplace_back(service->name());
    // Comparing vectors checks the order of registration as well as the names, so a new service
    // needs its place in this list.
    EXPECT_EQ(names,
        (std::vector<std::string>{"path", "event", "window", "webview", "app", "resources", "image", "fs",
            "sql", "opener", "single-instance", "deep-link", "credentials"}));
    EXPECT_EQ(platform.page_scripts,
        (std::vector<std::string>{google_settings_script(google), std::string(opener_click_script())}));
    EXPECT_EQ(platform.network_origins, std::vector<std::string>{"https://api.example"});
}

TEST(Wiring, ThePagesCallsAreCheckedAndAnsweredByTheServices)
{
    testing::Log log;
    FakePlatform platform(log);
    // The single-instance service keeps its lock and socket in the run-time folder: one of the test's own.
    char runtime[] = "/tmp/pirm-wiring-XXXXXX";
    // mkdtemp replaces the X characters in place, which is why the name is a writable array. The
    // test stops here on failure because the folder is used, and removed at the end.
    ASSERT_NE(mkdtemp(runtime), nullptr);
    platform.user_folders.runtime_dir = runtime;
    StartupPlan plan = wire(platform, google);
    // Replaces the hook of the wired plan. Failed expectations do not stop it, and it returns
    // success so that start_up can end with 0.
    plan.hook = [&](ServiceHost& host) -> Result<> {
        const std::pair<std::string, Answer> calls[] = {
            {"plugin:app|version", {true, "0.1.0"}},
            {"plugin:window|title", {true, "pirm"}},
            {"plugin:tray|new", {false, "Command new not found"}},
            {"plugin:menu|new", {false, "Command new not found"}},
            {"plugin:fs|read", {false, "Command plugin:fs|read not allowed by ACL"}},
            {"app|version", {false, "Command app|version not found"}},
        };
        // The cases tell three refusals apart: a command that no service knows, one that the
        // access rules refuse, and a key without the "plugin:" prefix, which is reported whole.
        for (const auto& [key, expected] : calls) {
            SCOPED_TRACE(key);
            Answer answer = page_call(platform, key);
            EXPECT_EQ(answer.ok, expected.ok);
            EXPECT_EQ(answer.value, expected.value);
        }
        // Here the command gets through and its argument is refused: the answer names the path,
        // not the command.
        EXPECT_EQ(page_call(platform, "plugin:fs|exists", {{"path", "/etc/passwd"}}).value,
            "forbidden path: /etc/passwd");
        EXPECT_TRUE(page_call(platform, "plugin:opener|open_url", {{"url", "https://example.com/"}}).ok);
        // The refused address must not reach the launcher, so a single opened address is expected
        // after the run.
        EXPECT_EQ(page_call(platform, "plugin:opener|open_url", {{"url", "file:///etc/passwd"}}).value,
            "Not allowed to open url file:///etc/passwd");

        // Events the host sends reach the page's listeners until the page is replaced.
        Answer id
            = page_call(platform, "plugin:event|listen", {{"event", "deep-link://new-url"}, {"handler", 3}});
        EXPECT_TRUE(id.ok);
        host.emit("deep-link://new-url", Json::array({"pirm://x"}));
        platform.new_page("main");
        host.emit("deep-link://new-url", Json::array({"pirm://y"}));
        return {};
    };
    std::ostringstream err;
    EXPECT_EQ(start_up(platform, std::move(plan), &build_app_context, err), 0) << err.str();

    EXPECT_EQ(platform.launcher.opened, std::vector<std::string>{"https://example.com/"});
    // Must hold before the first element is read below.
    ASSERT_EQ(platform.page_calls.size(), 1u);
    EXPECT_EQ(platform.page_calls[0].window, "main");
    // The number the page passed as "handler" when it began to listen.
    EXPECT_EQ(platform.page_calls[0].callback, 3u);
    EXPECT_EQ(platform.page_calls[0].message["payload"], Json::array({"pirm://x"}));
    std::filesystem::remove_all(runtime);
}

} // namespace
} // namespace pirm
