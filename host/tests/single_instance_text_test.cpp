/*
 * Checks the texts that pass between two launches of the app, byte by byte. Lock and socket paths
 * are made from one identifier, a payload carries the launch folder and the arguments to the
 * reading side, and one line reports the launch with the link fragments hidden. The payload has no
 * escaping, so what building writes and what reading splits are tested apart; reading also
 * replaces invalid UTF-8, by the rule that the Utf8Lossy cases spell out.
 */
#include "services/single_instance/handover_payload.h"
#include "services/single_instance/instance_names.h"
#include "services/single_instance/second_launch_line.h"
#include "services/single_instance/utf8_lossy.h"

#include <gtest/gtest.h>

namespace pirm {
namespace {

using Strings = std::vector<std::string>;

TEST(InstanceNames, AreMadeFromTheIdentifier)
{
    const auto names = instance_names("com.user.pirm");
    EXPECT_EQ(names.mutex, "com.user.pirm-sim");
    EXPECT_EQ(names.window_class, "com.user.pirm-sic");
    EXPECT_EQ(names.window_title, "com.user.pirm-siw");

    // The folder with and without its ending slash must give the same paths, since a doubled slash
    // would fail these text comparisons.
    for (const std::string dir : {"/run/user/1000", "/run/user/1000/"}) {
        const auto paths = instance_paths(names, dir);
        EXPECT_EQ(paths.lock, "/run/user/1000/com.user.pirm-sim.lock");
        EXPECT_EQ(paths.socket, "/run/user/1000/com.user.pirm-sic.sock");
    }
}

TEST(HandOverPayload, IsTheFolderThenEachArgumentAfterABarEndedByAZeroByte)
{
    struct Case {
        HandOver hand_over;
        std::string payload;
    };
    // The zero byte is added as a char because a "\0" inside a literal would end the text when it
    // becomes a std::string.
    const Case cases[] = {
        {{"/home/u", {"/opt/pirm", "pirm://auth#a=1"}},
            std::string("/home/u|/opt/pirm|pirm://auth#a=1") + '\0'},
        {{"/home/u", {"/opt/pirm"}}, std::string("/home/u|/opt/pirm") + '\0'},
        // A folder that could not be read goes as an empty piece.
        {{"", {"/opt/pirm", "x"}}, std::string("|/opt/pirm|x") + '\0'},
        {{"/", {"/opt/pirm", "a", "", "b"}}, std::string("/|/opt/pirm|a||b") + '\0'},
    };
    // The round trip holds because no piece here contains a bar. A bar inside an argument would
    // come back as a split, as the next test shows.
    for (const auto& c : cases) {
        const std::string payload = build_hand_over_payload(c.hand_over);
        EXPECT_EQ(payload, c.payload);
        const HandOver back = parse_hand_over_payload(payload);
        EXPECT_EQ(back.working_directory, c.hand_over.working_directory);
        EXPECT_EQ(back.arguments, c.hand_over.arguments);
    }
}

TEST(HandOverPayload, ReadingSplitsAtEveryBarAndStopsAtTheFirstZeroByte)
{
    struct Case {
        std::string name;
        std::string payload;
        std::string directory;
        Strings arguments;
    };
    // The first piece is the folder and each later one an argument. So "/d" alone gives no
    // arguments, while "|" splits into two empty pieces: an empty folder and one empty argument.
    // In the last case the cut-off sequence before a bar becomes one replacement and does not
    // swallow the bar.
    const Case cases[] = {
        {"bar inside an argument", std::string("/d|/p|pirm://a#x|y") + '\0', "/d", {"/p", "pirm://a#x", "y"}},
        {"no zero byte: all bytes", "/d|/p|pirm://x", "/d", {"/p", "pirm://x"}},
        {"bytes after the zero byte", std::string("/d|/p") + '\0' + "|ignored", "/d", {"/p"}},
        {"no bar at all", std::string("/d") + '\0', "/d", {}},
        {"empty", "", "", {}},
        {"only a bar", "|", "", {""}},
        {"invalid UTF-8 replaced", "/d\xff|/p|pirm://\xe2\x82|\xf0\x9f\x98\x80", "/d\uFFFD",
            {"/p", "pirm://\uFFFD", "\U0001F600"}},
    };
    for (const auto& c : cases) {
        const HandOver hand_over = parse_hand_over_payload(c.payload);
        EXPECT_EQ(hand_over.working_directory, c.directory) << c.name;
        EXPECT_EQ(hand_over.arguments, c.arguments) << c.name;
    }
}

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubpartOnce)
{
    struct Case {
        std::string input;
        std::string output;
    };
    // A sequence cut short counts once for the bytes that could still have begun a character: E2
    // 82 gives one replacement. Where the second byte is already out of range for its lead byte,
    // as in E0 80, ED A0 or F4 90, no such beginning exists and each byte is replaced on its own.
    const Case cases[] = {
        {"plain ascii", "plain ascii"},
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x92\xb6", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x92\xb6"},
        {"a\x80z", "a\uFFFDz"},                           // stray continuation byte
        {"\xe2\x82z", "\uFFFDz"},                         // truncated sequence: one replacement
        {"\xf0\x9f\x98", "\uFFFD"},                       // truncated at the end
        {"\xc0\xaf", "\uFFFD\uFFFD"},                     // overlong lead byte
        {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},           // a surrogate's encoding
        {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xe0\x80\x80", "\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_utf8_lossy(c.input), c.output) << c.input;
        // Valid input must come through unchanged and invalid input must change, so both functions
        // have to agree on what is valid.
        EXPECT_EQ(is_valid_utf8(c.input), c.input == c.output) << c.input;
    }
}

TEST(SecondLaunchLine, QuotesEachArgument)
{
    struct Case {
        Strings arguments;
        std::string list;
    };
    const Case cases[] = {
        {{}, "[]"},
        {{"/opt/pirm"}, R"(["/opt/pirm"])"},
        {{"/opt/pirm", "pirm://auth#a=1&b=2"}, R"(["/opt/pirm", "pirm://auth#a=1&b=2"])"},
        {{R"(C:\dir\"x")"}, R"(["C:\\dir\\\"x\""])"},
        {{"tab\there", "line\nfeed\r", std::string("nul") + '\0', "\x1b[0m\x7f"},
            R"(["tab\there", "line\nfeed\r", "nul\0", "\u{1b}[0m\u{7f}"])"},
        {{"\u00e9t\u00e9 \u0085"}, "[\"\u00e9t\u00e9 \\u{85}\"]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quote_argument_list(c.arguments), c.list);

    EXPECT_EQ(second_launch_line({"/opt/pirm", "pirm://x"}),
        "a new app instance was opened with [\"/opt/pirm\", \"pirm://x\"] and the deep link event was "
        "already "
        "triggered\n");
    // Everything after the first '#' is hidden, including a second '#', so that a token in a link
    // is not written out. The rule looks at no scheme and no content: "a#", with nothing behind
    // the mark, gets the placeholder too.
    EXPECT_EQ(second_launch_line({"/opt/pirm", "pirm://auth#access_token=ya29.secret&state=s#x", "a#"}),
        "a new app instance was opened with [\"/opt/pirm\", \"pirm://auth#<hidden>\", \"a#<hidden>\"] and "
        "the deep "
        "link event was already triggered\n");
}

} // namespace
} // namespace pirm
