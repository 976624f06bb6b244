/*
 * Holds services under unique names and finds them by linear search.
 */
#include "src/service_list.h"

#include <algorithm>

namespace pirm {

void ServiceList::add(std::unique_ptr<Service> service)
{
    // This destroys the earlier service, so a pointer that find returned for it dangles
    // afterwards.
    std::erase_if(
        services_, [&](const std::unique_ptr<Service>& listed) { return listed->name() == service->name(); });
    services_.push_back(std::move(service));
}

Service* ServiceList::find(std::string_view name) const
{
    auto found = std::find_if(services_.begin(), services_.end(),
        [&](const std::unique_ptr<Service>& listed) { return listed->name() == name; });
    return found == services_.end() ? nullptr : found->get();
}

} // namespace pirm
