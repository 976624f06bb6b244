#pragma once

#include "services/single_instance/instance_lock.h"
#include "src/error.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace pirm {

// What a launch reaches the other launches of the program through: the lock that marks the
// first instance and the channel to the instance that holds it.
class LaunchChannel {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~LaunchChannel() = default;
    // Tries to take the lock; this launch keeps it when it is owned.
    virtual InstanceLock::State take_lock() = 0;
    // Why the lock was unavailable at the last try.
    virtual std::string lock_failure() const = 0;
    // Offers this launch to whoever listens: the answer, or empty when nobody listens.
    virtual Result<std::optional<std::uint32_t>> hand_over() = 0;
    virtual Clock::time_point now() const = 0;
    virtual void pause(std::chrono::milliseconds duration) = 0;
};

enum class LaunchRole {
    first,       // holds the lock
    handed_over, // gave its launch to the running instance
    independent, // found no lock file to take and nobody listening: runs on its own
};

// How long a launch waits between tries while the lock's holder does not listen yet.
inline constexpr std::chrono::milliseconds hand_over_retry_interval{10};

// Settles whether this launch runs the program. A launch that finds the lock held hands over,
// trying again for up to `patience` while its holder is still starting (not listening yet); should
// the holder end meanwhile, even in the middle of the exchange, the lock is this launch's. Past
// `patience` it fails: only the launch that holds the lock runs the program. An exchange that
// fails is not tried again, as its holder might handle a second one after this launch gave up.
// `err` hears why the lock could not be taken.
Result<LaunchRole> settle_launch(
    LaunchChannel& channel, std::chrono::milliseconds patience, std::ostream& err);

} // namespace pirm
