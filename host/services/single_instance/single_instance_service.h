#pragma once

#include "services/service.h"
#include "services/single_instance/handover_payload.h"
#include "services/single_instance/instance_channel.h"
#include "services/single_instance/instance_lock.h"

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

namespace pirm {

// How long each end of a hand-over may take.
struct HandOverDeadlines {
    std::chrono::milliseconds sender = sender_deadline;
    std::chrono::milliseconds receiver = receiver_deadline;
};

// Keeps one running instance per user. The first instance holds the lock and listens for
// hand-overs; a later launch hands its working directory and arguments over and ends there,
// before any window exists. A launch that finds the lock held waits for its holder to listen,
// up to the sender's deadline (launch_role.h).
class SingleInstanceService final : public Service {
public:
    using OnSecondLaunch = std::function<void(const HandOver&)>;
    using EndProcess = std::function<void()>;

    enum class Role {
        not_started,
        first,       // holds the lock, and receives hand-overs when it could listen
        independent, // found no lock file to take and nobody listening: runs on its own
        handed_over, // gave its launch to the running instance
    };

    using Deadlines = HandOverDeadlines;

    // `launch` is this process's own working directory and arguments; `on_second_launch` runs
    // on the main thread for each hand-over received; `end_process` ends a launch that handed
    // over (by default with the exit status 0); `err` hears why the lock could not be taken.
    // The names come from the context's identifier. A launch whose hand-over fails ends its
    // start-up with that failure.
    SingleInstanceService(HandOver launch, OnSecondLaunch on_second_launch,
        EndProcess end_process = end_after_hand_over, std::ostream& err = std::cerr,
        Deadlines deadlines = {});

    std::string_view name() const override { return "single-instance"; }
    Result<> init(const Json& config, ServiceHost& host) override;
    bool has_command(std::string_view) const override { return false; }
    void invoke(Invocation call) override;
    void on_exit() override;

    Role role() const { return m_role; }
    bool receives_hand_overs() const { return m_server != nullptr; }

    static void end_after_hand_over();

private:
    HandOver m_launch;
    OnSecondLaunch m_on_second_launch;
    EndProcess m_end_process;
    std::ostream& m_err;
    Deadlines m_deadlines;
    Role m_role = Role::not_started;
    std::unique_ptr<InstanceLock> m_lock;
    std::unique_ptr<InstanceServer> m_server;
};

} // namespace pirm
