#pragma once

#include "services/deep_link/deep_link_rule.h"
#include "services/service.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pirm {

inline constexpr std::string_view new_url_event = "deep-link://new-url";

// Keeps the current deep link and passes each new one to the page. Its configuration entry
// names the schemes; without one it accepts no link.
class DeepLinkService final : public Service {
public:
    // The launch's own argument list, the program path first.
    explicit DeepLinkService(std::vector<std::string> launch_arguments);

    std::string_view name() const override { return "deep-link"; }
    Result<> init(const Json& config, ServiceHost& host) override;
    bool has_command(std::string_view command) const override;
    void invoke(Invocation call) override;

    // The deep-link rule: a link among the arguments becomes the current link and is sent to
    // every listener of the page. Runs on the main thread.
    void apply(const std::vector<std::string>& arguments);

    // The current link: absent until a link is accepted, then a list of that one URL.
    std::optional<std::vector<std::string>> current() const;

    const std::optional<DeepLinkConfig>& config() const { return m_config; }

private:
    std::vector<std::string> m_launch_arguments;
    std::optional<DeepLinkConfig> m_config;
    ServiceHost* m_host = nullptr;
    mutable std::mutex m_mutex;
    std::optional<std::vector<std::string>> m_current;
};

} // namespace pirm
