/*
 * Follows a link from the command line to the page. The service gets the launch arguments when it
 * is built, but takes a link from them only in init, where it receives the schemes and the host.
 * From then on get_current answers the latest link as a one-element list, or null, and the host
 * records an event for each link taken. Later launches come in through on_second_launch, which
 * also writes a line to a stream.
 */
#include "queued_service_host.h"

#include "services/deep_link/deep_link_service.h"
#include "services/deep_link/second_launch.h"
#include "services/single_instance/second_launch_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace pirm {
namespace {

using testing::QueuedServiceHost;
using Strings = std::vector<std::string>;

const Json pirm_config = Json::parse(R"({"desktop": {"schemes": ["pirm"]}})");
const std::string exe = "/opt/pirm/pirm";

Json get_current(DeepLinkService& service)
{
    // The service must answer before invoke returns. If it does not, or if the check in the
    // callback fails and leaves the callback early, this text stays and the caller's comparison
    // fails.
    Json answer = "no reply";
    service.invoke({"get_current", Json::object(), "main", [&](Result<Json> result) {
                        ASSERT_TRUE(result);
                        answer = *result;
                    }});
    return answer;
}

TEST(DeepLinkService, TheLaunchsOwnLinkBecomesCurrent)
{
    QueuedServiceHost host;
    DeepLinkService service({exe, "PIRM://auth#access_token=x&expires_in=3599&state=s"});
    ASSERT_TRUE(service.init(pirm_config, host));

    EXPECT_EQ(get_current(service), Json::parse(R"(["pirm://auth#access_token=x&expires_in=3599&state=s"])"));
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].first, "deep-link://new-url");
    EXPECT_EQ(
        host.events[0].second, Json::parse(R"(["pirm://auth#access_token=x&expires_in=3599&state=s"])"));
}

TEST(DeepLinkService, SecondLaunchesSendOnlyLinksAndAlwaysWriteTheLine)
{
    QueuedServiceHost host;
    DeepLinkService service({exe});
    ASSERT_TRUE(service.init(pirm_config, host));
    EXPECT_EQ(get_current(service), Json(nullptr));

    struct Case {
        std::string name;
        Strings arguments;
        Json current; // after the hand-over
        std::size_t events;
    };
    // The cases share one service and build on each other: the two refused launches after the
    // first link leave t=1 current and the count at 1, then t=3 replaces it and makes the count 2.
    const Case cases[] = {
        {"no argument", {exe}, nullptr, 0},
        {"a link", {exe, "pirm://auth#t=1"}, Json::array({"pirm://auth#t=1"}), 1},
        {"two arguments", {exe, "pirm://auth#t=2", "x"}, Json::array({"pirm://auth#t=1"}), 1},
        {"another scheme", {exe, "https://example.com"}, Json::array({"pirm://auth#t=1"}), 1},
        {"a later link replaces", {exe, "pirm://auth#t=3"}, Json::array({"pirm://auth#t=3"}), 2},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        on_second_launch(&service, {"/cwd", c.arguments}, out);
        // The line is the same whether or not a link was taken.
        EXPECT_EQ(out.str(), second_launch_line(c.arguments)) << c.name;
        EXPECT_EQ(get_current(service), c.current) << c.name;
        EXPECT_EQ(host.events.size(), c.events) << c.name;
    }
    EXPECT_EQ(host.events.back().second, Json::array({"pirm://auth#t=3"}));
}

TEST(DeepLinkService, WithoutAConfigurationNoLinkIsTaken)
{
    QueuedServiceHost host;
    DeepLinkService service({exe, "pirm://auth"});
    ASSERT_TRUE(service.init(Json::object(), host));
    service.apply({exe, "pirm://auth"});
    EXPECT_EQ(get_current(service), Json(nullptr));
    EXPECT_TRUE(host.events.empty());

    std::ostringstream out;
    // Without a service the line is still written, with the link among its arguments; only the
    // hand-over is left out.
    on_second_launch(nullptr, {"/cwd", {exe, "pirm://auth"}}, out);
    EXPECT_NE(out.str().find("\"pirm://auth\""), std::string::npos);
}

TEST(DeepLinkService, AMalformedConfigurationFailsItsStart)
{
    QueuedServiceHost host;
    DeepLinkService service({exe});
    // The schemes must be a list, so a single string fails. The commands can still be asked for
    // after the failed start.
    EXPECT_FALSE(service.init(Json::parse(R"({"desktop": {"schemes": "pirm"}})"), host));
    EXPECT_TRUE(service.has_command("get_current"));
    EXPECT_FALSE(service.has_command("register"));
}

} // namespace
} // namespace pirm
