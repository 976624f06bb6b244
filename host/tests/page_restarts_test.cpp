/*
 * Checks when a page whose web process has ended is loaded again and when it is given up. Each
 * case is a list of times; answers() sets a clock of its own to each in turn, reports an end and
 * collects the decisions, so no real time passes.
 */
#include "src/page_restarts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using pirm::PageRestarts;
using Next = PageRestarts::Next;
using namespace std::chrono_literals;

// What the window does at each end of its web process, the ends coming at these times.
std::vector<Next> answers(const std::vector<std::chrono::milliseconds>& ends)
{
    // PageRestarts reads this variable through the lambda's reference, so it is declared first and
    // set before each after_end().
    std::chrono::steady_clock::time_point now{};
    PageRestarts restarts([&] { return now; });
    std::vector<Next> seen;
    for (auto at : ends) {
        now = std::chrono::steady_clock::time_point{} + at;
        seen.push_back(restarts.after_end());
    }
    return seen;
}

TEST(PageRestarts, ReloadsUntilThreeEndsFallWithinAMinuteThenStopsForGood)
{
    // Times count from the start of the case, not from the previous end. With ends at 0, 30 and 60
    // s all three lie within the minute and the third stops the page; at 60.001 s the first has
    // dropped out, two remain and the page reloads. Stop is answered once, then stay_stopped.
    const struct {
        std::string name;
        std::vector<std::chrono::milliseconds> ends;
        std::vector<Next> expected;
    } cases[] = {
        {"one end", {0s}, {Next::reload}},
        {"three in quick succession", {0s, 2s, 4s}, {Next::reload, Next::reload, Next::stop}},
        {"a minute apart at most, the border counted", {0s, 30s, 60s},
            {Next::reload, Next::reload, Next::stop}},
        {"just over a minute", {0s, 30s, 60001ms}, {Next::reload, Next::reload, Next::reload}},
        {"ends spread over time never stop the page", {0s, 40s, 80s, 120s, 160s, 200s},
            {Next::reload, Next::reload, Next::reload, Next::reload, Next::reload, Next::reload}},
        {"a burst after quiet times", {0s, 100s, 101s, 102s},
            {Next::reload, Next::reload, Next::reload, Next::stop}},
        {"after the stop nothing is loaded again, however late", {0s, 1s, 2s, 3s, 3600s},
            {Next::reload, Next::reload, Next::stop, Next::stay_stopped, Next::stay_stopped}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(answers(c.ends), c.expected);
    }
}

} // namespace
