#include "services/single_instance/launch_role.h"

#include <sstream>

namespace pirm {
namespace {

std::string seconds_text(std::chrono::milliseconds duration)
{
    std::ostringstream text;
    text << std::chrono::duration<double>(duration).count() << " s";
    return text.str();
}

// Without the lock this launch cannot tell whether an instance runs, so it hands over to whoever
// listens, once, and runs on its own when nobody does.
Result<LaunchRole> hand_over_without_lock(LaunchChannel& channel, std::ostream& err)
{
    err << "single instance: " << channel.lock_failure() << "; handing over to a running instance if any\n";
    auto answer = channel.hand_over();
    if (!answer)
        return tl::unexpected(answer.error());
    if (*answer)
        return LaunchRole::handed_over;
    err << "single instance: nobody to hand over to; this instance runs on its own and receives no "
           "hand-overs\n";
    return LaunchRole::independent;
}

// The holder ends an exchange unanswered when it quits (it stops listening a moment before it lets
// go of the lock) or when its main thread left the hand-over too long; the lock tells which.
Result<LaunchRole> take_lock_after_exchange(
    LaunchChannel& channel, LaunchChannel::Clock::time_point until, Error exchange_failure)
{
    do {
        channel.pause(hand_over_retry_interval);
        if (channel.take_lock() == InstanceLock::State::owned)
            return LaunchRole::first;
    } while (channel.now() < until);
    return tl::unexpected(std::move(exchange_failure));
}

} // namespace

// The system lets go of a lock when its holder dies, so a held lock means a live holder: one
// that is starting and listens soon, or one that is ending and lets go of the lock soon.
Result<LaunchRole> settle_launch(
    LaunchChannel& channel, std::chrono::milliseconds patience, std::ostream& err)
{
    const InstanceLock::State lock = channel.take_lock();
    if (lock == InstanceLock::State::owned)
        return LaunchRole::first;
    if (lock == InstanceLock::State::unavailable)
        return hand_over_without_lock(channel, err);
    const LaunchChannel::Clock::time_point until = channel.now() + patience;
    for (;;) {
        auto answer = channel.hand_over();
        if (!answer)
            return take_lock_after_exchange(channel, until, std::move(answer.error()));
        if (*answer)
            return LaunchRole::handed_over;
        if (channel.now() >= until)
            return fail(
                "the running instance did not listen for this launch within " + seconds_text(patience));
        channel.pause(hand_over_retry_interval);
        if (channel.take_lock() == InstanceLock::State::owned)
            return LaunchRole::first;
    }
}

} // namespace pirm
