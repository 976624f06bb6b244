#include "src/bridge_message.h"
#include "src/z85.h"

#include <gtest/gtest.h>

namespace {

TEST(Z85, EncodesGroupsOfFourBytes)
{
    const std::uint8_t hello[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(pirm::z85_encode(hello).value(), "HelloWorld");
    const std::uint8_t extremes[] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(pirm::z85_encode(extremes).value(), "00000%nSc0");
    EXPECT_FALSE(pirm::z85_encode(std::span(hello, 5)).has_value());
}

TEST(BridgeToken, TwentyZ85CharactersFreshEveryRun)
{
    std::string first = pirm::make_bridge_token().value();
    std::string second = pirm::make_bridge_token().value();
    EXPECT_EQ(first.size(), 20u);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.find_first_of("\"'\\ "), std::string::npos);
}

TEST(BridgeMessage, OnlyCallsWithTheRunsTokenPass)
{
    const std::string token = "0123456789abcdefghij";
    auto call = pirm::read_bridge_message(
        R"({"token":"0123456789abcdefghij","key":"plugin:sql|select","args":{"db":"sqlite:app.db"}})", token);
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->key, "plugin:sql|select");
    EXPECT_EQ(call->args, (pirm::Json{{"db", "sqlite:app.db"}}));

    auto bare = pirm::read_bridge_message(R"({"token":"0123456789abcdefghij","key":"x"})", token);
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->args, pirm::Json::object());

    for (const char* dropped : {
             R"({"key":"plugin:sql|select","args":{}})",
             R"({"token":"0123456789abcdefghiJ","key":"k"})",
             R"({"token":"0123456789abcdefghi","key":"k"})",
             R"({"token":"","key":"k"})",
             R"({"token":12,"key":"k"})",
             R"(["0123456789abcdefghij"])",
             "not json",
         })
        EXPECT_FALSE(pirm::read_bridge_message(dropped, token).has_value()) << dropped;
}

TEST(BridgeMessage, AnUnreadableCallWithTheRunsTokenIsAnsweredWithAnError)
{
    const std::string token = "0123456789abcdefghij";
    // JSON.stringify writes a lone surrogate as an escape that no UTF-8 parser accepts.
    auto call = pirm::read_bridge_message(
        R"({"token":"0123456789abcdefghij","key":"plugin:sql|execute","args":{"values":["\ud800"]}})", token);
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->unreadable, "the call's arguments are not valid Unicode text");

    auto readable = pirm::read_bridge_message(R"({"token":"0123456789abcdefghij","key":"k"})", token);
    ASSERT_TRUE(readable.has_value());
    EXPECT_FALSE(readable->unreadable.has_value());

    for (const char* dropped : {
             R"({"token":"0123456789abcdefghiJ","key":"k","args":["\ud800"]})",
             R"({"token":"0123456789abcdefghij0","args":["\ud800"]})",
             R"({"key":"k","token":"0123456789abcdefghij","args":["\ud800"]})",
         })
        EXPECT_FALSE(pirm::read_bridge_message(dropped, token).has_value()) << dropped;
}

TEST(BridgeMessage, RepliesAndCallbacksAreJsonText)
{
    EXPECT_EQ(pirm::bridge_reply_text(pirm::Json{{"rows", 2}}), R"({"ok":{"rows":2}})");
    EXPECT_EQ(pirm::bridge_reply_text(pirm::Json()), R"({"ok":null})");
    EXPECT_EQ(
        pirm::bridge_reply_text(pirm::fail("Command x not found")), R"({"error":"Command x not found"})");
    EXPECT_EQ(pirm::bridge_reply_text(pirm::Json("bad \xff byte")), "{\"ok\":\"bad \xef\xbf\xbd byte\"}");

    pirm::Json message{{"event", "deep-link://new-url"}, {"id", 3}, {"payload", {"pirm://x</script>"}}};
    EXPECT_EQ(pirm::page_callback_script(7, message),
        R"(window.__PIRM_INTERNALS__.dispatch(7, {"event":"deep-link://new-url","id":3,"payload":["pirm://x</script>"]});)");
    EXPECT_EQ(
        pirm::bridge_script_with_token("const t = \"__PIRM_BRIDGE_TOKEN__\";", "abc"), "const t = \"abc\";");
}

} // namespace
