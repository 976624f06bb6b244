/*
 * Pins the values that the built-in application context carries, so that a changed setting shows
 * up as a failed test. The first two tests build a fresh context and compare its fields, and the
 * third checks which addresses count as the program's own.
 */
#include "context/app_config.h"
#include "context/app_context.h"

#include <gtest/gtest.h>

namespace {

TEST(AppContext, HoldsTheFixedConfiguration)
{
    pirm::AppContext context = pirm::build_app_context();
    const pirm::AppConfig& config = context.config;
    // Stops here on any other count, because front() on an empty list is undefined.
    ASSERT_EQ(config.windows.size(), 1u);
    const pirm::WindowConfig& main = config.windows.front();
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.title, "pirm");
    EXPECT_EQ(main.width, 800);
    EXPECT_EQ(main.height, 600);
    EXPECT_TRUE(main.create_at_start && main.resizable && main.decorations && main.visible && main.focus);
    EXPECT_FALSE(main.zoom_hotkeys);
    EXPECT_TRUE(config.security.content_security_policy.empty());

    // The nested braces spell {"desktop":{"schemes":["pirm"]}}: the innermost pair makes a list of
    // one.
    EXPECT_EQ(config.service_entry("deep-link"), (nlohmann::json{{"desktop", {{"schemes", {"pirm"}}}}}));
    EXPECT_EQ(config.service_entry("sql"), nlohmann::json::object());
    EXPECT_EQ(context.package.name, "pirm");
    EXPECT_NE(context.bundle, nullptr);
}

TEST(AppContext, ApplicationInformationAnswers)
{
    pirm::AppInformation info = pirm::app_information(pirm::build_app_context());
    EXPECT_EQ(info.name, "pirm");
    EXPECT_EQ(info.version, "0.1.0");
    EXPECT_EQ(info.identifier, "com.user.pirm");
    EXPECT_EQ(info.shell_version, "0.1.0");
    EXPECT_TRUE(info.bundle_type.is_null());
}

TEST(AppOrigin, OnlyAddressesOfTheOriginBelongToIt)
{
    // The host must end with the address or at a slash or question mark; a longer name or a port
    // makes another origin.
    const struct {
        const char* url;
        bool ours;
    } cases[] = {
        {"pirm-app://localhost", true},
        {"pirm-app://localhost/", true},
        {"pirm-app://localhost/abc/transactions?x#y", true},
        {"pirm-app://localhost?x", true},
        {"pirm-app://localhost.evil.example/", false},
        {"pirm-app://localhost:8080/", false},
        {"pirm-app://other/", false},
        {"https://localhost/", false},
        {"about:blank", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pirm::is_app_address(c.url), c.ours) << c.url;
}

} // namespace
