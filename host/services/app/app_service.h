#pragma once

#include "context/app_context.h"
#include "services/command_table.h"

namespace pirm {

// Answers the application-information queries from the application context. The program has
// no application-level events (those exist on mobile systems only), so registering a listener
// for one is refused.
class AppService : public CommandTable {
public:
    AppService();
    Result<> init(const Json& config, ServiceHost& host) override;

private:
    AppInformation info_;
};

} // namespace pirm
