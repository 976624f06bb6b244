/*
 * Checks the text that crosses between page and host: the Z85 encoding, the token of a run, the
 * reading of incoming calls, and the replies and scripts sent back. Reading has three outcomes. A
 * message without the right token is dropped with no value, one that has it but cannot be read
 * comes back with its error in `unreadable`, and a good one carries its key and arguments. The
 * tests keep the first two apart, since an answer to the page is possible just for the second.
 */
#include "src/bridge_message.h"
#include "src/z85.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(Z85, EncodesGroupsOfFourBytes)
{
    // The first group is 0x864FD26F = 2253378159, whose base-85 digits 43, 14, 21, 21, 24 are H,
    // e, l, l, o.
    const std::uint8_t hello[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(pirm::z85_encode(hello).value(), "HelloWorld");
    // The largest group gives the digits 82, 23, 54, 12, 0, so leading zeros and the top of the
    // range both keep five characters.
    const std::uint8_t extremes[] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(pirm::z85_encode(extremes).value(), "00000%nSc0");
    // Five bytes are one whole group and one byte over, which is refused, not padded.
    EXPECT_FALSE(pirm::z85_encode(std::span(hello, 5)).has_value());
}

TEST(BridgeToken, TwentyZ85CharactersFreshEveryRun)
{
    std::string first = pirm::make_bridge_token().value();
    std::string second = pirm::make_bridge_token().value();
    // Five characters stand for four bytes, so 20 characters carry 16 bytes.
    EXPECT_EQ(first.size(), 20u);
    EXPECT_NE(first, second);
    // The token is pasted between double quotes in the bridge script, where a quote or backslash
    // would break the literal.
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

    // A call that leaves out its arguments gets an empty object, not null.
    auto bare = pirm::read_bridge_message(R"({"token":"0123456789abcdefghij","key":"x"})", token);
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->args, pirm::Json::object());

    // In turn: no token, a last letter in the other case, one character short, an empty token, a
    // number, a list instead of an object, and text that is not JSON.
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
    // The call has a value although parsing failed, so the page can be sent an error and is not
    // left waiting.
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->unreadable, "the call's arguments are not valid Unicode text");

    auto readable = pirm::read_bridge_message(R"({"token":"0123456789abcdefghij","key":"k"})", token);
    ASSERT_TRUE(readable.has_value());
    EXPECT_FALSE(readable->unreadable.has_value());

    // When the text cannot be parsed, the token counts just if it is whole and stands first. The
    // second message has one character too many, and the third has the right token after another
    // member; both are dropped.
    for (const char* dropped : {
             R"({"token":"0123456789abcdefghiJ","key":"k","args":["\ud800"]})",
             R"({"token":"0123456789abcdefghij0","args":["\ud800"]})",
             R"({"key":"k","token":"0123456789abcdefghij","args":["\ud800"]})",
         })
        EXPECT_FALSE(pirm::read_bridge_message(dropped, token).has_value()) << dropped;
}

