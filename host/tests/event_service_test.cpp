/*
 * Checks how events travel from an emitter to the listeners in the page's windows. The service is
 * built with a delivery function, which here appends to a list, so a test registers listeners,
 * emits and then reads that list. Commands from the page go through the call helper with a window
 * name, while the program's own events use emit directly.
 */
#include "services/event/event_service.h"

#include "tests/call_service.h"

#include <gtest/gtest.h>

namespace pirm {
namespace {

using testing::call;

struct Delivery {
    std::string window;
    std::uint64_t callback;
    Json message;
    bool operator==(const Delivery&) const = default;
};

struct RecordingPage {
    std::vector<Delivery> deliveries;
};

class Events : public ::testing::Test {
protected:
    // Declared before the service, whose delivery function writes into it, so it is destroyed
    // later.
    RecordingPage page;
    EventService events{[this](std::string_view window, std::uint64_t callback, const Json& message) {
        page.deliveries.push_back({std::string(window), callback, message});
    }};

    // Two numbers are in play: the callback is chosen by the page and says where a message goes,
    // while the returned number is given by the service, travels in the message as "id" and is
    // what unlisten expects.
    std::int64_t listen(const std::string& event, std::int64_t callback, const std::string& window = "main")
    {
        auto id = call(events, "listen", {{"event", event}, {"handler", callback}}, window);
        EXPECT_TRUE(id.has_value() && id->is_number_integer());
        return id->get<std::int64_t>();
    }
};

TEST_F(Events, DeliversAnEventToEachOfItsListenersWithTheListenerNumber)
{
    std::int64_t first = listen("deep-link://new-url", 7);
    std::int64_t second = listen("deep-link://new-url", 9);
    listen("other", 11);
    EXPECT_NE(first, second);

    const Json urls = Json::array({"pirm://callback#access_token=t"});
    events.emit("deep-link://new-url", urls);
    // Listeners are served in the order they registered, and the one for "other" must not appear.
    const std::vector<Delivery> expected = {
        {"main", 7, Json{{"event", "deep-link://new-url"}, {"id", first}, {"payload", urls}}},
        {"main", 9, Json{{"event", "deep-link://new-url"}, {"id", second}, {"payload", urls}}},
    };
    EXPECT_EQ(page.deliveries, expected);
}

TEST_F(Events, AnUnlistenedOrForgottenListenerReceivesNothingMore)
{
    std::int64_t id = listen("deep-link://new-url", 7);
    listen("deep-link://new-url", 8, "second");
    ASSERT_TRUE(call(events, "unlisten", {{"event", "deep-link://new-url"}, {"eventId", id}}).has_value());
    // The first listener was removed by its number and this one goes with its window, so the emit
    // below reaches nobody.
    events.forget_window("second");
    events.emit("deep-link://new-url", Json());
    EXPECT_TRUE(page.deliveries.empty());
    // Unlistening twice is harmless.
    EXPECT_TRUE(call(events, "unlisten", {{"event", "deep-link://new-url"}, {"eventId", id}}).has_value());
}

TEST_F(Events, PageEmitsReachListenersOfTheTargetWindowOrAll)
{
    listen("saved", 1, "main");
    listen("saved", 2, "second");
    ASSERT_TRUE(
        call(events, "emit_to", {{"target", "second"}, {"event", "saved"}, {"payload", 5}}).has_value());
    ASSERT_EQ(page.deliveries.size(), 1u);
    // Both windows listen to the same event, so callback 2 alone proves that the target was
    // respected.
    EXPECT_EQ(page.deliveries[0].callback, 2u);
    EXPECT_EQ(page.deliveries[0].message["payload"], 5);

    ASSERT_TRUE(call(events, "emit", {{"event", "saved"}}).has_value());
    // One delivery from before plus one for each window makes three. The payload left out above
    // arrives as null.
    ASSERT_EQ(page.deliveries.size(), 3u);
    EXPECT_TRUE(page.deliveries[2].message["payload"].is_null());
}

TEST_F(Events, RefusesMalformedCalls)
{
    // Names with a space, a quote or no characters are refused. A handler must be a number that is
    // not negative, because callbacks are unsigned: -1 would turn into a huge value.
    const std::pair<const char*, Json> cases[] = {
        {"listen", Json{{"event", "bad name"}, {"handler", 1}}},
        {"listen", Json{{"event", ""}, {"handler", 1}}},
        {"listen", Json{{"event", "ok"}, {"handler", "1"}}},
        {"listen", Json{{"event", "ok"}, {"handler", -1}}},
        {"listen", Json{{"handler", 1}}},
        {"unlisten", Json{{"event", "ok"}}},
        {"emit", Json{{"event", "x');alert(1);//"}}},
        {"emit_to", Json{{"event", "ok"}}},
    };
    for (const auto& [command, args] : cases) {
        SCOPED_TRACE(args.dump());
        EXPECT_FALSE(call(events, command, args).has_value());
    }
    EXPECT_TRUE(page.deliveries.empty());
}

} // namespace
} // namespace pirm
