/*
 * Remembers the latest deep link and announces each new one as an event. Argument lists go through
 * apply, starting with the launch's own during init; a list that holds no link leaves the
 * remembered one untouched. A page can ask for the current link with a command.
 */
#include "services/deep_link/deep_link_service.h"

#include "services/service_host.h"

namespace pirm {

DeepLinkService::DeepLinkService(std::vector<std::string> launch_arguments)
    : m_launch_arguments(std::move(launch_arguments))
{
}

Result<> DeepLinkService::init(const Json& config, ServiceHost& host)
{
    auto parsed = parse_deep_link_config(config);
    if (!parsed)
        return tl::unexpected(parsed.error());
    // Both members are set before apply, which does nothing without a configuration and sends no
    // event without a host.
    m_config = std::move(*parsed);
    m_host = &host;
    // No page exists yet, so only the current link keeps a link of the launch itself.
    apply(m_launch_arguments);
    return {};
}

bool DeepLinkService::has_command(std::string_view command) const
{
    return command == "get_current";
}

void DeepLinkService::invoke(Invocation call)
{
    if (call.command != "get_current") {
        call.reply(fail("Command " + call.command + " not found"));
        return;
    }
    const auto link = current();
    // No link yet is answered with null, not with an error or an empty list.
    call.reply(link ? Json(*link) : Json(nullptr));
}

void DeepLinkService::apply(const std::vector<std::string>& arguments)
{
    if (!m_config)
        return;
    auto link = deep_link_of(arguments, *m_config);
    if (!link)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_current = std::vector<std::string>{*link};
    }
    // Sent after the lock's scope has ended, so code reached from emit can call current() without
    // deadlocking.
    if (m_host)
        m_host->emit(new_url_event, Json::array({*link}));
}

std::optional<std::vector<std::string>> DeepLinkService::current() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, so the caller can use it while apply replaces the
    // original.
    return m_current;
}

} // namespace pirm
