/*
 * Runs settle_launch against a scripted channel and checks the role it settles on, the number of
 * hand-overs it tried, the time it took and what it wrote to its error stream. Each row of the
 * table scripts the lock states and the hand-over answers that the launch meets, and a fresh
 * FakeChannel plays them back and counts the calls. The channel's clock moves only when the launch
 * pauses, so a ten-second wait costs no real time.
 */
#include "services/single_instance/launch_role.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace pirm {
namespace {

using State = InstanceLock::State;
using namespace std::chrono_literals;

// Answers its scripted lock states and hand-over answers in turn, the last one for ever after;
// time passes only in pauses.
class FakeChannel final : public LaunchChannel {
public:
    std::vector<State> locks;
    std::vector<Result<std::optional<std::uint32_t>>> answers;
    int lock_tries = 0;
    int hand_overs = 0;
    Clock::time_point time{};

    // The count before the increment is the index of this call, so one number serves as both the
    // place in the script and the total of calls.
    State take_lock() override { return in_turn(locks, lock_tries++); }
    std::string lock_failure() const override { return "cannot open the lock file /run/x.lock"; }
    Result<std::optional<std::uint32_t>> hand_over() override { return in_turn(answers, hand_overs++); }
    Clock::time_point now() const override { return time; }
    // Nothing else moves the clock: a wait that looped without pausing would never see its
    // deadline come.
    void pause(std::chrono::milliseconds duration) override { time += duration; }

private:
    template <typename T>
    static T in_turn(const std::vector<T>& script, int index)
    {
        // An index past the end is held at the last entry: with four answers, call index 5 gives
        // min(5, 3) = 3, the fourth answer again. A script needs at least one entry, since with
        // none at() throws.
        return script.at(std::min<std::size_t>(static_cast<std::size_t>(index), script.size() - 1));
    }
};

// An empty optional is still a successful Result, unlike fail(...): the rows expect a launch to
// try again after the first and not after the second.
const std::optional<std::uint32_t> nobody;
const std::optional<std::uint32_t> taken = 1;

TEST(LaunchRole, ALaunchThatFindsTheLockHeldWaitsForItsHolder)
{
    struct Case {
        std::string name;
        std::vector<State> locks;
        std::vector<Result<std::optional<std::uint32_t>>> answers;
        Result<LaunchRole> role;
        int hand_overs;
    };
    // With the states held, held, owned and nobody listening, the launch hands over after each of
    // the two held answers and then gets the lock, hence two hand-overs. For a holder that never
    // listens, one try falls at time zero and one after each pause up to 10 s: an interval of 100
    // ms would make 10000 / 100 + 1 = 101.
    const std::vector<Case> cases = {
        {"a free lock makes the first instance", {State::owned}, {nobody}, LaunchRole::first, 0},
        {"a holder listening at once takes the launch", {State::held_elsewhere}, {taken},
            LaunchRole::handed_over, 1},
        {"a holder that listens after three tries takes the launch", {State::held_elsewhere},
            {nobody, nobody, nobody, taken}, LaunchRole::handed_over, 4},
        {"a holder that ends before it listens leaves the lock to the launch",
            {State::held_elsewhere, State::held_elsewhere, State::owned}, {nobody}, LaunchRole::first, 2},
        {"a holder that never listens fails the launch", {State::held_elsewhere}, {nobody},
            fail("the running instance did not listen for this launch within 10 s"),
            10'000 / static_cast<int>(hand_over_retry_interval.count()) + 1},
        {"an exchange that fails is not tried again", {State::held_elsewhere},
            {fail("the running instance ended the exchange without taking this launch")},
            fail("the running instance ended the exchange without taking this launch"), 1},
        {"a holder that quits during the exchange leaves the lock to the launch",
            {State::held_elsewhere, State::held_elsewhere, State::held_elsewhere, State::owned},
            {fail("the running instance ended the exchange without taking this launch")}, LaunchRole::first,
            1},
        {"without the lock, nobody listening: on its own", {State::unavailable}, {nobody},
            LaunchRole::independent, 1},
        {"without the lock, an instance listening takes the launch", {State::unavailable}, {taken},
            LaunchRole::handed_over, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeChannel channel;
        channel.locks = c.locks;
        channel.answers = c.answers;
        std::ostringstream err;
        const Result<LaunchRole> role = settle_launch(channel, 10s, err);
        // Both must be a role or both an error before either is read below; a mismatch ends the
        // whole test, so later rows do not run.
        ASSERT_EQ(role.has_value(), c.role.has_value()) << (role ? "" : role.error().message);
        if (role) {
            EXPECT_EQ(*role, *c.role);
        } else {
            EXPECT_EQ(role.error().message, c.role.error().message);
        }
        EXPECT_EQ(channel.hand_overs, c.hand_overs);
        // One interval beyond the limit is accepted, as the last pause may start just before the
        // deadline.
        EXPECT_LE(channel.time - LaunchChannel::Clock::time_point{}, 10s + hand_over_retry_interval);
        // The comparison works both ways: the lock failure must be reported when the lock is
        // unavailable, and must not appear in any other row.
        const bool unavailable = c.locks.front() == State::unavailable;
        EXPECT_EQ(err.str().find("cannot open the lock file /run/x.lock") != std::string::npos, unavailable);
    }
}

} // namespace
} // namespace pirm
