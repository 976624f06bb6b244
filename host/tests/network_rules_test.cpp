/*
 * Checks the content rules and the settings script that are generated for the page. The rules are
 * parsed from their JSON text and replayed by a small reader, which gives a verdict for each
 * sample address, so the test depends on what the rules let through and not on how they are
 * written. The script and the literal patterns are compared as text.
 */
#include "context/google_settings.h"
#include "context/network_rules.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

namespace pirm {
namespace {

// Whether a load of `url` passes the rules, read as WebKit reads them: in order, a block rule
// blocks, an ignore-previous-rules rule undoes what came before.
bool passes(const nlohmann::json& rules, const std::string& url)
{
    // An address that no rule matches passes. The last matching rule decides: a block followed by
    // an ignore-previous-rules rule ends as false, the reverse order as true.
    bool blocked = false;
    for (const auto& rule : rules) {
        std::regex filter(rule["trigger"]["url-filter"].get<std::string>(), std::regex::icase);
        // The search finds a filter anywhere in the address, so a filter that must hold from the
        // start has to carry its own anchor.
        if (!std::regex_search(url, filter))
            continue;
        blocked = rule["action"]["type"] == "block";
    }
    return !blocked;
}

TEST(NetworkRules, LetThePageReachItsOwnOriginAndTheGivenOnesOnly)
{
    const auto rules
        = nlohmann::json::parse(network_rules({"https://www.googleapis.com", "http://127.0.0.1:28417"}));
    // The refused addresses are near misses of the allowed ones: a longer host that begins with an
    // allowed one, a letter where the host has a dot, port 2841 as a prefix of 28417, and the
    // right host under another scheme.
    const std::pair<std::string, bool> loads[] = {
        {"pirm-app://localhost/", true},
        {"pirm-app://localhost/assets/index-abc.js", true},
        {"data:image/png;base64,AAAA", true},
        {"blob:pirm-app://localhost/1234", true},
        {"https://www.googleapis.com/drive/v3/files?spaces=appDataFolder", true},
        {"http://127.0.0.1:28417/upload/drive/v3/files/abc", true},
        {"https://www.googleapis.com.evil.example/drive/v3/files", false},
        {"https://wwwxgoogleapis.com/drive/v3/files", false},
        {"http://127.0.0.1:28418/drive/v3/files", false},
        {"http://127.0.0.1:2841/drive/v3/files", false},
        {"https://example.com/", false},
        {"http://www.googleapis.com/drive/v3/files", false},
        {"pirm-app://other/", false},
        {"file:///etc/passwd", false},
        {"ws://127.0.0.1:28417/", false},
    };
    for (const auto& [url, expected] : loads)
        EXPECT_EQ(passes(rules, url), expected) << url;
}

TEST(NetworkRules, AnOriginIsMatchedLiterally)
{
    // The first text is an ordinary literal, so its final pair of backslashes is one character;
    // the expected text is raw, and its final pair is that character escaped. Colons and slashes
    // stay as they are.
    EXPECT_EQ(
        literal_pattern("https://a.b:1/(x)*+?[]{}|^$\\"), R"(https://a\.b:1/\(x\)\*\+\?\[\]\{\}\|\^\$\\)");
}

TEST(GoogleSettingsScript, HandsThePageEveryValueOfTheBuild)
{
    const std::string script = google_settings_script({"https://auth.example/o/oauth2/v2/auth", "client-1",
        "https://redirect.example/auth", "https://api.example"});
    // The three raw pieces join into one text, so the order of the keys and the lack of spaces are
    // checked too.
    EXPECT_NE(script.find(R"(Object.freeze({"authorizationEndpoint":"https://auth.example/o/oauth2/v2/auth",)"
                          R"("clientId":"client-1","redirectPage":"https://redirect.example/auth",)"
                          R"("apiHost":"https://api.example"}))"),
        std::string::npos)
        << script;
}

} // namespace
} // namespace pirm
