/*
 * Checks how a command call from the page is allowed, refused and routed. The fixture joins the
 * program's real permission manifest and router to two recording services and a real window
 * service over a fake window system. A call first passes the manifest, which looks at key, window
 * and page origin, and then goes to the service of its group. Further tests pin the manifest's
 * contents, the precedence of denied records, and the rule that a call is answered once.
 */
#include "context/permission_manifest.h"
#include "services/window/window_service.h"
#include "src/command_router.h"

#include "tests/fake_window_system.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

namespace pirm {
namespace {

constexpr const char* app_page = "pirm-app://localhost/index.html";

// A service that answers every call with where it went.
class RecordingService : public Service {
public:
    RecordingService(std::string name, std::set<std::string, std::less<>> commands)
        : name_(std::move(name))
        , commands_(std::move(commands))
    {
    }
    std::string_view name() const override { return name_; }
    bool has_command(std::string_view command) const override { return commands_.contains(command); }
    // The answer names both service and command, so a test can see where the router sent the call.
    void invoke(Invocation call) override { call.reply(Json{{"reached", name_ + "|" + call.command}}); }

private:
    std::string name_;
    std::set<std::string, std::less<>> commands_;
};

// Answers first and throws afterwards, the order in which an error handler could wrongly send a
// second answer.
class ThrowingService : public Service {
public:
    std::string_view name() const override { return "sql"; }
    bool has_command(std::string_view) const override { return true; }
    void invoke(Invocation call) override
    {
        call.reply(Json("first"));
        throw std::runtime_error("after the answer");
    }
};

// Members are built in the order they are declared: the window service needs the fake windows, the
// map needs the services it points to, and the router comes last because its lookup reads the map.
class CommandCheck : public ::testing::Test {
protected:
    PermissionManifest manifest = build_permission_manifest();
    testing::FakeWindowSystem windows;
    WindowService window_service{windows};
    // The file service knows its commands, not the two scope names the manifest also grants.
    RecordingService fs{"fs",
        {"copy_file", "create", "exists", "ftruncate", "mkdir", "read_dir", "read_file", "read_text_file",
            "read_text_file_lines", "read_text_file_lines_next", "remove", "rename", "truncate", "write",
            "write_file", "write_text_file"}};
    RecordingService sql{"sql", {"batch", "close", "execute", "load", "select"}};
    std::map<std::string, Service*, std::less<>> services{
        {"fs", &fs}, {"sql", &sql}, {"window", &window_service}};
    // The lookup reads the map on each call, so a test can replace a service after the router
    // exists. A group that is not in the map gives null, which the router reports as "not found".
    CommandRouter router{
        manifest, AppOrigin{"pirm-app", "localhost", {"pirm-app"}}, [this](std::string_view group) {
            auto entry = services.find(group);
            return entry == services.end() ? nullptr : entry->second;
        }};

