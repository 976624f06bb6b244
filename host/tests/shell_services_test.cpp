/*
 * Drives the services behind the page's shell commands through the same call path, by command name
 * and JSON arguments, and checks their answers, their refusals and what reaches the platform.
 * Fakes for windows, image decoding and launching are passed to the constructors and later asked
 * what they saw. The app, path, image and opener services are initialised with a host before their
 * first call; the others are called as built. The image and resources services share one resource
 * table, so an image made by one is closed by the other.
 */
#include "services/app/app_service.h"
#include "services/image/image_service.h"
#include "services/opener/opener_service.h"
#include "services/path/path_service.h"
#include "services/resources/resources_service.h"
#include "services/window/webview_service.h"
#include "services/window/window_service.h"

#include "tests/call_service.h"
#include "tests/fake_platform.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace pirm {
namespace {

using testing::call;
using testing::initialised;
using testing::ProgramServiceHost;

// For calls that must succeed. A refusal is recorded as a failure with its message, but the test
// goes on with a text in place of the answer, so the caller's own comparison fails too instead of
// reading a missing value.
Json answer(Service& service, const std::string& command, Json args = Json::object())
{
    auto result = call(service, command, std::move(args));
    EXPECT_TRUE(result.has_value()) << command << ": " << (result ? "" : result.error().message);
    return result.value_or(Json("<refused>"));
}

TEST(AppService, AnswersTheProgramsIdentity)
{
    ProgramServiceHost host;
    AppService app;
    initialised(app, host);
    EXPECT_EQ(answer(app, "name"), "pirm");
    EXPECT_EQ(answer(app, "version"), "0.1.0");
    EXPECT_EQ(answer(app, "identifier"), "com.user.pirm");
    EXPECT_EQ(answer(app, "shell_version"), "0.1.0");
    // Null is an answer here and not a refusal, since answer() also demands that the call
    // succeeds.
    EXPECT_TRUE(answer(app, "bundle_type").is_null());
    EXPECT_FALSE(call(app, "register_listener", {{"event", "back-button"}, {"handler", 1}}).has_value());
}

TEST(WindowService, AnswersQueriesOfTheCallingOrNamedWindow)
{
    testing::FakeWindowSystem windows;
    WindowService service(windows);
    EXPECT_EQ(answer(service, "inner_size"), (Json{{"width", 1000}, {"height", 750}}));
    EXPECT_EQ(answer(service, "scale_factor"), 1.25);
    EXPECT_EQ(answer(service, "is_resizable"), true);
    EXPECT_EQ(answer(service, "is_fullscreen"), false);
    EXPECT_EQ(answer(service, "theme"), "dark");
    EXPECT_EQ(answer(service, "get_all_windows"), Json::array({"main"}));
    // A point at x = 2000 lies on the monitor named "right"; one at x = -1 lies on none, which
    // gives null and not an error. A window label that does not exist is an error.
    EXPECT_EQ(answer(service, "monitor_from_point", {{"x", 2000}, {"y", 10}})["name"], "right");
    EXPECT_TRUE(answer(service, "monitor_from_point", {{"x", -1}, {"y", 10}}).is_null());
    auto missing = call(service, "title", {{"label", "settings"}});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message, "window not found: settings");
}

TEST(WindowService, TogglesMaximizeOnlyForAResizableWindow)
{
    testing::FakeWindowSystem windows;
    WindowService service(windows);
    answer(service, "internal_toggle_maximize");
    EXPECT_EQ(windows.windows["main"].maximize_toggles, 1);
    // Without the resizable flag the command still succeeds, as answer() demands, but the count
    // stays at 1: the toggle is skipped silently.
    windows.windows["main"].flags.erase(WindowFlag::resizable);
    answer(service, "internal_toggle_maximize");
    EXPECT_EQ(windows.windows["main"].maximize_toggles, 1);
}

TEST(WebviewService, ListsEachWindowsWebView)
{
    testing::FakeWindowSystem windows;
    WebviewService service(windows);
    EXPECT_EQ(
        answer(service, "get_all_webviews"), Json::array({Json{{"label", "main"}, {"windowLabel", "main"}}}));
    EXPECT_EQ(answer(service, "webview_size"), (Json{{"width", 1000}, {"height", 750}}));
    // The command is refused, not ignored.
    EXPECT_FALSE(call(service, "internal_toggle_devtools").has_value());
}

