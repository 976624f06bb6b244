/*
 * Checks which command lines carry a deep link, how the schemes are read from the configuration,
 * and that the URL parser refuses special schemes. deep_link_of is tested as a pure function of
 * the arguments and the configuration: it answers the link in normalised form, or nothing. Reading
 * the configuration has three outcomes, which the tests keep apart: schemes, no configuration, or
 * an error.
 */
#include "services/deep_link/deep_link_rule.h"
#include "services/deep_link/url.h"

#include <gtest/gtest.h>

namespace pirm {
namespace {

using Strings = std::vector<std::string>;

const DeepLinkConfig pirm_scheme{{"pirm"}};

TEST(DeepLinkRule, AcceptsOnlyTheOneArgumentThatIsAURLOfAConfiguredScheme)
{
    struct Case {
        std::string name;
        Strings arguments;
        std::optional<std::string> link;
    };
    const std::string exe = "/opt/pirm/pirm";
    // The first argument is the program's own path, so a link needs a list of exactly two. The
    // scheme is lowered while host and fragment keep their case. Outer spaces are trimmed and an
    // inner one becomes %20, but an existing %7C is not encoded again. A space in the host refuses
    // the whole link.
    const Case cases[] = {
        {"sign-in result", {exe, "pirm://auth#access_token=x&expires_in=3599&state=s"},
            "pirm://auth#access_token=x&expires_in=3599&state=s"},
        {"no argument", {exe}, std::nullopt},
        {"no program path either", {}, std::nullopt},
        {"two arguments", {exe, "pirm://a", "pirm://b"}, std::nullopt},
        {"another scheme", {exe, "https://example.com/"}, std::nullopt},
        {"scheme only as a prefix", {exe, "pirmx://a"}, std::nullopt},
        {"not a URL", {exe, "--flag"}, std::nullopt},
        {"relative reference", {exe, "//auth#a=1"}, std::nullopt},
        {"capital scheme is lowered", {exe, "PIRM://Auth#Token=X"}, "pirm://Auth#Token=X"},
        {"spaces and quotes encoded", {exe, " pirm://auth#a=b c\"d "}, "pirm://auth#a=b%20c%22d"},
        {"encoded fragment kept", {exe, "pirm://auth#state=%7Cx%20y"}, "pirm://auth#state=%7Cx%20y"},
        {"forbidden host", {exe, "pirm://a b/"}, std::nullopt},
        {"opaque path", {exe, "pirm:open?x=1"}, "pirm:open?x=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deep_link_of(c.arguments, pirm_scheme), c.link) << c.name;
}

TEST(DeepLinkRule, NoSchemeMatchesWithoutSchemes)
{
    EXPECT_EQ(deep_link_of({"/p", "pirm://auth"}, DeepLinkConfig{}), std::nullopt);
    EXPECT_EQ(deep_link_of({"/p", "other://auth"}, DeepLinkConfig{{"pirm", "other"}}), "other://auth");
}

TEST(DeepLinkConfig, ReadsTheDesktopSchemes)
{
    const auto config
        = parse_deep_link_config(Json::parse(R"({"desktop": {"schemes": ["pirm", "pirm-dev"]}})"));
    // The outer result says that reading succeeded, the inner optional that there is something to
    // use; both must hold before the double dereference below.
    ASSERT_TRUE(config && *config);
    EXPECT_EQ((*config)->schemes, (Strings{"pirm", "pirm-dev"}));

    for (const Json& none : {Json::object(), Json(nullptr)}) {
        const auto absent = parse_deep_link_config(none);
        ASSERT_TRUE(absent);
        EXPECT_FALSE(*absent) << none.dump();
    }
}

TEST(DeepLinkConfig, RefusesWhatCouldNeverMatchOrWouldBreakTheRegistration)
{
    // "Pirm" could never match, since a parsed URL has a lower-case scheme, and "https" could not
    // because the parser refuses it. A semicolon would end the MimeType item in the desktop entry,
    // and an equals sign would garble the key in mimeapps.list.
    for (const char* text : {
             R"({"desktop": ["pirm"]})",
             R"({"desktop": {"schemes": "pirm"}})",
             R"({"desktop": {"schemes": [1]}})",
             R"({"desktop": {"schemes": ["Pirm"]}})",
             R"({"desktop": {"schemes": ["pi rm"]}})",
             R"({"desktop": {"schemes": ["pirm;x=y"]}})",
             R"({"desktop": {"schemes": ["1pirm"]}})",
             R"({"desktop": {"schemes": [""]}})",
             R"({"desktop": {"schemes": ["https"]}})",
             R"({"mobile": {}})",
         }) {
        EXPECT_FALSE(parse_deep_link_config(Json::parse(text))) << text;
    }
}

TEST(Url, RefusesSpecialSchemesWithoutGuessingTheirHost)
{
    for (const char* input : {"http://example.com/", "HTTPS://a", "file:///etc", "ws:x", "ftp://h"}) {
        const auto url = parse_absolute_url(input);
        ASSERT_FALSE(url) << input;
        EXPECT_NE(url.error().message.find("special scheme"), std::string::npos) << input;
    }
}

} // namespace
} // namespace pirm