    // Gathers the answers in a list so that a missing or repeated one is visible. The callback
    // refers to the local list, so this works for services that answer before handle() returns.
    std::vector<Result<Json>> run(
        const std::string& key, const std::string& page = app_page, const std::string& window = "main")
    {
        std::vector<Result<Json>> answers;
        router.handle(BridgeCall{key, Json::object(), window, window, page},
            [&](Result<Json> answer) { answers.push_back(std::move(answer)); });
        return answers;
    }
};

// `answer` decides which outcome is expected; `refusal` is read just when it is empty.
struct CheckCase {
    std::string key;
    std::string page;
    std::string window;
    std::optional<Json> answer; // the service's answer when the call goes through
    std::string refusal;        // else the refusal text
};

TEST_F(CommandCheck, AnswersOrRefusesEachCallWithTheFixedTexts)
{
    const std::string other_site = "https://example.com/index.html";
    // The refusal texts differ in what they name. A key that fails the check is quoted whole, as
    // in "Command plugin:window|close not allowed by ACL". A granted key that nobody serves is cut
    // to its command, so plugin:tray|new gives "Command new not found". A key without the prefix
    // is not split, so sql|select is quoted whole as not found.
    const std::vector<CheckCase> cases = {
        {"plugin:sql|select", app_page, "main", Json{{"reached", "sql|select"}}, ""},
        {"plugin:sql|batch", app_page, "main", Json{{"reached", "sql|batch"}}, ""},
        {"plugin:sql|batch", app_page, "second", std::nullopt, "Command plugin:sql|batch not allowed by ACL"},
        {"plugin:fs|create", app_page, "main", Json{{"reached", "fs|create"}}, ""},
        {"plugin:window|title", app_page, "main", Json("pirm"), ""},
        // The page's file-handle functions hold these, but the manifest grants none of them.
        {"plugin:fs|read", app_page, "main", std::nullopt, "Command plugin:fs|read not allowed by ACL"},
        {"plugin:fs|seek", app_page, "main", std::nullopt, "Command plugin:fs|seek not allowed by ACL"},
        {"plugin:fs|fstat", app_page, "main", std::nullopt, "Command plugin:fs|fstat not allowed by ACL"},
        {"plugin:window|set_title", app_page, "main", std::nullopt,
            "Command plugin:window|set_title not allowed by ACL"},
        {"plugin:window|close", app_page, "main", std::nullopt,
            "Command plugin:window|close not allowed by ACL"},
        // Granted, but no service answers.
        {"plugin:tray|new", app_page, "main", std::nullopt, "Command new not found"},
        {"plugin:menu|popup", app_page, "main", std::nullopt, "Command popup not found"},
        {"plugin:fs|scope-app-index", app_page, "main", std::nullopt, "Command scope-app-index not found"},
        // Keys are compared whole, letter case included.
        {"plugin:SQL|select", app_page, "main", std::nullopt, "Command plugin:SQL|select not allowed by ACL"},
        {"plugin:sql|select ", app_page, "main", std::nullopt,
            "Command plugin:sql|select  not allowed by ACL"},
        {"plugin:sql", app_page, "main", std::nullopt, "Command plugin:sql not allowed by ACL"},
        // Without the prefix nothing is checked and nothing answers.
        {"sql|select", app_page, "main", std::nullopt, "Command sql|select not found"},
        {"PLUGIN:sql|select", app_page, "main", std::nullopt, "Command PLUGIN:sql|select not found"},
        {"", other_site, "main", std::nullopt, "Command  not found"},
        // Another window, or a page of another origin, is granted nothing.
        {"plugin:sql|select", app_page, "second", std::nullopt,
            "Command plugin:sql|select not allowed by ACL"},
        {"plugin:sql|select", other_site, "main", std::nullopt,
            "Command plugin:sql|select not allowed by ACL"},
        {"plugin:sql|select", "pirm-app://localhost:8080/", "main", std::nullopt,
            "Command plugin:sql|select not allowed by ACL"},
        {"plugin:sql|select", "pirm-app://evil@localhost/", "main", std::nullopt,
            "Command plugin:sql|select not allowed by ACL"},
        {"plugin:sql|select", "pirm-app://localhost.example.com/", "main", std::nullopt,
            "Command plugin:sql|select not allowed by ACL"},
        {"plugin:sql|select", "https://localhost/", "main", std::nullopt,
            "Command plugin:sql|select not allowed by ACL"},
        {"plugin:sql|select", "about:blank", "main", std::nullopt,
            "Command plugin:sql|select not allowed by ACL"},
        // Pages under the origin, and hosts named after the program's own protocol, are its own.
        {"plugin:sql|load", "PIRM-APP://LocalHost/abc/transactions?x=1#y", "main",
            Json{{"reached", "sql|load"}}, ""},
        {"plugin:sql|load", "pirm-app://pirm-app.ipc/", "main", Json{{"reached", "sql|load"}}, ""},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.key + " from " + c.page + " in " + c.window);
        auto answers = run(c.key, c.page, c.window);
        // Must hold before the first element is read, and also catches a call that was answered
        // twice.
        ASSERT_EQ(answers.size(), 1u);
        if (c.answer) {
            ASSERT_TRUE(answers[0].has_value()) << answers[0].error().message;
            EXPECT_EQ(*answers[0], *c.answer);
        } else {
            ASSERT_FALSE(answers[0].has_value());
            EXPECT_EQ(answers[0].error().message, c.refusal);
        }
    }
}

TEST_F(CommandCheck, EveryGrantedKeyIsRefusedToAnotherOriginAndPassesTheCheckForTheMainWindow)
{
    // The sum of the per-group counts listed in the manifest test below; a new grant changes both.
    ASSERT_EQ(manifest.allowed().size(), 117u);
    for (const auto& [key, grants] : manifest.allowed()) {
        SCOPED_TRACE(key);
        // route() decides without running the command, so each granted key can be tried without
        // side effects.
        auto remote = router.route(BridgeCall{key, Json::object(), "main", "main", "https://example.com/"});
        ASSERT_FALSE(remote.has_value());
        EXPECT_EQ(remote.error().message, "Command " + key + " not allowed by ACL");
        auto local = router.route(BridgeCall{key, Json::object(), "main", "main", app_page});
        // The fixture has services for just three groups, so a local call may still fail, but with
        // "not found". A permission refusal ends in "not allowed by ACL" and would fail here.
        if (!local) {
            EXPECT_TRUE(local.error().message.ends_with(" not found")) << local.error().message;
        }
    }
}

TEST(PermissionManifest, GrantsEachGroupItsCommandsToTheMainWindowOnly)
{
    const PermissionManifest manifest = build_permission_manifest();
    std::map<std::string, int> per_group;
    for (const auto& [key, grants] : manifest.allowed()) {
        ASSERT_TRUE(key.starts_with("plugin:")) << key;
        // Cuts the group out between the 7 characters of "plugin:" and the bar: in
        // "plugin:sql|select" the bar is at 10, so 3 characters from position 7 give "sql".
        per_group[key.substr(7, key.find('|') - 7)]++;
        // Guards the reads of grants[0] below.
        ASSERT_EQ(grants.size(), 1u) << key;
        EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"});
        EXPECT_TRUE(grants[0].webviews.empty());
        EXPECT_EQ(grants[0].origin, OriginKind::local);
        EXPECT_FALSE(grants[0].scope_id.has_value());
    }
    // The 18 for fs are the 16 commands of the file service and two scope names that no service
    // answers.
    const std::map<std::string, int> expected = {
        {"app", 7},
        {"credentials", 3},
        {"deep-link", 1},
        {"event", 4},
        {"fs", 18},
        {"image", 5},
        {"menu", 22},
        {"opener", 2},
        {"path", 8},
        {"resources", 1},
        {"sql", 5},
        {"tray", 11},
        {"webview", 4},
        {"window", 26},
    };
    // Comparing whole maps also reports a group that is granted but not listed here.
    EXPECT_EQ(per_group, expected);
    EXPECT_TRUE(manifest.denied().empty());
    // Window changes and file commands that the page must not gain by accident; adding one to the
    // manifest fails here.
    for (const char* key : {"plugin:window|set_size", "plugin:window|set_position", "plugin:window|create",
             "plugin:window|destroy", "plugin:fs|read", "plugin:fs|write_dir"})
        EXPECT_FALSE(manifest.allowed().contains(key)) << key;
}

TEST(PermissionManifest, DeniedRecordsWinOverAllowedOnes)
{
    // One grant covers the program's own pages in the window "main", the other covers remote pages
    // of a pattern of hosts in any window.
    const Grant main{{"main"}, {}, OriginKind::local, {}, std::nullopt};
    const Grant any_remote{{"*"}, {}, OriginKind::remote, "https://*.example.com/*", std::nullopt};
    // The same key is allowed by both grants and denied by the remote one.
    PermissionManifest manifest({{"plugin:a|b", {main, any_remote}}}, {{"plugin:a|b", {any_remote}}}, {});
    const CallOrigin local{OriginKind::local, app_page};
    const CallOrigin remote{OriginKind::remote, "https://www.example.com/x"};
    // The denied record is for remote pages, so the local call keeps its single matching grant.
    EXPECT_EQ(manifest.resolve("plugin:a|b", "main", "main", local).size(), 1u);
    // The remote page matches an allowed and a denied record, and the denied one leaves it with
    // nothing.
    EXPECT_TRUE(manifest.resolve("plugin:a|b", "main", "main", remote).empty());
    // Window labels are compared whole, so "main" does not cover "mainly".
    EXPECT_TRUE(manifest.resolve("plugin:a|b", "mainly", "mainly", local).empty());
}

TEST_F(CommandCheck, AServiceThatThrowsAfterAnsweringAnswersOnce)
{
    ThrowingService throwing;
    // Takes effect for the next call because the router looks the service up each time.
    services["sql"] = &throwing;
    auto answers = run("plugin:sql|select");
    // The exception must neither escape from handle() nor add an error after the answer already
    // given.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(*answers[0], Json("first"));
}

} // namespace
} // namespace pirm