TEST(PathService, WorksOnPathTexts)
{
    ProgramServiceHost host;
    PathService path;
    initialised(path, host);
    struct Case {
        const char* command;
        Json args;
        // As null stands for a refusal, a row cannot expect a null answer.
        Json expected; // null: refused
    };
    // The two ways of combining parts differ on absolute ones. Join only strings them together:
    // /a, b/, ../c and /d become /a/b/../c/d and then /a/c/d. Resolve starts afresh at an absolute
    // part: x is dropped at /a/b, and ../c leads to /a/c. An absolute path given with a directory
    // name stays below that directory, and a text where join wants a list is refused.
    const Case cases[] = {
        {"basename", {{"path", "/a/b/report.xlsx"}}, "report.xlsx"},
        {"basename", {{"path", "/a/b/report.xlsx"}, {"ext", ".xlsx"}}, "report"},
        {"basename", {{"path", "/a/b/"}}, "b"},
        {"basename", {{"path", "/"}}, nullptr},
        {"dirname", {{"path", "/a/b/c.txt"}}, "/a/b"},
        {"dirname", {{"path", "/"}}, nullptr},
        {"extname", {{"path", "archive.tar.gz"}}, "gz"},
        {"extname", {{"path", "/a/README"}}, nullptr},
        {"is_absolute", {{"path", "/a"}}, true},
        {"is_absolute", {{"path", "a/b"}}, false},
        {"join", {{"paths", {"/a", "b/", "../c", "/d"}}}, "/a/c/d"},
        {"join", {{"paths", {"a", "", "b"}}}, "a/b"},
        {"normalize", {{"path", "/a//b/./c/../d/"}}, "/a/b/d"},
        {"normalize", {{"path", ""}}, "."},
        {"resolve", {{"paths", {"x", "/a/b", "../c"}}}, "/a/c"},
        {"resolve_directory", {{"directory", "download"}, {"path", "x.xlsx"}}, "/home/u/Downloads/x.xlsx"},
        {"resolve_directory", {{"directory", "appData"}}, "/home/u/.local/share/com.user.pirm"},
        {"resolve_directory", {{"directory", "appConfig"}, {"path", "/abs"}},
            "/home/u/.config/com.user.pirm/abs"},
        {"resolve_directory", {{"directory", "nowhere"}}, nullptr},
        {"join", {{"paths", "/a"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
        auto result = call(path, c.command, c.args);
        if (c.expected.is_null())
            EXPECT_FALSE(result.has_value());
        else
            EXPECT_EQ(result.value_or(Json("<refused>")), c.expected);
    }
    // With no absolute part the result starts from the working directory of the process, so the
    // expected path has to be worked out at run time.
    EXPECT_EQ(
        answer(path, "resolve", {{"paths", {"rel"}}}), (std::filesystem::current_path() / "rel").string());
}

// Counts calls of close() in a number owned by the test. Destroying the object does not count, so
// a resource dropped without being closed shows up as a missing count.
class ClosingResource : public Resource {
public:
    explicit ClosingResource(int& closed)
        : closed_(closed)
    {
    }
    void close() override { ++closed_; }

private:
    int& closed_;
};

TEST(ResourcesService, ClosesAResourceOnceAndEveryOneAtExit)
{
    ResourcesService service;
    ResourceTable& table = service.table();
    int closed = 0;
    ResourceId first = table.add(std::make_shared<ClosingResource>(closed));
    table.add(std::make_shared<ClosingResource>(closed));

    // The first close removes the id, so the second is refused and the count stays at 1. At exit
    // only the other resource is left, which makes 2; a total of 3 would mean that the first was
    // closed twice.
    EXPECT_TRUE(call(service, "close", {{"rid", first}}).has_value());
    EXPECT_EQ(closed, 1);
    auto again = call(service, "close", {{"rid", first}});
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().message, "resource id " + std::to_string(first) + " is invalid");
    EXPECT_FALSE(call(service, "close", {{"rid", -1}}).has_value());
    service.on_exit();
    EXPECT_EQ(closed, 2);
}

TEST(ImageService, KeepsImagesAsResourcesTheResourceServiceCloses)
{
    ProgramServiceHost host;
    testing::RawDecoder decoder;
    ResourcesService resources;
    ImageService images(resources.table(), decoder);
    initialised(images, host);

    // Eight bytes are two pixels of four, which fits 2 x 1. The same bytes are refused below for 3
    // x 1, which needs twelve.
    Json pixels = Json::array({1, 2, 3, 4, 5, 6, 7, 8});
    Json rid = answer(images, "new", {{"rgba", pixels}, {"width", 2}, {"height", 1}});
    EXPECT_EQ(answer(images, "size", {{"rid", rid}}), (Json{{"width", 2}, {"height", 1}}));
    EXPECT_EQ(answer(images, "rgba", {{"rid", rid}}), pixels);
    // The bytes begin with width and height, 1 and 1, and the remaining four are the single pixel.
    // The input 1, 1, 9 is refused later because it has only one of those four.
    Json decoded = answer(images, "from_bytes", {{"bytes", {1, 1, 9, 9, 9, 255}}});
    EXPECT_EQ(answer(images, "size", {{"rid", decoded}}), (Json{{"width", 1}, {"height", 1}}));

    EXPECT_FALSE(call(images, "new", {{"rgba", pixels}, {"width", 3}, {"height", 1}}).has_value());
    EXPECT_FALSE(call(images, "from_bytes", {{"bytes", {1, 1, 9}}}).has_value());
    // 256 does not fit in a byte, so the list is refused.
    EXPECT_FALSE(call(images, "from_bytes", {{"bytes", {256}}}).has_value());
    // Reading a file is held to the file scope.
    EXPECT_FALSE(call(images, "from_path", {{"path", "/etc/hostname"}}).has_value());

    // Closing through the resources service must make the id invalid for the image service as
    // well.
    ASSERT_TRUE(call(resources, "close", {{"rid", rid}}).has_value());
    const std::string number = std::to_string(rid.get<ResourceId>());
    EXPECT_EQ(call(images, "size", {{"rid", rid}}).error().message, "resource id " + number + " is invalid");
    // This id is valid but belongs to a resource of another kind, so the message differs from the
    // one for a closed id.
    ResourceId other = resources.table().add(std::make_shared<Resource>());
    EXPECT_EQ(call(images, "rgba", {{"rid", other}}).error().message,
        "resource id " + std::to_string(other) + " is not an image");
}

TEST(OpenerService, OpensAddressesWithinItsScopeOnly)
{
    ProgramServiceHost host;
    testing::RecordingLauncher launcher;
    OpenerService opener(launcher);
    initialised(opener, host);
    EXPECT_TRUE(call(opener, "open_url", {{"url", "https://example.com/a"}}).has_value());
    // A null "with" counts as no program named, so the address is opened.
    EXPECT_TRUE(call(opener, "open_url", {{"url", "mailto:a@example.com"}, {"with", nullptr}}).has_value());
    // The third address is within the scope by itself and is refused only because a program is
    // named.
    for (Json args : {Json{{"url", "file:///etc/passwd"}}, Json{{"url", "HTTPS://example.com"}},
             Json{{"url", "https://example.com"}, {"with", "firefox"}}}) {
        auto refused = call(opener, "open_url", args);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error().message, "Not allowed to open url " + args["url"].get<std::string>());
    }
    // Holds just the two accepted addresses, in order: a refused one must not reach the launcher.
    EXPECT_EQ(launcher.opened, (std::vector<std::string>{"https://example.com/a", "mailto:a@example.com"}));

    EXPECT_TRUE(call(opener, "reveal_item_in_dir", {{"path", "/tmp"}}).has_value());
    // A path that does not exist is refused before anything is revealed, so the list below holds
    // /tmp alone.
    EXPECT_FALSE(call(opener, "reveal_item_in_dir", {{"path", "/nonexistent/x"}}).has_value());
    EXPECT_EQ(launcher.revealed, std::vector<std::string>{"/tmp"});
    EXPECT_NE(opener.page_script().find("plugin:opener|open_url"), std::string_view::npos);
}

} // namespace
} // namespace pirm
