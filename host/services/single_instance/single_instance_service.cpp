/*
 * Settles at start-up whether this process becomes the running instance, and holds what that role
 * needs. init builds a channel over the lock file and the socket, lets settle_launch drive it, and
 * acts on the resulting role. A first instance moves the lock out of the channel into the service
 * and starts a server whose callbacks go through the host's dispatch. A launch that handed over
 * calls the end-process function instead. on_exit lets go of the server and then the lock.
 */
#include "services/single_instance/single_instance_service.h"

#include "context/app_context.h"
#include "services/service_host.h"
#include "services/single_instance/instance_names.h"
#include "services/single_instance/launch_role.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <utility>

namespace pirm {
namespace {

// The lock file and the socket in the runtime folder.
class SystemLaunchChannel final : public LaunchChannel {
public:
    SystemLaunchChannel(InstancePaths paths, std::string payload, std::chrono::milliseconds exchange_deadline)
        : m_paths(std::move(paths))
        , m_payload(std::move(payload))
        , m_exchange_deadline(exchange_deadline)
    {
    }

    // Each try makes a new InstanceLock. One that is not owned is destroyed on return, so only an
    // owned lock outlives the call; the failure text is copied out first and always belongs to the
    // latest try.
    InstanceLock::State take_lock() override
    {
        auto lock = std::make_unique<InstanceLock>(m_paths.lock);
        const InstanceLock::State state = lock->state();
        m_lock_failure = lock->failure();
        if (state == InstanceLock::State::owned)
            m_lock = std::move(lock);
        return state;
    }
    std::string lock_failure() const override { return m_lock_failure; }
    Result<std::optional<std::uint32_t>> hand_over() override
    {
        return send_instance_message(m_paths.socket, hand_over_message, m_payload, m_exchange_deadline);
    }
    Clock::time_point now() const override { return Clock::now(); }
    void pause(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }

    const InstancePaths& paths() const { return m_paths; }
    // Gives the lock away and leaves the channel without one, so it is of use once, after
    // take_lock returned owned.
    std::unique_ptr<InstanceLock> held_lock() { return std::move(m_lock); }

private:
    InstancePaths m_paths;
    std::string m_payload;
    std::chrono::milliseconds m_exchange_deadline;
    std::unique_ptr<InstanceLock> m_lock;
    std::string m_lock_failure;
};

} // namespace

SingleInstanceService::SingleInstanceService(HandOver launch, OnSecondLaunch on_second_launch,
    EndProcess end_process, std::ostream& err, Deadlines deadlines)
    : m_launch(std::move(launch))
    , m_on_second_launch(std::move(on_second_launch))
    , m_end_process(std::move(end_process))
    , m_err(err)
    , m_deadlines(deadlines)
{
}

Result<> SingleInstanceService::init(const Json&, ServiceHost& host)
{
    const std::string& runtime_dir = host.folders().runtime_dir;
    // The folder has to exist before the first try, as both the lock file and the socket live in
    // it.
    make_private_folder(runtime_dir);
    SystemLaunchChannel channel(instance_paths(instance_names(host.context().config.identifier), runtime_dir),
        build_hand_over_payload(m_launch), m_deadlines.sender);
    // A launch waits for a starting instance to listen as long as it waits for its answer.
    auto role = settle_launch(channel, m_deadlines.sender, m_err);
    if (!role)
        return tl::unexpected(role.error());
    switch (*role) {
    case LaunchRole::first: {
        m_role = Role::first;
        // The channel is a local of init; a lock left in it would be destroyed when init returns,
        // while this instance still runs.
        m_lock = channel.held_lock();
        auto server = InstanceServer::listen(
            channel.paths().socket, [&host](std::function<void()> fn) { host.dispatch(std::move(fn)); },
            m_on_second_launch, m_deadlines.receiver);
        // The lock alone keeps other instances from running; without the socket, later launches
        // wait for this one in vain, so the reason is worth a line.
        if (server)
            m_server = std::move(*server);
        else
            m_err << "single instance: this instance receives no hand-overs: " << server.error().message
                  << '\n';
        return {};
    }
    case LaunchRole::handed_over:
        m_role = Role::handed_over;
        // The default function does not return. One passed in by the caller may, and init then
        // succeeds with the role handed_over and neither lock nor server.
        m_end_process();
        return {};
    case LaunchRole::independent:
        m_role = Role::independent;
        return {};
    }
    return {};
}

void SingleInstanceService::invoke(Invocation call)
{
    call.reply(fail("Command " + call.command + " not found"));
}

void SingleInstanceService::on_exit()
{
    // The server goes first, so that a launch which takes the freed lock does not meet this
    // instance still listening on the same socket path.
    m_server.reset();
    m_lock.reset();
}

void SingleInstanceService::end_after_hand_over()
{
    // _Exit runs no destructors or exit handlers and need not flush streams, so buffered output is
    // written out by hand first.
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace pirm