// Arrays or objects nested `depth` levels: [[[...]]] or {"a":{"a":...1}}.
std::string nested(std::size_t depth, bool objects)
{
    // Each level takes six characters, five to open and one to close, and the innermost value adds
    // one: depth 2 gives {"a":{"a":1}}.
    if (objects) {
        std::string text;
        text.reserve(depth * 6 + 1);
        for (std::size_t i = 0; i < depth; ++i)
            text += R"({"a":)";
        return text + "1" + std::string(depth, '}');
    }
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(BridgeMessage, DeepNestingIsRefusedBeforeTheCallIsRead)
{
    const std::string token = "0123456789abcdefghij";
    // The exact opening that identifies a call whose remaining text is not parsed.
    const std::string lead = R"({"token":"0123456789abcdefghij",)";
    // Where the deep member stands: before or after other members, in each member of a call.
    const std::vector<std::function<std::string(const std::string&)>> shapes = {
        [](const std::string& deep) { return R"({"a":)" + deep + R"(,"b":1})"; },
        [](const std::string& deep) { return R"({"key":"plugin:sql|select","args":)" + deep + "}"; },
        [&](const std::string& deep) { return lead + R"("key":)" + deep + R"(,"args":{}})"; },
        [&](const std::string& deep) { return lead + R"("key":"k","args":)" + deep + "}"; },
        [&](const std::string& deep) {
            return lead + R"("key":"plugin:sql|execute","args":{"db":"sqlite:app.db","values":[)" + deep
                + R"(],"query":"SELECT ?"}})";
        },
        [&](const std::string& deep) { return lead + R"("id":)" + deep + R"(,"key":"k"})"; },
        [&](const std::string& deep) { return R"({"args":)" + deep + R"(,"token":"0123456789abcdefghij"})"; },
    };
    // Depths up to a million would exhaust the stack of a reader that recursed once per level.
    for (std::size_t depth : {1'000u, 10'000u, 100'000u, 1'000'000u}) {
        for (bool objects : {false, true}) {
            const std::string deep = nested(depth, objects);
            for (std::size_t i = 0; i < shapes.size(); ++i) {
                const std::string text = shapes[i](deep);
                auto call = pirm::read_bridge_message(text, token);
                const auto where = "shape " + std::to_string(i) + ", depth " + std::to_string(depth)
                    + (objects ? " of objects" : " of arrays");
                // Shapes 0 and 1 carry no token, and shape 6 carries it behind the deep member;
                // none of them starts with the lead, so no answer is due.
                if (!text.starts_with(lead)) {
                    EXPECT_FALSE(call.has_value()) << where << ": a call without the token is dropped";
                    continue;
                }
                ASSERT_TRUE(call.has_value()) << where;
                EXPECT_EQ(call->unreadable, "invalid call: arrays and objects nest deeper than 128 levels")
                    << where;
            }
        }
    }

    // The limit counts the call's own record: its arguments may nest 127 levels.
    auto deepest = pirm::read_bridge_message(lead + R"("key":"k","args":)" + nested(127, false) + "}", token);
    ASSERT_TRUE(deepest.has_value());
    EXPECT_FALSE(deepest->unreadable.has_value());
    EXPECT_EQ(deepest->args.dump(), nested(127, false));
    // 128 levels of arguments inside the call's own object make 129, one past the limit.
    auto deeper = pirm::read_bridge_message(lead + R"("key":"k","args":)" + nested(128, true) + "}", token);
    ASSERT_TRUE(deeper.has_value());
    EXPECT_TRUE(deeper->unreadable.has_value());
    // Brackets inside strings are text, escaped quotes included.
    auto quoted = pirm::read_bridge_message(
        lead + R"("key":"k","args":{"q":")" + std::string(500, '[') + R"(\"[{"}})", token);
    // The 500 quoted brackets would break the limit of 128 if they were counted.
    ASSERT_TRUE(quoted.has_value());
    EXPECT_FALSE(quoted->unreadable.has_value());
    EXPECT_EQ(quoted->args["q"], std::string(500, '[') + "\"[{");
}

TEST(BridgeMessage, RepliesAndCallbacksAreJsonText)
{
    EXPECT_EQ(pirm::bridge_reply_text(pirm::Json{{"rows", 2}}), R"({"ok":{"rows":2}})");
    // A null result still stands under "ok", so it differs from a failure.
    EXPECT_EQ(pirm::bridge_reply_text(pirm::Json()), R"({"ok":null})");
    EXPECT_EQ(
        pirm::bridge_reply_text(pirm::fail("Command x not found")), R"({"error":"Command x not found"})");
    // A byte that is not UTF-8 is replaced, because the reply must stay valid JSON text.
    EXPECT_EQ(pirm::bridge_reply_text(pirm::Json("bad \xff byte")), "{\"ok\":\"bad \xef\xbf\xbd byte\"}");

    // Braces around a single string make a JSON array, so the payload is a list of one address.
    pirm::Json message{{"event", "deep-link://new-url"}, {"id", 3}, {"payload", {"pirm://x</script>"}}};
    EXPECT_EQ(pirm::page_callback_script(7, message),
        R"(window.__PIRM_INTERNALS__.dispatch(7, {"event":"deep-link://new-url","id":3,"payload":["pirm://x</script>"]});)");
    EXPECT_EQ(
        pirm::bridge_script_with_token("const t = \"__PIRM_BRIDGE_TOKEN__\";", "abc"), "const t = \"abc\";");
}

} // namespace
