#include "services/single_instance/single_instance_service.h"

#include "context/app_context.h"
#include "services/service_host.h"
#include "services/single_instance/instance_names.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace pirm {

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
    make_private_folder(runtime_dir);
    const InstancePaths paths = instance_paths(instance_names(host.context().config.identifier), runtime_dir);

    auto lock = std::make_unique<InstanceLock>(paths.lock);
    if (lock->state() == InstanceLock::State::owned) {
        m_role = Role::first;
        m_lock = std::move(lock);
        auto server = InstanceServer::listen(
            paths.socket, [&host](std::function<void()> fn) { host.dispatch(std::move(fn)); },
            m_on_second_launch, m_deadlines.receiver);
        // A socket that cannot be made leaves this instance without hand-overs, as if it had none.
        if (server)
            m_server = std::move(*server);
        return {};
    }

    // Without the lock this launch cannot tell whether an instance runs, so it must not touch the
    // socket: it hands over to whoever listens there.
    if (lock->state() == InstanceLock::State::unavailable)
        m_err << "single instance: " << lock->failure() << "; handing over to a running instance if any\n";
    auto answer = send_instance_message(
        paths.socket, hand_over_message, build_hand_over_payload(m_launch), m_deadlines.sender);
    if (!answer)
        return tl::unexpected(answer.error());
    if (*answer) {
        m_role = Role::handed_over;
        m_end_process();
        return {};
    }
    // The running instance has its lock but not yet its socket (or lost it), or nothing could be
    // locked: this launch runs on its own and can receive nothing.
    if (lock->state() == InstanceLock::State::unavailable)
        m_err << "single instance: nobody to hand over to; this instance runs on its own and receives no "
                 "hand-overs\n";
    m_role = Role::independent;
    return {};
}

void SingleInstanceService::invoke(Invocation call)
{
    call.reply(fail("Command " + call.command + " not found"));
}

void SingleInstanceService::on_exit()
{
    m_server.reset();
    m_lock.reset();
}

void SingleInstanceService::end_after_hand_over()
{
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace pirm
