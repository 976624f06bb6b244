#pragma once

#include <string>

namespace pirm {

// The lock that marks the first instance: a lock file held with flock for as long as the
// process keeps it. The file itself is never removed.
class InstanceLock {
public:
    enum class State {
        owned,          // this process holds the lock
        held_elsewhere, // another process holds it
        unavailable,    // the file could not be opened or locked
    };

    explicit InstanceLock(const std::string& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return m_state; }
    // Why the lock is unavailable; empty in the other states.
    const std::string& failure() const { return m_failure; }

private:
    int m_fd = -1;
    State m_state = State::unavailable;
    std::string m_failure;
};

// Creates the folder, readable by its owner alone, when it is missing.
void make_private_folder(const std::string& path);

} // namespace pirm
